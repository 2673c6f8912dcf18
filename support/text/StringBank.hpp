#pragma once
// Interned texts. RStringB handles of equal texts share one RStringData block, kept in
// a global bank (a name map of text blocks). A text stays in the bank while at least
// one handle other than the bank holds it; when the last such handle lets go, the text
// leaves the bank and its block is freed. RStringBCI does the same in a second bank that
// matches texts without regard to the case of A-Z.
//
// The plain operations assume one thread (the script engine and the config files). The
// Locked... forms do the same under the string-bank lock, a recursive lock that makes
// each bank operation atomic with respect to the other locked ones. Block counts are
// interlocked, so handles of one text may be copied and dropped on several threads, but
// the test that removes a text (block count exactly 2) is only reliable under the lock
// or on one thread.
//
// Both banks and the lock are built before any other static object and go after all
// of them; at exit each bank reports texts still held outside it:
// "Error: String %s late release (%d)".

#include "Es/Containers/MapStringToClass.hpp"
#include "support/base/RString.hpp"
#include "support/base/RecursiveLock.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

// The banks intern the names of config files, which come from outside: they keep the
// name maps' keyed hash (NameHash.hpp), exact in one bank, folding A-Z in the other.
struct RStringBankTraits : MapClassTraits<RString>
{
  static const char *GetKey(const RString &item) { return item.Data(); }
};

struct RStringBankTraitsCI : MapClassTraitsNoCase<RString>
{
  static const char *GetKey(const RString &item) { return item.Data(); }
};

/// A bank of text blocks; each entry holds one count of its block.
template <class Traits>
class RStringBankT : public MapStringToClass<RString, AutoArray<RString>, Traits>
{
  using Base = MapStringToClass<RString, AutoArray<RString>, Traits>;

public:
  constexpr RStringBankT() = default;
  RStringBankT(const RStringBankT &) = delete;
  RStringBankT &operator=(const RStringBankT &) = delete;
  /// Reports every text still held outside the bank, then empties it.
  ~RStringBankT()
  {
    ReportLateReleases();
    Base::Clear(true);
  }

  /// Adds the handle's block and returns its bucket; a text already present keeps its
  /// stored block (handles on it stay valid). -1 when there are no buckets for it.
  int Insert(const RString &text)
  {
    const RString &stored = Base::Find(text.Data());
    if (Base::NotNull(stored)) return int(Base::HashKey(stored.Data()));
    return Base::Add(text);
  }
  /// The entry of the text, added when missing (a new block).
  RString &FindOrAdd(const char *text)
  {
    RString &found = Base::Find(text);
    if (Base::NotNull(found)) return found;
    Insert(RString(text));
    return Base::Find(text);
  }

  /// Removes the entry of the block's text when it is this very block (a block that
  /// left the bank earlier must not take a newer block of the same text with it).
  bool RemoveBlock(RStringData *block)
  {
    int bucket, index;
    if (!block || !Base::Locate(block->Data(), bucket, index)) return false;
    if (Base::_table[bucket][index].GetRef() != block) return false;
    return Base::Remove(block->Data());
  }

  /// One line for each text whose block is still held outside the bank, under the
  /// heading "RStringBank destruct", in byte order of the texts (the bucket order is the
  /// key's); nothing at all when no text is held (a heading with nothing under it tells
  /// nothing).
  void ReportLateReleases()
  {
    std::vector<const RString *> held;
    Base::ForEach(
      [](RString &entry, Base *, void *context) {
        if (entry.RefCounter() > 1) static_cast<std::vector<const RString *> *>(context)->push_back(&entry);
      },
      &held);
    if (held.empty()) return;
    std::sort(held.begin(), held.end(),
              [](const RString *a, const RString *b) { return strcmp(a->Data(), b->Data()) < 0; });
    LogMessage("RStringBank destruct");
    for (const RString *entry : held)
      LogMessage("Error: String %s late release (%d)", entry->Data(), entry->RefCounter());
  }
};

using RStringBank = RStringBankT<RStringBankTraits>;
using RStringBankCI = RStringBankT<RStringBankTraitsCI>;

extern RStringBank TheRStringBank;
extern RStringBankCI TheRStringBankCI;
extern RecursiveLock TheStringBankLock;

/// Enters the string-bank lock (nested entering on one thread is fine).
bool LockStringBank();
/// Leaves it; nothing when the calling thread does not own it.
void UnlockStringBank();

/// Holds the string-bank lock for the life of the scope, also when it is left by an
/// exception.
class StringBankLockScope
{
public:
  StringBankLockScope() { LockStringBank(); }
  StringBankLockScope(const StringBankLockScope &) = delete;
  StringBankLockScope &operator=(const StringBankLockScope &) = delete;
  ~StringBankLockScope() { UnlockStringBank(); }
};

/// A text interned in the bank that Bank() returns: an RString whose block is the
/// bank's (null for the empty text). Every reader treats it as an RString; only the
/// operations below change it, so the bank always knows its handles.
template <class BankType, BankType &(*Bank)()>
class RStringBT : public RString
{
  static int Count(RStringData *block) { return std::atomic_ref<int32_t>(block->_count).load(); }

  /// The interned block of a text, with one count for the new handle.
  static RStringData *Intern(const char *text)
  {
    if (!text || !*text) return nullptr;
    RStringData *block = Bank().FindOrAdd(text).GetRef();
    if (block) block->AddRef();
    return block;
  }
  /// Lets go of block: the text leaves the bank first when only this handle and the
  /// bank hold it.
  static void Drop(RStringData *block)
  {
    if (!block) return;
    if (Count(block) == 2) Bank().RemoveBlock(block);
    block->Release();
  }
  /// Stores block, which already carries this handle's count, and drops the old one.
  void Replace(RStringData *block)
  {
    RStringData *old = _ref;
    _ref = block;
    Drop(old);
  }

public:
  RStringBT() = default;
  RStringBT(const char *text) { _ref = Intern(text); }
  /// The interned block is the bank's (a new copy when the text was missing), not the
  /// argument's.
  RStringBT(RString text) { _ref = Intern(text.Data()); }
  RStringBT(const RStringBT &src) : RString(src) {}
  RStringBT(RStringBT &&src) noexcept : RString(std::move(src)) {}
  ~RStringBT() { Free(); }

  /// Takes the new text first, so assigning a handle to itself keeps it.
  RStringBT &operator=(const RStringBT &src)
  {
    if (src._ref) src._ref->AddRef();
    Replace(src._ref);
    return *this;
  }
  RStringBT &operator=(RStringBT &&src) noexcept
  {
    if (this != &src)
    {
      RStringData *block = src._ref;
      src._ref = nullptr;
      Replace(block);
    }
    return *this;
  }
  RStringBT &operator=(const RString &text) { return *this = RStringBT(text); }
  RStringBT &operator=(const char *text) { return *this = RStringBT(text); }

  // Interned blocks are shared by the bank: never written in place.
  char *CreateBuffer(int64_t) = delete;
  void Lower() = delete;

  /// Releases the text (it leaves the bank when nothing else holds it); empty after.
  void Free() { Replace(nullptr); }

  // The same operations under the string-bank lock; those that find nothing to take or
  // let go of (an empty text) change no count and need no lock.
  static RStringBT LockedFromText(const char *text)
  {
    StringBankLockScope lock;
    return RStringBT(text);
  }
  static RStringBT LockedFromRString(RString text)
  {
    StringBankLockScope lock;
    return RStringBT(std::move(text));
  }
  static RStringBT LockedCopy(const RStringBT &src)
  {
    if (!src._ref) return RStringBT();
    StringBankLockScope lock;
    return RStringBT(src);
  }
  void LockedAssign(const RStringBT &src)
  {
    if (!src._ref && !_ref) return;
    StringBankLockScope lock;
    *this = src;
  }
  void LockedAssignText(const char *text)
  {
    StringBankLockScope lock;
    *this = text;
  }
  void LockedAssignRString(const RString &text)
  {
    StringBankLockScope lock;
    *this = text;
  }
  void LockedRelease()
  {
    if (!_ref) return;
    StringBankLockScope lock;
    Free();
  }

  /// A plain handle sharing the interned block.
  RString GetRString() const { return RString(*this); }
};

inline RStringBank &GetRStringBank()
{
  return TheRStringBank;
}
inline RStringBankCI &GetRStringBankCI()
{
  return TheRStringBankCI;
}

using RStringB = RStringBT<RStringBank, GetRStringBank>;
using RStringBCI = RStringBT<RStringBankCI, GetRStringBankCI>;

template <class BankType, BankType &(*Bank)()>
struct TriviallyRelocatable<RStringBT<BankType, Bank>> : std::true_type
{
};
