// The convex hull of the points of the current selection by gift wrapping over edges:
// the flattest-free first triangle, then for each open edge the point that makes a
// triangle with every selected point on its inner side, preferring triangles that close
// the most open edges. The loop adds at most HullFacesPerPoint triangles per point,
// which bounds it on inputs (coplanar clusters, damaged data) where edges would keep
// reopening.
//
// Three routes lead to the same faces, and ComponentConvexHull chooses among them in one
// place. Points in general position take Quickhull (QuickHull.hpp). Other points take
// the wrapping with its shortcuts: the thinning goes through the points once
// (HullThinning.hpp), the wrapping looks only at the points that are not deep inside the
// hull, and the points that make a hull face across an edge are listed once per edge.
// The plain wrapping takes each step as written above; it is the reference that the
// tests hold the other two to (ConvexHullOptions).
#include "modellib/tools/hull/ConvexHull.hpp"

#include "Es/Containers/NumberHash.hpp"
#include "modellib/PointGrid.hpp"
#include "modellib/RegionMarks.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/HullInside.hpp"
#include "modellib/tools/hull/HullThinning.hpp"
#include "modellib/tools/hull/HullWrapping.hpp"
#include "modellib/tools/hull/SlabTree.hpp"
#include "modellib/tools/hull/QuickHull.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/Topology.hpp"

#include "support/base/AppFrame.hpp"
#include "support/base/ProgressBar.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

using namespace HullWrapping;

// The selected points: those of the piece when there is one (the level's others are
// not selected), else the level's.
AutoArray<int> SelectedPoints(const ObjectData &level, const HullPiece *piece = nullptr)
{
  AutoArray<int> points;
  if (piece)
  {
    for (int i : piece->points)
      if (level.GetSelection().PointSelected(i)) points.Add(i);
    return points;
  }
  for (int i = 0; i < level.NPoints(); ++i)
    if (level.GetSelection().PointSelected(i)) points.Add(i);
  return points;
}

// Deletes the points; of a piece, they are unselected and left to its caller instead.
void DropPoints(ObjectData &level, HullPiece *piece, const std::vector<int> &points)
{
  if (!piece)
  {
    level.DeletePoints(points);
    return;
  }
  for (int p : points) level.GetSelection().SetPointWeightByte(p, 0);
  piece->dropped.insert(piece->dropped.end(), points.begin(), points.end());
}


// Deletes a point that lies between two others on a nearly straight line; false when
// there is none.
bool ThinOnePoint(ObjectData &level, HullPiece *piece)
{
  AutoArray<int> points = SelectedPoints(level, piece);
  for (int i : points)
  {
    Vector3P pi = PointPos(level, i);
    for (int a = 0; a < points.Size(); ++a)
    {
      int p = points[a];
      if (p == i) continue;
      for (int b = a + 1; b < points.Size(); ++b)
      {
        int k = points[b];
        float cosine;
        if (k == i || !CosineOf(PointPos(level, p) - pi, PointPos(level, k) - pi, cosine) ||
            cosine > -StraightCosine)
          continue;
        if (piece)
          DropPoints(level, piece, {i});
        else
          level.DeletePoint(i);
        return true;
      }
    }
  }
  return false;
}

// The plain thinning: the search from the start again after each deletion.
void ThinPointByPoint(ObjectData &level, HullPiece *piece)
{
  ProgressBar<int> progress(level.NPoints());
  while (ThinOnePoint(level, piece)) progress.SetPos(progress.GetTotal() - level.NPoints());
}

// IsHullFace over a fixed list of the selected points. Whether any point fails does
// not depend on the order of the tests, so the point that failed last is tried first:
// most triangles that are no hull face fail on it at once. With a tree (the wrapping's
// shortcuts), only the points that a slab along the triangle's plane holds are tested:
// a point farther inside than the tolerance, less the widest error of the single-
// precision test, passes.
class HullTest
{
  const ObjectData &_level;
  const AutoArray<int> &_points;
  int _lastFailed = 0;
  std::vector<DoubleVector::Vec> _at; // the points' positions, for the tree
  std::optional<SlabTree> _tree;
  DoubleVector::Vec _lo{}, _hi{};     // the points' box

  bool Fails(int at, const Vector3P &n, const Vector3P &px)
  {
    if (PassesPlane(PointPos(_level, _points[at]), n, px)) return false;
    _lastFailed = at;
    return true;
  }

public:
  HullTest(const ObjectData &level, const AutoArray<int> &points, bool tree = false) : _level(level), _points(points)
  {
    if (!tree || points.Size() == 0) return;
    _at.resize(size_t(points.Size()));
    _lo = _hi = DoubleVector::ToVec(PointPos(level, points[0]));
    for (int j = 0; j < points.Size(); ++j)
    {
      _at[size_t(j)] = DoubleVector::ToVec(PointPos(level, points[j]));
      for (size_t k = 0; k < 3; ++k)
        _lo[k] = std::min(_lo[k], _at[size_t(j)][k]), _hi[k] = std::max(_hi[k], _at[size_t(j)][k]);
    }
    _tree.emplace(_at);
  }

  bool operator()(int x, int y, int z)
  {
    if (x == y || y == z || x == z) return false;
    Vector3P px = PointPos(_level, x), py = PointPos(_level, y), pz = PointPos(_level, z);
    if (DegenerateCorner(px, py, pz)) return false;
    Vector3P n = TriangleNormalSum(px, py, pz);
    const int count = _points.Size();
    if (_tree && count > 0)
    {
      // d = n . (p - px) in single precision strays from its true value by less than
      // 4 units of the last place of the sum of its terms' sizes; a point whose true d
      // lies above -0.99 x tolerance x |n| by more passes.
      const DoubleVector::Vec nd = DoubleVector::ToVec(n), q = DoubleVector::ToVec(px);
      const double length = DoubleVector::Length(nd);
      double stray = 0;
      for (size_t k = 0; k < 3; ++k) stray += std::fabs(nd[k]) * std::max(std::fabs(_lo[k] - q[k]), std::fabs(_hi[k] - q[k]));
      const double top = DoubleVector::Dot(nd, q) - 0.99 * PlaneTolerance * length + 1e-6 * stray;
      if (!std::isfinite(top)) return Linear(n, px);
      if (Fails(_lastFailed, n, px)) return false;
      return _tree->Slab(nd, -std::numeric_limits<double>::infinity(), top, [&](int j) { return !Fails(j, n, px); });
    }
    return Linear(n, px);
  }

private:
  bool Linear(const Vector3P &n, const Vector3P &px)
  {
    const int count = _points.Size();
    for (int k = 0; k < count; ++k)
      if (Fails((_lastFailed + k) % count, n, px)) return false;
    return true;
  }
};

// The first face: of the triangles tried, the first hull face of the smallest ratio. The
// plain wrapping makes the hull test first, the shortcuts look at the ratio first (a
// triangle that does not beat the best is passed over either way): the order changes
// only the time.
class FirstFace
{
  const ObjectData &_level;
  HullTest &_isHullFace;
  double _bestRatio = NoRatio;
  Triangle _face = {-1, -1, -1};

  void Take(int j, int k, int l, float ratio)
  {
    if (!(ratio < _bestRatio)) return;
    _bestRatio = ratio;
    _face = {j, k, l};
  }

public:
  FirstFace(const ObjectData &level, HullTest &isHullFace) : _level(level), _isHullFace(isHullFace) {}

  /// The hull test first.
  void Try(int j, int k, int l)
  {
    if (_isHullFace(j, k, l)) Take(j, k, l, Ratio(_level, j, k, l));
  }
  /// The ratio first.
  void TryByRatio(int j, int k, int l)
  {
    const float ratio = Ratio(_level, j, k, l);
    if (ratio < _bestRatio && _isHullFace(j, k, l)) Take(j, k, l, ratio);
  }
  bool Found() const { return _face[0] >= 0; }
  const Triangle &Face() const { return _face; }
};


// The positions both ascending lists hold, ascending.
void Common(const std::vector<int> &a, const std::vector<int> &b, std::vector<int> &common)
{
  common.clear();
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
}

// The plain gift wrapping: the thinning repeated from the start, every triple of the
// points tried for the first face, every point tried across every open edge, each
// against every point. False when there is no first face.
bool PlainWrapping(ObjectData &level, HullPiece *piece)
{
  ThinPointByPoint(level, piece);
  AutoArray<int> points = SelectedPoints(level, piece);
  HullTest isHullFace(level, points);
  FirstFace first(level, isHullFace);
  for (int j : points)
    for (int k : points)
      if (k != j)
        for (int l : points) first.Try(j, k, l);
  if (!first.Found()) return false;
  std::vector<int> across;
  WrapFrom(level, first.Face(), (long long)HullFacesPerPoint * points.Size(),
           [&](int a, int b) -> const std::vector<int> & {
             across.clear();
             for (int k : points)
               if (isHullFace(b, a, k)) across.push_back(k);
             return across;
           });
  return true;
}

// The points of the list less those of the other (both ascending).
AutoArray<int> Without(const AutoArray<int> &list, const std::vector<int> &gone)
{
  AutoArray<int> left;
  size_t g = 0;
  for (int p : list)
  {
    while (g < gone.size() && gone[g] < p) ++g;
    if (g < gone.size() && gone[g] == p) continue;
    left.Add(p);
  }
  return left;
}

// What HullOfDecided found of the points kept when it last looked at them all: those not
// deep inside the hull and the twins of each (Twins), by the kept points' indices then.
struct KeptSeen
{
  bool known = false;
  AutoArray<int> kept, near;
  std::vector<std::vector<int>> twins;
};

// Whether a point of the list that is not deep inside the hull has a twin in the list;
// seen keeps what was found.
bool NearPointHasTwin(const ObjectData &level, const HullInside &inside, const AutoArray<int> &points, KeptSeen &seen)
{
  seen.known = true;
  seen.kept = points;
  seen.near = inside.NotDeep(level, points);
  seen.twins = Twins(level, points);
  for (int p : seen.near)
    if (!seen.twins[size_t(std::lower_bound(points.begin(), points.end(), p) - points.begin())].empty()) return true;
  return false;
}

// The hull of the points the thinning kept (inside), with the undecided points the
// wrapping could meet decided first; false when it cannot be found. The wrapping looks
// only at the points not deep inside this hull, so the undecided ones must all lie
// deep, and none of the others may have a twin (a triangle of twins passes wherever its
// third corner lies, deep inside too): else those undecided, or all, are decided and the
// hull is found again. With none undecided it is the hull of every point kept. When it
// returns true after looking at the kept points, seen holds what it found of them.
bool HullOfDecided(const ObjectData &level, const AutoArray<int> &selected, HullThinning &thinning, HullInside &inside,
                   KeptSeen &seen)
{
  for (;;)
  {
    seen.known = false;
    const std::vector<int> thinned = thinning.Thinned(), undecided = thinning.Undecided();
    const AutoArray<int> kept = Without(selected, thinned);
    const AutoArray<int> decided = Without(kept, undecided);
    const bool found = inside.Find(level, decided);
    if (undecided.empty()) return found;
    if (!found)
    {
      thinning.DecideAll();
      continue;
    }
    AutoArray<int> open;
    for (int p : undecided) open.Add(p);
    const AutoArray<int> shallow = inside.NotDeep(level, open);
    if (shallow.Size() > 0)
      thinning.Decide(std::vector<int>(shallow.begin(), shallow.end()));
    else if (NearPointHasTwin(level, inside, kept, seen))
      thinning.DecideAll();
    else
      return true;
  }
}

// A kept point's index as the list that the same points have now holds it (the deletion
// of the thinned points moves the others down, in their order).
int Renumbered(const AutoArray<int> &kept, const AutoArray<int> &now, int p)
{
  return now[int(std::lower_bound(kept.begin(), kept.end(), p) - kept.begin())];
}

// The gift wrapping with its shortcuts, which give the plain wrapping's faces: the
// thinning in one pass, the points deep inside the hull left out, a triangle's corners
// taken only among each other's partners (HullInside::Partners) but for twins (Twins),
// the points across each open edge listed once (which points make a hull face across an
// edge does not change as faces are added) and the choices kept up to date (WrapByQueue).
// False when there is no first face.
bool WrappingWithShortcuts(ObjectData &level, HullPiece *piece, const PointsHull &hull, HullThinning::Inside inside)
{
  ProgressBar<int> progress(level.NPoints());
  const AutoArray<int> selected = SelectedPoints(level, piece);
  HullThinning thinning(level, selected, &hull, inside);
  HullInside deep;
  KeptSeen seen;
  const bool found = HullOfDecided(level, selected, thinning, deep, seen);
  DropPoints(level, piece, thinning.Thinned());
  progress.SetPos(progress.GetTotal() - level.NPoints());
  AutoArray<int> points = SelectedPoints(level, piece);
  // The bound of the faces counts the points the thinning keeps; undecided ones are
  // decided when it is met.
  const long long undecided = (long long)thinning.Undecided().size();
  auto exact = [&]() -> long long {
    const long long before = (long long)thinning.Thinned().size();
    thinning.DecideAll();
    return (long long)HullFacesPerPoint * (points.Size() - ((long long)thinning.Thinned().size() - before));
  };
  // What HullOfDecided found of the same points is that of the points now.
  const bool looked = found && seen.known && seen.kept.Size() == points.Size();
  AutoArray<int> near;
  if (looked)
  {
    near = std::move(seen.near);
    if (!piece)
      for (int &p : near) p = Renumbered(seen.kept, points, p);
  }
  else
    near = found ? deep.NotDeep(level, points) : points;
  HullTest isHullFace(level, near, true);
  std::vector<std::vector<int>> partners;
  const bool paired = found && deep.Partners(level, near, partners);
  std::vector<int> common;
  // where a point of near stands in it (near is ascending)
  auto position = [&](int p) { return int(std::lower_bound(near.begin(), near.end(), p) - near.begin()); };

  FirstFace first(level, isHullFace);
  if (paired)
    for (int a = 0; a < near.Size(); ++a)
      for (int b : partners[a])
      {
        Common(partners[a], partners[b], common);
        for (int c : common) first.TryByRatio(near[a], near[b], near[c]);
      }
  else
    for (int j : near)
      for (int k : near)
        if (k != j && !(found && deep.MidpointDeep(PointPos(level, j), PointPos(level, k))))
          for (int l : near) first.TryByRatio(j, k, l);
  if (!first.Found()) return false;

  std::unordered_map<uint64_t, std::vector<int>, NumberHasher> across;
  std::vector<std::vector<int>> twins;
  if (looked)
  {
    twins = std::move(seen.twins);
    if (!piece)
      for (std::vector<int> &of : twins)
        for (int &p : of) p = Renumbered(seen.kept, points, p);
  }
  else if (found)
    twins = Twins(level, points);
  std::vector<int> extra, merged;
  WrapByQueue(level, first.Face(), (long long)HullFacesPerPoint * (points.Size() - undecided),
           [&](int a, int b) -> const std::vector<int> & {
             auto [at, fresh] = across.try_emplace(DirectedEdgeKey(a, b));
             std::vector<int> &list = at->second;
             if (!fresh) return list;
             if (paired)
             {
               Common(partners[size_t(position(a))], partners[size_t(position(b))], common);
               for (int c : common)
                 if (isHullFace(b, a, near[c])) list.push_back(near[c]);
             }
             else
               for (int k : near)
                 if (isHullFace(b, a, k)) list.push_back(k);
             if (!found) return list;
             // The triangles whose normal is nothing or rounding (TwinReach): any point
             // across twins, a twin of b across any edge.
             const std::vector<int> &ofB = twins[size_t(std::lower_bound(points.begin(), points.end(), b) - points.begin())];
             extra.clear();
             if (std::binary_search(ofB.begin(), ofB.end(), a))
             {
               for (int k : points)
                 if (k != a && k != b && isHullFace(b, a, k)) extra.push_back(k);
             }
             else
               for (int k : ofB)
                 if (k != a && isHullFace(b, a, k)) extra.push_back(k);
             if (extra.empty()) return list;
             merged.clear();
             std::merge(list.begin(), list.end(), extra.begin(), extra.end(), std::back_inserter(merged));
             merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
             list = merged;
             return list;
           },
           exact);
  return true;
}

// Whether a face of the level uses one of the points: the thinning's deletions would
// take such faces with them, which Quickhull's route does not do.
bool UsedByFaces(const ObjectData &level, const std::vector<int> &points)
{
  std::vector<char> listed(size_t(level.NPoints()), 0);
  for (int p : points) listed[p] = 1;
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < UsedVertices(face); ++k)
      if (face.vs[k].point >= 0 && face.vs[k].point < level.NPoints() && listed[face.vs[k].point]) return true;
  return false;
}

// Points in general position: Quickhull gives the wrapping's faces in its order
// (QuickHull.hpp), and the points the thinning would delete are inside and go at the
// end (FinishHull). False, and the level untouched, for other points; hull is then
// Quickhull's hull of the selected points (unless a face uses them), for the wrapping.
bool QuickhullFaces(ObjectData &level, const HullPiece *piece, PointsHull &hull)
{
  AutoArray<int> selected = SelectedPoints(level, piece);
  std::vector<int> points(selected.begin(), selected.end());
  std::vector<Triangle> faces;
  if (!piece && UsedByFaces(level, points)) return false;
  hull.Build(level, points);
  if (!hull.WrapFaces(faces)) return false;
  for (const Triangle &t : faces) AddSelectedTriangle(level, t[0], t[1], t[2]);
  return true;
}

// The end of the hull: every selected point that no face uses is deleted, from the
// highest index down; coplanar triangle pairs become quads. Of a piece, only the hull's
// faces can use its points, and only they are selected.
void FinishHull(ObjectData &level, HullPiece *piece)
{
  std::vector<int> unused;
  if (piece)
  {
    std::unordered_set<int, NumberHasher> used;
    for (int f = piece->firstNewFace; f < level.NFaces(); ++f)
      for (int k = 0; k < UsedVertices(level.Face(f)); ++k) used.insert(level.Face(f).vs[k].point);
    for (int i : piece->points)
      if (level.GetSelection().PointSelected(i) && !used.count(i)) unused.push_back(i);
  }
  else
  {
    AutoArray<uint8_t> used;
    used.Resize(level.NPoints());
    for (uint8_t &u : used) u = 0;
    for (const ObjFace &face : level.Faces())
      for (int k = 0; k < UsedVertices(face); ++k)
        if (face.vs[k].point >= 0 && face.vs[k].point < used.Size()) used[face.vs[k].point] = 1;
    for (int i = 0; i < level.NPoints(); ++i)
      if (level.GetSelection().PointSelected(i) && !used[i]) unused.push_back(i);
  }
  DropPoints(level, piece, unused);
  SquarizeSelection(level, piece ? piece->firstNewFace : 0);
}

void BuildHull(ObjectData &level, const ConvexHullOptions &options, HullPiece *piece)
{
  // Quickhull's hull of the selected points, built once for both routes that use it.
  PointsHull hull;
  bool built;
  if (options.quickhull && QuickhullFaces(level, piece, hull))
    built = true;
  else if (options.wrappingShortcuts)
  {
    // Not where faces of the level use the points: the thinning's deletions take those
    // with them, so every point's answer counts.
    const AutoArray<int> selected = SelectedPoints(level, piece);
    HullThinning::Inside inside = HullThinning::InOrder;
    if (options.insideOnDemand && (piece || !UsedByFaces(level, std::vector<int>(selected.begin(), selected.end()))))
      inside = options.everyInsideOnDemand ? HullThinning::AlwaysOnDemand : HullThinning::OnDemand;
    built = WrappingWithShortcuts(level, piece, hull, inside);
  }
  else
    built = PlainWrapping(level, piece);
  if (built) FinishHull(level, piece);
}

} // namespace

bool IsHullFace(const ObjectData &level, int x, int y, int z)
{
  AutoArray<int> points = SelectedPoints(level);
  return HullTest(level, points)(x, y, z);
}

void ComponentConvexHull(ObjectData &level, const ConvexHullOptions &options)
{
  BuildHull(level, options, nullptr);
}

void ComponentConvexHull(ObjectData &level, HullPiece &piece, const ConvexHullOptions &options)
{
  BuildHull(level, options, &piece);
}

} // namespace KorvaneLib
