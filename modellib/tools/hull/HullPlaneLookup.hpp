#pragma once
// The outward normal of a hull face near a point, for the tree search to prune along: the
// faces sorted by the direction of their normals into the cells of a cube around the
// centre of the points, the nearest of those whose normals share the cell of the point's
// direction from the centre (the faces next to a point of a rounded piece), else the
// nearest of all. That last look goes by cells: the least offset of a cell's faces and
// the box of their normals bound from below how deep a point lies under any of them, and
// a cell whose bound lies beyond the nearest face found so far is passed over (a
// cylinder's caps: a few hundred points whose cells hold no face, each of which looked
// at some 10,000 faces one by one).

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/hull/HullThinningSearch.hpp"

#include <array>
#include <vector>

namespace KorvaneLib
{
namespace HullThinningSearch
{

class PlaneLookup
{
  static constexpr int Side = 24;
  static constexpr size_t FacesPerBoundCell = 8; // on average, for the look by cells
  const std::vector<std::array<double, 4>> &_planes;
  Vec _centre{};
  std::vector<int> _cellStart, _inCell;

  static int CellOf(const Vec &u);

  // Of each cell that holds faces, for the look at every face: the least offset of its
  // faces and the box of their normals (made at the first such look, with the scale).
  struct CellBound
  {
    Vec lo, hi;
    double least;
    int cell;
  };
  mutable std::vector<CellBound> _bounds;
  mutable std::vector<double> _below; // of each, how deep the point lies under it at least
  mutable double _offsetScale = 0;    // the largest offset's size
  void Bound() const;
  // Looks at the faces of a cell in order; best and depth as NearPlane keeps them.
  void Consider(int cell, const Vec &p, int &best, double &depth) const;

public:
  /// The lookup of the hull's planes (unit normal and offset) around the points at.
  PlaneLookup(const std::vector<std::array<double, 4>> &planes, const std::vector<Vector3P> &at);

  /// The normal of a face near the point; false when there are no faces.
  bool Near(const Vector3P &point, Vec &normal) const;
  /// The plane of that face (its index), -1 when there are none; depth gets how deep
  /// the point lies below it (at least its depth inside the hull). Without anyCell only
  /// the faces of the point's own cell are looked at (-1 when it has none).
  int NearPlane(const Vector3P &point, double &depth, bool anyCell = true) const;
  /// The nearest plane of all to the point (the first of equals) and the point's depth
  /// below it, -1 when there are none; plain looks at every plane in order, else the
  /// cells whose bounds come near are looked at.
  int NearestOfAll(const Vector3P &point, double &depth, bool plain = false) const;
};

} // namespace HullThinningSearch
} // namespace KorvaneLib
