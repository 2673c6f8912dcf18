#pragma once
// Three-component vectors in double precision for the tools that decide geometry from
// single-precision positions (hull faces, flat bones) and need the room.

#include "support/math/Math3D.hpp"

#include <array>
#include <cmath>

namespace KorvaneLib
{
namespace DoubleVector
{

using Vec = std::array<double, 3>;

inline Vec ToVec(const Vector3P &v)
{
  return {v.X(), v.Y(), v.Z()};
}
inline Vec Sub(const Vec &a, const Vec &b)
{
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec Cross(const Vec &a, const Vec &b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const Vec &a, const Vec &b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline double Length(const Vec &a)
{
  return std::sqrt(Dot(a, a));
}

} // namespace DoubleVector
} // namespace KorvaneLib
