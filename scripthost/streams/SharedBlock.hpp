#pragma once
// Shared blocks: objects placed in one allocation behind two 32-bit header words, and
// counted pointers to them. Word 1 holds flags in its high byte (0xD1 for a new block:
// bit 0x01 means the object's virtual destructor runs at count 0, the other bits are
// marks) and the reference count in its low 24 bits; word 2 is the mark 0xD5000000.
// Counts change without interlocking: shared blocks belong to one thread.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace SharedBlock
{

/// Memory for an object of size bytes with its header written (count 0). Ends the
/// program when no memory can be had.
void *Alloc(size_t size);
/// Adds a reference to the block of the most-derived object at object.
void AddRef(void *object);
/// Drops a reference; true when it was the last one, and the caller must then destroy
/// the object (when the destructor flag is set) and call Free.
bool Release(void *object);
/// Whether the block runs its object's destructor at count 0.
bool RunsDestructor(void *object);
/// Frees the block of a destroyed object.
void Free(void *object);
/// The reference count (tests).
uint32_t Count(void *object);

} // namespace SharedBlock

/// A counted pointer to an object in a shared block; null means none. T has a virtual
/// destructor; pointers to a base class find the block through the most-derived object.
template <class T>
class SharedBlockPtr
{
  T *_object = nullptr;

  template <class U>
  friend class SharedBlockPtr;

  static void *Block(T *object) { return dynamic_cast<void *>(object); }
  static void AddRefObject(T *object)
  {
    if (object) SharedBlock::AddRef(Block(object));
  }
  static void ReleaseObject(T *object)
  {
    if (!object) return;
    void *block = Block(object);
    if (!SharedBlock::Release(block)) return;
    if (SharedBlock::RunsDestructor(block)) object->~T();
    SharedBlock::Free(block);
  }

public:
  SharedBlockPtr() = default;
  /// Takes a new reference to object (null gives none).
  explicit SharedBlockPtr(T *object) : _object(object) { AddRefObject(object); }
  SharedBlockPtr(const SharedBlockPtr &src) : SharedBlockPtr(src._object) {}
  template <class U>
  SharedBlockPtr(const SharedBlockPtr<U> &src) : SharedBlockPtr(static_cast<T *>(src._object))
  {
  }
  SharedBlockPtr(SharedBlockPtr &&src) noexcept : _object(src._object) { src._object = nullptr; }
  ~SharedBlockPtr() { ReleaseObject(_object); }
  SharedBlockPtr &operator=(const SharedBlockPtr &src)
  {
    Assign(src._object);
    return *this;
  }

  /// Points at object: a reference is added to it first, then the old one released.
  void Assign(T *object)
  {
    if (object == _object) return;
    AddRefObject(object);
    T *old = _object;
    _object = object;
    ReleaseObject(old);
  }
  void Reset() { Assign(nullptr); }

  T *Get() const { return _object; }
  T *operator->() const { return _object; }
  T &operator*() const { return *_object; }
  explicit operator bool() const { return _object != nullptr; }

  /// A new U built in a new shared block.
  template <class U = T, class... Args>
  static SharedBlockPtr Make(Args &&...args)
  {
    void *memory = SharedBlock::Alloc(sizeof(U));
    return SharedBlockPtr(static_cast<T *>(new (memory) U(std::forward<Args>(args)...)));
  }
};
