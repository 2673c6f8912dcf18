#pragma once
// A value per point of a level: the masses (float) and the positions of an animation
// phase (Vector3P). The array follows the owner's point count only when an operation
// sizes it; new entries are 0 or (0, 0, 0), and readers take a missing entry as that.

#include "Es/Containers/Array.hpp"
#include "support/math/Math3D.hpp"
#include "support/base/RefCount.hpp"

namespace KorvaneLib
{

class ObjectData;

template <class T>
class PointAttrib : public RefCount
{
protected:
  ObjectData *_owner;

private:
  /// The values, shared between copies until one of them changes them (copy on write):
  /// a level copied, or an animation phase equal to the one before it, costs no copy of
  /// its values. Never null.
  struct Store : RefCount
  {
    AutoArray<T> values;
  };
  Ref<Store> _store;

protected:
  /// The values to change: a store that another holder shares is copied first.
  AutoArray<T> &Own()
  {
    if (_store->RefCounter() > 1) _store = new Store(*_store);
    return _store->values;
  }
  const AutoArray<T> &Read() const { return _store->values; }

public:
  explicit PointAttrib(ObjectData *owner) : _owner(owner), _store(new Store) {}
  /// Same owner, values shared until one side changes them.
  PointAttrib(const PointAttrib &src) : RefCount(src), _owner(src._owner), _store(src._store) {}
  /// For another owner: entries up to the smaller of the source's count and the new
  /// owner's point count, then sized to the owner (new entries default).
  PointAttrib(const PointAttrib &src, ObjectData *owner);
  PointAttrib &operator=(const PointAttrib &src)
  {
    _store = src._store;
    return *this;
  }

  ObjectData *GetOwner() const { return _owner; }
  void SetOwner(ObjectData *owner) { _owner = owner; }

  int Size() const { return Read().Size(); }
  T &operator[](int i) { return Own()[i]; }
  const T &operator[](int i) const { return Read()[i]; }
  /// Entry i, or the default value beyond the array.
  T Get(int i) const { return i >= 0 && i < Read().Size() ? Read()[i] : DefaultValue(); }
  AutoArray<T> &Values() { return Own(); }
  const AutoArray<T> &Values() const { return Read(); }
  /// Whether the two hold the same values, bit for bit.
  bool SameValues(const PointAttrib &other) const;
  /// Takes the other's values, shared until one side changes them.
  void ShareValues(const PointAttrib &other) { _store = other._store; }

  static T DefaultValue();

  /// Count becomes max(owner's point count, atLeast); new entries default.
  void ResizeToOwner(int atLeast = -1);
  /// Count becomes exactly n; new entries default.
  void Resize(int n);
  /// Entry i becomes the default value (no range check beyond ignoring a bad index).
  void SetDefault(int i)
  {
    if (i >= 0 && i < Read().Size()) Own()[i] = DefaultValue();
  }
  /// Removes entry i (later ones move down); outside the array reports "Array index out
  /// of range" and changes nothing.
  void Delete(int i) { Own().Delete(i); }
  /// Entry i goes to place map[i] (a permutation of 0..count-1).
  void Permute(const int *map);
  void Clear()
  {
    if (_store->RefCounter() > 1) _store = new Store;
    else _store->values.Clear();
  }
};

template <>
float PointAttrib<float>::DefaultValue();
template <>
Vector3P PointAttrib<Vector3P>::DefaultValue();

extern template class PointAttrib<float>;
extern template class PointAttrib<Vector3P>;

} // namespace KorvaneLib
