// The open points and faces of a ShadowLod merge pass; the close-pair test of a group's
// open points bins them in a keyed table of cells twice the welding reach.
#include "modeltools/ShadowLodOpenPoints.hpp"

#include "Es/Containers/OpenTable.hpp"
#include "modellib/GridCells.hpp"
#include "modellib/PointGrid.hpp"
#include "modeltools/ShadowLod.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace KorvaneLib
{
namespace ShadowLodMerge
{

namespace
{

/// A cell of AnyCloseOpenPoints and the last of its points' entries (-1 in a free slot).
struct PointCell
{
  int64_t x = 0, y = 0, z = 0;
  int last = -1;
};
struct PointCellTraits
{
  struct Key
  {
    int64_t x, y, z;
  };
  static constexpr TableHash HashChoice = TableHash::Keyed;
  KeyedMix mix;
  uint64_t Hash(const Key &k) const { return mix(mix(uint64_t(k.x), uint64_t(k.y)) ^ uint64_t(k.z)); }
  static Key KeyOf(const PointCell &c) { return Key{c.x, c.y, c.z}; }
  static bool IsFree(const PointCell &c) { return c.last < 0; }
  static bool Holds(const PointCell &c, const Key &k) { return c.last >= 0 && c.x == k.x && c.y == k.y && c.z == k.z; }
};

} // namespace

/// Whether open holds a point of face f.
bool HasOpenPoint(const ObjectData &level, int f, const Selection &open)
{
  const ObjFace &face = level.Face(f);
  for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
    if (open.PointSelected(face.vs[k].point)) return true;
  return false;
}

/// Gives weight 255 in work to every point of face f that open holds; whether any.
bool WeighOpenPoints(const ObjectData &level, int f, const Selection &open, Selection &work)
{
  const ObjFace &face = level.Face(f);
  bool any = false;
  for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
    if (open.PointSelected(face.vs[k].point))
    {
      work.SetPointWeightByte(face.vs[k].point, 255);
      any = true;
    }
  return any;
}

/// Whether two of the points (indices, repeats allowed) lie close enough to be welded at
/// ShadowLodMergeDistance (with a margin; points not finite never weld).
bool AnyCloseOpenPoints(const ObjectData &level, std::vector<int> &points)
{
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  constexpr double Reach = PointGrid::DistanceMargin * double(ShadowLodMergeDistance);
  auto close = [&](int a, int b) {
    const Vector3P p = level.Point(a).Position(), q = level.Point(b).Position();
    const double dx = double(p.X()) - q.X(), dy = double(p.Y()) - q.Y(), dz = double(p.Z()) - q.Z();
    return dx * dx + dy * dy + dz * dz < Reach * Reach;
  };
  std::vector<int> finite;
  for (int p : points)
  {
    const Vector3P v = level.Point(p).Position();
    if (std::isfinite(v.X()) && std::isfinite(v.Y()) && std::isfinite(v.Z())) finite.push_back(p);
  }
  if (finite.size() <= 16)
  {
    for (size_t a = 0; a < finite.size(); ++a)
      for (size_t b = a + 1; b < finite.size(); ++b)
        if (close(finite[a], finite[b])) return true;
    return false;
  }
  // cells of twice the reach: a close pair lies in one cell or two neighbouring ones
  constexpr double Cell = 2 * Reach;
  // (cut to a range whose neighbours stay in int64: far points share the end cells, and
  // the test of the distance still tells them apart)
  constexpr int64_t Far = int64_t(1) << 62;
  OpenTable<PointCell, PointCellTraits> cells;
  std::vector<int> point, next; // each entry's point, and the entry before it in its cell
  for (int p : finite)
  {
    const auto [x, y, z] = GridCells::CellOf(level.Point(p).Position(), Cell, -Far, Far);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz)
          if (const PointCell *cell = cells.Find(PointCellTraits::Key{x + dx, y + dy, z + dz}))
            for (int e = cell->last; e >= 0; e = next[size_t(e)])
              if (close(p, point[size_t(e)])) return true;
    bool added;
    PointCell &cell = cells.FindOrAdd(PointCellTraits::Key{x, y, z}, added);
    if (added) cell.x = x, cell.y = y, cell.z = z;
    point.push_back(p);
    next.push_back(cell.last);
    cell.last = int(point.size()) - 1;
  }
  return false;
}

/// Whether every face has three or more points, no more than a face holds, all
/// different: a merge that welds nothing leaves such faces as they are.
bool FacesSettled(const ObjectData &level)
{
  for (const ObjFace &face : level.Faces())
  {
    if (face.n < 3 || face.n > MaxFaceVertices) return false;
    for (int a = 0; a < face.n; ++a)
      for (int b = a + 1; b < face.n; ++b)
        if (face.vs[a].point == face.vs[b].point) return false;
  }
  return true;
}

/// Whether every face's points lie among the level's points.
bool FacePointsInRange(const ObjectData &level)
{
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
      if (face.vs[k].point < 0 || face.vs[k].point >= level.NPoints()) return false;
  return true;
}

} // namespace ShadowLodMerge
} // namespace KorvaneLib
