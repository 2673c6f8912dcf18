#pragma once
// Intrusive reference counting: the count lives in the object, right after the virtual
// table pointer, so a holder is one pointer wide. Objects start at count 0; the first
// holder takes them to 1 and the release that brings them back to 0 calls OnUnused.

#include "support/base/Relocatable.hpp"
#include "support/platform/Platform.hpp"

#include <cstdint>

/// General base of shared objects. The count always changes with interlocked operations.
class RefCount
{
  mutable int32_t _count;

public:
  RefCount() : _count(0) {}
  /// A copy never inherits the references of its source.
  RefCount(const RefCount &) : _count(0) {}
  RefCount &operator=(const RefCount &) { return *this; }
  virtual ~RefCount() {}

  virtual void ReservedHook() {}
  /// Called when the count drops to 0; deletes the object.
  virtual void OnUnused() const { delete this; }
  /// Estimate of the memory the object holds.
  virtual float GetMemoryUsed() const { return 0.0f; }

  /// Returns the new count.
  int AddRef() const { return Platform::InterlockedIncrement(_count); }
  /// Returns the new count; calls OnUnused when it is 0.
  int Release() const
  {
    int32_t result = Platform::InterlockedDecrement(_count);
    if (result == 0) OnUnused();
    return result;
  }
  int RefCounter() const { return _count; }
};

namespace MultiThread
{

/// Base of the script values. One word holds the count (bits 0-29), the shared flag
/// (bit 30: count with interlocked operations) and the no-delete flag (bit 31: stay alive
/// at count 0).
class SmartRefCount
{
  mutable int32_t _count;

public:
  static constexpr int32_t CountMask = 0x3FFFFFFF;
  static constexpr int32_t SharedFlag = 0x40000000;
  static constexpr int32_t NoDeleteFlag = int32_t(0x80000000u);

  SmartRefCount() : _count(SharedFlag) {}
  /// The shared flag carries over; the count starts at 0; the no-delete flag does not.
  SmartRefCount(const SmartRefCount &src) : _count(src._count & SharedFlag) {}
  SmartRefCount &operator=(const SmartRefCount &) { return *this; }
  virtual ~SmartRefCount() {}

  virtual void ReservedHook() {}
  /// Deletes the object unless the no-delete flag is set.
  virtual void OnUnused() const
  {
    if (!(_count & NoDeleteFlag)) delete this;
  }
  virtual float GetMemoryUsed() const { return 0.0f; }

  int AddRef() const
  {
    int32_t word;
    if (_count & SharedFlag) word = Platform::InterlockedIncrement(_count);
    else word = ++_count;
    return word & CountMask;
  }
  /// The returned count never includes the flag bits.
  int Release() const
  {
    int32_t word;
    if (_count & SharedFlag) word = Platform::InterlockedDecrement(_count);
    else word = --_count;
    int32_t count = word & CountMask;
    if (count == 0)
    {
      OnUnused();
      return 0;
    }
    return count;
  }
  int RefCounter() const { return _count & CountMask; }

  /// States that an owner may give an object; the library itself never changes them.
  bool IsShared() const { return (_count & SharedFlag) != 0; }
  void SetShared(bool shared)
  {
    if (shared) _count |= SharedFlag;
    else _count &= ~SharedFlag;
  }
  bool IsNoDelete() const { return (_count & NoDeleteFlag) != 0; }
  void SetNoDelete(bool noDelete)
  {
    if (noDelete) _count |= NoDeleteFlag;
    else _count &= ~NoDeleteFlag;
  }
};

} // namespace MultiThread

/// Holder of one reference to a counted object (either base).
template <class T>
class Ref
{
  T *_ref;

public:
  Ref() : _ref(nullptr) {}
  Ref(T *ref) : _ref(ref)
  {
    if (_ref) _ref->AddRef();
  }
  Ref(const Ref &src) : _ref(src._ref)
  {
    if (_ref) _ref->AddRef();
  }
  template <class S>
  Ref(const Ref<S> &src) : _ref(src.GetRef())
  {
    if (_ref) _ref->AddRef();
  }
  ~Ref() { Free(); }

  /// The new reference is added before the old one is released, so assigning a holder
  /// to itself, or to another holder of the same object, never lets the object go.
  Ref &operator=(T *ref)
  {
    if (ref) ref->AddRef();
    T *old = _ref;
    _ref = ref;
    if (old) old->Release();
    return *this;
  }
  Ref &operator=(const Ref &src) { return operator=(src._ref); }

  void Free()
  {
    if (_ref)
    {
      T *old = _ref;
      _ref = nullptr;
      old->Release();
    }
  }

  T *GetRef() const { return _ref; }
  T *operator->() const { return _ref; }
  T &operator*() const { return *_ref; }
  bool IsNull() const { return _ref == nullptr; }
  bool NotNull() const { return _ref != nullptr; }
  explicit operator bool() const { return _ref != nullptr; }
  bool operator==(const Ref &other) const { return _ref == other._ref; }
};

/// A holder is one pointer: arrays may move it bytewise.
template <class T>
struct TriviallyRelocatable<Ref<T>> : std::true_type
{
};
