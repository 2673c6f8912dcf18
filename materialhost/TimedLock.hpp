#pragma once
// A lock word with a time-out: 0 when free, else the owner's thread id. All lock words
// share one process-wide mutex and one wake-up signal.
//
//   if (TryLockFor(word, 500)) { ...; word = 0; WakeWaiters(); }

#include <cstdint>

/// Takes the lock word for the calling thread, waiting up to `milliseconds` (-1: without
/// limit, 0: not at all) for its owner to let it go. True when taken.
bool TryLockFor(uint32_t &lockWord, int milliseconds);
/// Wakes every thread waiting in TryLockFor; the owner clears the word first.
void WakeWaiters();
