/*
 * Builds the point-to-face lists by a counting sort over face vertices. The same traversal runs
 * twice, for list lengths and then for contents, so keep has to answer alike both times. In
 * between, the lengths become offsets into one array.
 */
#include "modellib/PointFaces.hpp"

#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

void PointFaces::Build(const ObjectData &level, FaceFilter filter)
{
  BuildWhere(level, [&](int f) { return !filter || filter(level.Face(f)); });
}

void PointFaces::BuildWhere(const ObjectData &level, const std::function<bool(int)> &keep,
                            int32_t FaceVertex::*field)
{
  const int nf = level.NFaces(), np = field == &FaceVertex::normal ? level.NNormals() : level.NPoints();
  // Counted, then filled: a face adds itself to each of its points once.
  auto forEach = [&](auto visit) {
    for (int f = 0; f < nf; ++f)
    {
      if (!keep(f)) continue;
      const ObjFace &face = level.Face(f);
      for (int k = 0; k < UsedVertexCount(face); ++k)
      {
        const int p = face.vs[k].*field;
        if (p < 0 || p >= np) continue;
        bool repeated = false;
        // A face naming points 4, 7, 4 is listed under 4 once.
        for (int e = 0; e < k; ++e) repeated |= face.vs[e].*field == p;
        if (!repeated) visit(p, f);
      }
    }
  };
  _count.assign(size_t(np), 0);
  forEach([&](int p, int) { ++_count[size_t(p)]; });
  _start.assign(size_t(np), 0);
  int total = 0;
  for (int p = 0; p < np; ++p)
  {
    _start[size_t(p)] = total;
    total += _count[size_t(p)];
  }
  _faces.assign(size_t(total), 0);
  // Counts restart as write cursors and end at their former lengths: 2, 0, 3 give starts 0, 2, 2.
  std::fill(_count.begin(), _count.end(), 0);
  forEach([&](int p, int f) { _faces[size_t(_start[size_t(p)] + _count[size_t(p)]++)] = f; });
}

} // namespace KorvaneLib
