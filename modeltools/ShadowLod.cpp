// The shadow level: every edge sharp, then the open-edge points merged between faces
// that face the same way, then between faces that face the same or the opposite way.
// The open points are kept in a named selection so that each merge renumbers them.
#include "modellib/tools/Topology.hpp"
#include "modellib/tools/Welding.hpp"
#include "modeltools/CentringAndShadow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace KorvaneLib
{

namespace
{

Vector3P FirstVertexNormal(const ObjectData &level, int f)
{
  int n = level.Face(f).vs[0].normal;
  return n >= 0 && n < level.NNormals() ? level.Normal(n) : Vector3P(0, 0, 0);
}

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

/// The faces from some index on, by first-vertex normal in a hash grid of cells wider
/// than ShadowLodNormalTolerance: the faces whose normal lies within the tolerance of a
/// given one lie in its cell or the 26 around it. Faces whose normal is not finite are
/// left out (they match no normal); those with a huge one are kept apart and tried by
/// every search.
class NormalIndex
{
public:
  /// The faces from first on that taken does not hold.
  void Build(const ObjectData &level, int first, const std::vector<char> &taken)
  {
    _cells.clear();
    _apart.clear();
    const int end = int(std::min(size_t(level.NFaces()), taken.size()));
    for (int k = first; k < end; ++k)
    {
      if (taken[size_t(k)]) continue;
      const Vector3P n = FirstVertexNormal(level, k);
      if (!std::isfinite(n.X()) || !std::isfinite(n.Y()) || !std::isfinite(n.Z())) continue;
      if (Huge(n))
        _apart.push_back(k);
      else
        _cells[Key(n, 0, 0, 0)].push_back(k);
    }
  }

  /// Whether Take can search around the normal (else the caller looks at every face).
  static bool Searchable(const Vector3P &n)
  {
    return std::isfinite(n.X()) && std::isfinite(n.Y()) && std::isfinite(n.Z()) && !Huge(n);
  }

  /// Calls match(k) for every face k above i that taken does not hold whose cell lies
  /// around the searchable normal n; faces at or below i and taken faces leave the index.
  template <class Match>
  void Take(const Vector3P &n, int i, const std::vector<char> &taken, Match match)
  {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz)
        {
          auto at = _cells.find(Key(n, dx, dy, dz));
          if (at != _cells.end()) Sweep(at->second, i, taken, match);
        }
    Sweep(_apart, i, taken, match);
  }

private:
  // Cells of 1.25 tolerances: normals that pass the test differ by less than one cell in
  // every coordinate. Coordinates beyond this bound are kept apart.
  static constexpr double CellSize = 1.25 * double(ShadowLodNormalTolerance);
  static constexpr float HugeCoordinate = 1e6f;

  static bool Huge(const Vector3P &n)
  {
    return std::fabs(n.X()) > HugeCoordinate || std::fabs(n.Y()) > HugeCoordinate || std::fabs(n.Z()) > HugeCoordinate;
  }
  static uint64_t Key(const Vector3P &n, int dx, int dy, int dz)
  {
    auto cell = [](float c, int d) { return uint64_t(int64_t(std::floor(double(c) / CellSize)) + d) & 0x1FFFFF; };
    return cell(n.X(), dx) << 42 | cell(n.Y(), dy) << 21 | cell(n.Z(), dz);
  }
  template <class Match>
  static void Sweep(std::vector<int> &faces, int i, const std::vector<char> &taken, Match match)
  {
    size_t kept = 0;
    for (size_t e = 0; e < faces.size(); ++e)
    {
      const int k = faces[e];
      if (k <= i || taken[size_t(k)]) continue;
      match(k);
      if (!taken[size_t(k)]) faces[kept++] = k;
    }
    faces.resize(kept);
  }

  std::unordered_map<uint64_t, std::vector<int>> _cells;
  std::vector<int> _apart;
};

/// Whether two of the points (indices, repeats allowed) lie close enough to be welded at
/// ShadowLodMergeDistance (with a margin; points not finite never weld).
bool AnyCloseOpenPoints(const ObjectData &level, std::vector<int> &points)
{
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  constexpr double Reach = 1.01 * double(ShadowLodMergeDistance);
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
  auto coordinate = [](float c) { return int64_t(std::floor(double(c) / Cell)); };
  auto key = [](int64_t x, int64_t y, int64_t z) {
    return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(z);
  };
  struct Entry
  {
    int64_t x, y, z;
    int point;
  };
  std::unordered_multimap<uint64_t, Entry> cells;
  for (int p : finite)
  {
    const Vector3P v = level.Point(p).Position();
    const int64_t x = coordinate(v.X()), y = coordinate(v.Y()), z = coordinate(v.Z());
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz)
        {
          auto range = cells.equal_range(key(x + dx, y + dy, z + dz));
          for (auto e = range.first; e != range.second; ++e)
            if (e->second.x == x + dx && e->second.y == y + dy && e->second.z == z + dz && close(p, e->second.point))
              return true;
        }
    cells.emplace(key(x, y, z), Entry{x, y, z, p});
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

/// One merge pass over the open points of ShadowLodPointsName: for each face i not yet
/// taken by an earlier face, its open points and those of every later untaken face
/// with the same first-vertex normal (or the opposite one, when opposite) are merged
/// where closer than ShadowLodMergeDistance; those later faces are taken.
/// The later faces are found through a NormalIndex. A merge that can weld nothing
/// changes nothing once a merge of the pass has left the faces settled (FacesSettled;
/// it has brought every selection and UV set to the level's counts): such merges are
/// left out, and after a merge that ran the index is built again, as faces may have
/// gone or changed.
void MergeOpenPoints(ObjectData &level, bool opposite)
{
  std::vector<char> taken(size_t(level.NFaces()), 0);
  NormalIndex index;
  bool indexed = false, settled = false;
  std::vector<int> group, points;
  for (int i = 0; i < level.NFaces() && size_t(i) < taken.size(); ++i)
  {
    if (taken[size_t(i)]) continue;
    // Looked up again for every face: each merge renumbers the level's points.
    const NamedSelection *open = level.GetNamedSelectionByName(ShadowLodPointsName);
    if (!open) return;
    // A face without open points does nothing: no selection of the level's size for it.
    if (!HasOpenPoint(level, i, *open)) continue;
    const Vector3P normal = FirstVertexNormal(level, i), reverse = normal * -1.f;
    auto match = [&](int k) {
      Vector3P other = FirstVertexNormal(level, k);
      if (!(other.Distance(normal) < ShadowLodNormalTolerance) &&
          !(opposite && other.Distance(reverse) < ShadowLodNormalTolerance))
        return;
      taken[size_t(k)] = 1;
      group.push_back(k);
    };
    group.clear();
    group.push_back(i);
    if (NormalIndex::Searchable(normal))
    {
      if (!indexed) index.Build(level, i + 1, taken);
      indexed = true;
      index.Take(normal, i, taken, match);
      if (opposite) index.Take(reverse, i, taken, match);
    }
    else
      for (int k = i + 1; k < level.NFaces() && size_t(k) < taken.size(); ++k)
        if (!taken[size_t(k)]) match(k);
    points.clear();
    for (int f : group)
    {
      const ObjFace &face = level.Face(f);
      for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
      {
        const int point = face.vs[k].point;
        if (point >= 0 && point < level.NPoints() && open->PointSelected(point)) points.push_back(point);
      }
    }
    if (settled && !AnyCloseOpenPoints(level, points)) continue;
    Selection work(&level);
    for (int f : group) WeighOpenPoints(level, f, *open, work);
    MergePoints(level, true, &work, ShadowLodMergeDistance);
    settled = FacesSettled(level);
    indexed = false;
  }
}

/// The current selection and ShadowLodPointsName become the points of the open edges.
void SaveOpenPoints(ObjectData &level)
{
  CheckClosed(level);
  level.SaveNamedSelection(ShadowLodPointsName);
}

} // namespace

void shadowLod(ObjectData &level, bool split)
{
  Selection all(&level);
  all.SelectAll();
  level.UseSelection(0, all);
  if (split) SplitPlanarComponents(level);
  Selection again(&level);
  again.SelectAll();
  level.UseSelection(0, again);
  MakeSharp(level);
  SaveOpenPoints(level);
  MergeOpenPoints(level, false);
  level.DeleteNamedSelection(ShadowLodPointsName);
  SaveOpenPoints(level);
  MergeOpenPoints(level, true);
  level.DeleteNamedSelection(ShadowLodPointsName);
}

} // namespace KorvaneLib
