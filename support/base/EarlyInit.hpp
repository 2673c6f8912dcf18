#pragma once
// Start-up order of the library's globals.
//
// The default service objects need no run-time construction at all: they are built at
// compile time (constinit) inside NeverDestroyed, so they exist before any other static
// object runs and are never destroyed, whatever the order of destruction at exit.
// Globals that do need code at start-up (string banks, counters) are marked
// LIB_EARLY_INIT, which places them in the first initialiser group, before every
// ordinary static object; they are destroyed after all of those.
//
// The string banks and their lock are built at compile time too, but they must also go
// after every other global at exit, early ones included, since any of those may still
// hold interned texts: LIB_FIRST_INIT places them in a group of their own before
// LIB_EARLY_INIT.

#include <new>
#include <utility>

#if defined(__GNUC__)
#define LIB_FIRST_INIT __attribute__((init_priority(150)))
#define LIB_EARLY_INIT __attribute__((init_priority(200)))
#else
#define LIB_FIRST_INIT
#define LIB_EARLY_INIT
#endif

/// Holds an object that is never destroyed.
template <class T>
union NeverDestroyed
{
  T value;
  template <class... Args>
  constexpr explicit NeverDestroyed(Args &&...args) : value(std::forward<Args>(args)...)
  {
  }
  ~NeverDestroyed() {}
};
