#pragma once
// Small geometric helpers that several tools share: lengths, triangle measures and the
// plane test, in single precision with the rules of the face accessor.

#include "modellib/ObjectData.hpp"

#include <cmath>
#include <cstdint>

namespace KorvaneLib
{

/// |v|, 0 for a vector whose squared length is at most the smallest normal float.
inline float LengthOrZero(const Vector3P &v)
{
  float s = v.SquareSize();
  return s <= SmallestNormalFloat ? 0.0f : std::sqrt(s);
}

/// Adds the pairs to the level's sharp edges (each with its smaller point first) and
/// sorts the list once: it ends as AddSharpEdge one pair at a time would leave it.
inline void AddSharpEdges(ObjectData &level, const AutoArray<SharpEdge> &pairs)
{
  if (pairs.Size() == 0) return;
  AutoArray<SharpEdge> &edges = level.SharpEdges();
  for (const SharpEdge &e : pairs)
    edges.Add(e.first < e.second ? e : SharpEdge{e.second, e.first});
  level.SortSharpEdges();
}

/// The position of point i of the level.
inline Vector3P PointPos(const ObjectData &level, int i)
{
  return level.Point(i).Position();
}

/// The sum of the corner cross products of the triangle a, b, c (FaceT::NormalSum).
inline Vector3P TriangleNormalSum(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  const Vector3P p[3] = {a, b, c};
  Vector3P sum(0, 0, 0);
  for (int k = 0; k < 3; ++k)
  {
    const Vector3P &prev = p[(k + 2) % 3];
    sum += (p[k] - prev).CrossProduct(p[(k + 1) % 3] - prev);
  }
  return sum;
}

/// The area of the triangle as FaceT::Area gives it.
inline float TriangleArea(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  const Vector3P p[3] = {a, b, c};
  float sum = 0;
  for (int k = 0; k < 3; ++k)
  {
    const Vector3P &prev = p[(k + 2) % 3];
    sum += LengthOrZero((p[k] - prev).CrossProduct(p[(k + 1) % 3] - prev));
  }
  return sum * (1.0f / 6.0f);
}

inline float TrianglePerimeter(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  return LengthOrZero(a - c) + LengthOrZero(b - a) + LengthOrZero(c - b);
}

/// The plane test's tolerance (model units): a point this close behind a face's plane
/// still passes it (PassesPlane). The hull's routes all rest on this one value.
constexpr double PlaneTolerance = 0.001;
/// The cosine of a nearly straight angle: the hull's thinning deletes a point that lies
/// between two others at a cosine of -StraightCosine or less, and the hull takes no
/// face with a corner whose cosine is StraightCosine or more in magnitude.
constexpr float StraightCosine = 0.999f;

/// The plane test of the topology tools: p passes against the plane through q with
/// normal n when it lies on the side n points to, or less than PlaneTolerance x |n| / |n|
/// from the plane (d = n . (p - q); d >= 0 or d^2 < PlaneTolerance^2 |n|^2).
inline bool PassesPlane(const Vector3P &p, const Vector3P &n, const Vector3P &q)
{
  constexpr float squared = float(PlaneTolerance * PlaneTolerance);
  float d = n.DotProduct(p - q);
  return d >= 0 || d * d < squared * n.SquareSize();
}

/// The cosine between a and b; false (no cosine) when either has no length.
inline bool CosineOf(const Vector3P &a, const Vector3P &b, float &cosine)
{
  float g = a.SquareSize() * b.SquareSize();
  if (!(g > 0)) return false;
  cosine = a.DotProduct(b) / std::sqrt(g);
  return true;
}

/// Whether the angle at x of the triangle x, y, z is nearly 0 or nearly 180 degrees (a
/// cosine of StraightCosine or more in magnitude): the hull takes no such face.
inline bool DegenerateCorner(const Vector3P &x, const Vector3P &y, const Vector3P &z)
{
  float cosine;
  return CosineOf(y - x, z - x, cosine) && std::fabs(cosine) >= StraightCosine;
}

/// A directed pair of points as one key, u in the high half.
inline uint64_t DirectedEdgeKey(int u, int v)
{
  return uint64_t(uint32_t(u)) << 32 | uint32_t(v);
}

/// An edge of two points in either direction as one key, the smaller point in the high half.
inline uint64_t UndirectedEdgeKey(int a, int b)
{
  return a < b ? DirectedEdgeKey(a, b) : DirectedEdgeKey(b, a);
}

/// Vertex count of a face limited to its slots (the tools' name for UsedVertexCount).
inline int UsedVertices(const ObjFace &face)
{
  return UsedVertexCount(face);
}

/// Appends a triangle of the points with normal indices 0 and selects it in the
/// current selection; returns its index.
inline int AddSelectedTriangle(ObjectData &level, int a, int b, int c)
{
  int f = level.NewFace();
  ObjFace &face = level.Face(f);
  face.n = 3;
  face.vs[0] = {a, 0};
  face.vs[1] = {b, 0};
  face.vs[2] = {c, 0};
  level.GetSelection().SetFaceSelected(f);
  return f;
}

} // namespace KorvaneLib
