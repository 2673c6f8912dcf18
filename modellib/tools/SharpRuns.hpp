#pragma once
// The faces of each point of a level that more than a given number of faces share, in
// runs that share one sharp edge, for the growth of smoothing groups (SmoothGroups.cpp).

#include "modellib/ObjectData.hpp"
#include "modellib/PointFaces.hpp"


#include <algorithm>
#include <span>
#include <vector>

namespace KorvaneLib
{

/// The sharp edges of a level, kept by their lower point: for two points of the level,
/// what its table of sharp edges (ObjectData::BuildSharpEdgeTable) answers either way.
class SharpEdgeSet
{
public:
  explicit SharpEdgeSet(const ObjectData &level);
  bool Empty() const { return _upper.empty(); }
  /// Whether the edge of points a and b of the level is sharp.
  bool Has(int a, int b) const
  {
    const std::span<const int> above = Above(a < b ? a : b);
    return std::binary_search(above.begin(), above.end(), a < b ? b : a);
  }
  /// The points of the sharp edges of point a that are not below it, ascending.
  std::span<const int> Above(int a) const
  {
    if (_upper.empty()) return {};
    return {_upper.data() + _start[size_t(a)], size_t(_start[size_t(a) + 1] - _start[size_t(a)])};
  }

private:
  std::vector<int> _start, _upper;
};

// The faces of each point that more than a given number of faces share, in runs that
// share one sharp edge (of the sharp edges of a face, the one that most of these faces
// have): a face whose sharp edge has two points of level 1 cannot join, so a round passes
// over such a run at once. Copies of a face with a sharp edge, or faces folded over one
// (q, a, q, x), would otherwise be looked at one by one for the group of every one of
// them.
class SharpRuns
{
public:
  struct Run
  {
    int a = -1, b = -1; // the sharp edge, or -1: faces with none
    int begin = 0, end = 0;
  };

  /// The runs of the points of more than above of the faces (a table of each point's
  /// faces of the level); none where the level has no sharp edge.
  void Build(const ObjectData &level, const SharpEdgeSet &sharp, const PointFaces &faces, size_t above);
  /// The runs of point p; none for a point of few faces.
  std::span<const Run> Of(int p) const
  {
    if (_begin.empty() || _begin[size_t(p)] < 0) return {};
    return {_runs.data() + _begin[size_t(p)], size_t(_end[size_t(p)] - _begin[size_t(p)])};
  }
  bool Has(int p) const { return !_begin.empty() && _begin[size_t(p)] >= 0; }
  std::span<const int> Faces(const Run &run) const
  {
    return {_faces.data() + run.begin, size_t(run.end - run.begin)};
  }

private:
  std::vector<int> _begin, _end; // per point: its runs, -1 for none
  std::vector<Run> _runs;
  std::vector<int> _faces;
};

} // namespace KorvaneLib
