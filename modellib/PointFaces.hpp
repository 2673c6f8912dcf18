#pragma once
// The faces that use each point of a level, each face once and in ascending order: the
// one index of the tools that go from a point to its faces (the face graph, the split of
// planar regions, the smoothing groups, squarizing; the faces of each normal too). Every list lives in one array, a span per point; a list may shrink in
// place and new points get their lists at the end, so DetachFaces keeps the index up to
// date as it gives faces copies of their points, in time that grows with the faces moved.

#include "modellib/ModelRecords.hpp"

#include <functional>
#include <span>
#include <vector>

namespace KorvaneLib
{

class ObjectData;

/// Whether a face takes part in an index or graph (null: every face).
using FaceFilter = bool (*)(const ObjFace &face);

class PointFaces
{
public:
  /// The faces of the level that filter passes (null: all), for each of its points.
  /// Points outside the level's range that faces name are left out.
  void Build(const ObjectData &level, FaceFilter filter = nullptr);
  /// The faces f that keep(f) holds, for each item that their vertices' field names: the
  /// points (as Build), or the normals (items 0 .. NNormals() - 1 of the level: the faces
  /// of each normal).
  void BuildWhere(const ObjectData &level, const std::function<bool(int)> &keep,
                  int32_t FaceVertex::*field = &FaceVertex::point);

  /// The number of points indexed.
  int NPoints() const { return int(_count.size()); }
  /// The faces of point p, ascending; none for a point outside the index.
  std::span<const int> Of(int p) const
  {
    if (p < 0 || p >= NPoints()) return {};
    return {_faces.data() + _start[size_t(p)], size_t(_count[size_t(p)])};
  }

  /// The faces of p that moves(f) holds for leave p for a new point numbered NPoints(),
  /// in the same order.
  template <class Moves>
  void SplitOff(int p, Moves moves)
  {
    const int start = _start[size_t(p)], count = _count[size_t(p)];
    const int copyStart = int(_faces.size());
    int kept = 0;
    for (int k = 0; k < count; ++k)
    {
      const int f = _faces[size_t(start + k)];
      if (moves(f)) _faces.push_back(f);
      else _faces[size_t(start + kept++)] = f;
    }
    _count[size_t(p)] = kept;
    _start.push_back(copyStart);
    _count.push_back(int(_faces.size()) - copyStart);
  }

private:
  std::vector<int> _start, _count, _faces;
};

} // namespace KorvaneLib
