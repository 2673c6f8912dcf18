/*
 * Sizes, compares and reorders per-point values whose storage several holders may share. Reads go
 * straight to the store, while changes pass through Own, which detaches a shared store first.
 * Sizing to the owner ends in Resize, which fills the added tail with defaults.
 */
#include "modellib/PointAttrib.hpp"

#include "modellib/ObjectData.hpp"

#include <cstring>

namespace KorvaneLib
{

template <>
float PointAttrib<float>::DefaultValue()
{
  return 0.0f;
}

template <>
Vector3P PointAttrib<Vector3P>::DefaultValue()
{
  return Vector3P(0, 0, 0);
}

template <class T>
PointAttrib<T>::PointAttrib(const PointAttrib &src, ObjectData *owner) : RefCount(src), _owner(owner), _store(src._store)
{
  // The source's values serve as they are when they fit the new owner; else a copy of
  // as many as it has points.
  int n = owner ? owner->NPoints() : 0;
  if (n == src.Size()) return;
  // The fresh store comes first, since copying into the shared one would change the source.
  _store = new Store;
  if (n > src.Size()) n = src.Size();
  _store->values.Copy(src.Read().Data(), n);
  ResizeToOwner(-1);
}

template <class T>
bool PointAttrib<T>::SameValues(const PointAttrib &other) const
{
  if (_store == other._store) return true;
  const AutoArray<T> &a = Read(), &b = other.Read();
  return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), size_t(a.Size()) * sizeof(T)) == 0);
}

template <class T>
void PointAttrib<T>::Resize(int n)
{
  if (n < 0) n = 0;
  int old = Size();
  // Leaving before Own keeps an unchanged size from detaching a shared store.
  if (n == old) return;
  AutoArray<T> &values = Own();
  values.Resize(n);
  for (int i = old; i < n; ++i) values[i] = DefaultValue();
}

template <class T>
void PointAttrib<T>::ResizeToOwner(int atLeast)
{
  int n = _owner ? _owner->NPoints() : 0;
  Resize(n > atLeast ? n : atLeast);
}

template <class T>
void PointAttrib<T>::Permute(const int *map)
{
  // Without this snapshot a swap such as map {1, 0} would read a value already overwritten.
  AutoArray<T> old(Read());
  AutoArray<T> &values = Own();
  int n = values.Size();
  for (int i = 0; i < n; ++i)
    if (map[i] >= 0 && map[i] < n) values[map[i]] = old[i];
}

template class PointAttrib<float>;
template class PointAttrib<Vector3P>;

} // namespace KorvaneLib
