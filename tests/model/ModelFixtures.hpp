#pragma once
// Small levels for the model tests.

#include "modellib/ObjectData.hpp"

#include <initializer_list>
#include <vector>

namespace ModelFixtures
{

using namespace KorvaneLib;

/// Appends points at the given positions; returns the first new index.
inline int AddPoints(ObjectData &level, std::initializer_list<Vector3P> positions)
{
  int first = level.ReservePoints(int(positions.size()));
  int i = first;
  for (const Vector3P &p : positions) level.Point(i++).SetPosition(p);
  return first;
}

/// Appends a face with the given point indices (normal indices 0); returns its index.
inline int AddFace(ObjectData &level, std::initializer_list<int> points)
{
  int f = level.NewFace();
  ObjFace &face = level.Face(f);
  face.n = int(points.size());
  int j = 0;
  for (int p : points) face.vs[j++].point = p;
  return f;
}

/// The point indices of face f's used vertices.
inline std::vector<int> FacePoints(const ObjectData &level, int f)
{
  std::vector<int> r;
  for (int j = 0; j < level.Face(f).n; ++j) r.push_back(level.Face(f).vs[j].point);
  return r;
}

/// The weights of a selection, as ints.
inline std::vector<int> Weights(const Selection &sel)
{
  return std::vector<int>(sel.Weights().begin(), sel.Weights().end());
}

inline std::vector<int> Flags(const Selection &sel)
{
  return std::vector<int>(sel.FaceFlagArray().begin(), sel.FaceFlagArray().end());
}

} // namespace ModelFixtures
