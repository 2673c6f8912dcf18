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
  AutoArray<T> _values;

public:
  explicit PointAttrib(ObjectData *owner) : _owner(owner) {}
  /// Same owner, values copied.
  PointAttrib(const PointAttrib &src) = default;
  /// For another owner: entries up to the smaller of the source's count and the new
  /// owner's point count, then sized to the owner (new entries default).
  PointAttrib(const PointAttrib &src, ObjectData *owner);
  PointAttrib &operator=(const PointAttrib &src)
  {
    _values = src._values;
    return *this;
  }

  ObjectData *GetOwner() const { return _owner; }
  void SetOwner(ObjectData *owner) { _owner = owner; }

  int Size() const { return _values.Size(); }
  T &operator[](int i) { return _values[i]; }
  const T &operator[](int i) const { return _values[i]; }
  /// Entry i, or the default value beyond the array.
  T Get(int i) const { return i >= 0 && i < _values.Size() ? _values[i] : DefaultValue(); }
  AutoArray<T> &Values() { return _values; }
  const AutoArray<T> &Values() const { return _values; }

  static T DefaultValue();

  /// Count becomes max(owner's point count, atLeast); new entries default.
  void ResizeToOwner(int atLeast = -1);
  /// Count becomes exactly n; new entries default.
  void Resize(int n);
  /// Entry i becomes the default value (no range check beyond ignoring a bad index).
  void SetDefault(int i)
  {
    if (i >= 0 && i < _values.Size()) _values[i] = DefaultValue();
  }
  /// Removes entry i (later ones move down); outside the array reports "Array index out
  /// of range" and changes nothing.
  void Delete(int i) { _values.Delete(i); }
  /// Entry i goes to place map[i] (a permutation of 0..count-1).
  void Permute(const int *map);
  void Clear() { _values.Clear(); }
};

template <>
float PointAttrib<float>::DefaultValue();
template <>
Vector3P PointAttrib<Vector3P>::DefaultValue();

extern template class PointAttrib<float>;
extern template class PointAttrib<Vector3P>;

} // namespace KorvaneLib
