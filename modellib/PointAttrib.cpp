#include "modellib/PointAttrib.hpp"

#include "modellib/ObjectData.hpp"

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
PointAttrib<T>::PointAttrib(const PointAttrib &src, ObjectData *owner) : _owner(owner)
{
  int n = owner ? owner->NPoints() : 0;
  if (n > src.Size()) n = src.Size();
  _values.Copy(src._values.Data(), n);
  ResizeToOwner(-1);
}

template <class T>
void PointAttrib<T>::Resize(int n)
{
  if (n < 0) n = 0;
  int old = _values.Size();
  _values.Resize(n);
  for (int i = old; i < n; ++i) _values[i] = DefaultValue();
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
  AutoArray<T> old(_values);
  int n = _values.Size();
  for (int i = 0; i < n; ++i)
    if (map[i] >= 0 && map[i] < n) _values[map[i]] = old[i];
}

template class PointAttrib<float>;
template class PointAttrib<Vector3P>;

} // namespace KorvaneLib
