#pragma once
// Small solids for the geometry-tool tests.

#include "model/ModelFixtures.hpp"

#include <cstdint>

namespace GeomFixtures
{

using namespace ModelFixtures;

/// A cube of edge 2 centred at c: corner k at c + (+-1, +-1, +-1) by bits 0, 1, 2 of k;
/// six quads whose vertex order makes their normals (NormalSum) point into the cube.
/// Returns the first point index.
inline int Cube(ObjectData &level, Vector3P c = Vector3P(0, 0, 0))
{
  int first = level.NPoints();
  for (int k = 0; k < 8; ++k)
    AddPoints(level, {c + Vector3P(k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f)});
  for (auto f : {std::initializer_list<int>{0, 1, 3, 2}, {0, 2, 6, 4}, {3, 1, 5, 7}, {7, 5, 4, 6}, {1, 0, 4, 5}, {2, 3, 7, 6}})
  {
    int face = level.NewFace();
    level.Face(face).n = 4;
    int j = 0;
    for (int p : f) level.Face(face).vs[j++].point = first + p;
  }
  return first;
}

/// Selects every face and point of the level in its current selection.
inline void SelectAll(ObjectData &level)
{
  level.GetSelection().Validate();
  level.GetSelection().SelectAll();
}

/// Indices of the points with a non-zero weight in the current selection.
inline std::vector<int> SelectedPoints(const ObjectData &level)
{
  std::vector<int> r;
  for (int i = 0; i < level.NPoints(); ++i)
    if (level.GetSelection().PointSelected(i)) r.push_back(i);
  return r;
}

inline std::vector<int> SelectedFaces(const ObjectData &level)
{
  std::vector<int> r;
  for (int f = 0; f < level.NFaces(); ++f)
    if (level.GetSelection().FaceSelected(f)) r.push_back(f);
  return r;
}

/// Sets the active-set coordinates of every vertex of face f.
inline void SetUVs(ObjectData &level, int f, std::initializer_list<UVPair> uvs)
{
  int j = 0;
  for (UVPair uv : uvs) level.GetActiveUVSet()->Set(j++, f, uv);
}

/// How many faces of the level have n corners.
inline int FaceCount(const ObjectData &level, int n)
{
  int count = 0;
  for (int f = 0; f < level.NFaces(); ++f) count += level.Face(f).n == n;
  return count;
}

// A repeatable generator of floats in [-1, 1) from the seed.
inline auto UnitRandom(uint32_t seed)
{
  return [seed]() mutable {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24) * 2 - 1;
  };
}

} // namespace GeomFixtures
