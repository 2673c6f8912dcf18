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
//
// The wrapping decides in single precision, and near-coplanar, near-twin and far-flung
// points can lead it astray: an edge opened again, a face that leaves a point outside.
// So whatever the route, its faces are checked (CheckHull): every edge in one face each
// way and every point inside each face's plane, or outside by no more than the plane
// test's tolerance and its rounding. Where they fail, or where the wrapping's work runs
// out (WrappingWork), the exact hull of the same points takes their place (SoundHull),
// and the wrapping's messages are not logged.
#include "modellib/tools/hull/ConvexHull.hpp"

#include "Es/Containers/NumberHash.hpp"
#include "modellib/tools/DoubleVector.hpp"
#include "modellib/PointGrid.hpp"
#include "modellib/RegionMarks.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/ExactHull.hpp"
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

// The wrapping's work against its limit: each triangle tried for the first face or
// across an edge and each point tested against a triangle's plane counts one. Once the
// limit is passed every triangle fails the hull test, so the wrapping ends at once, and
// its faces are set aside for the exact hull.
class WrappingWork
{
  long long _done = 0, _limit;

public:
  explicit WrappingWork(long long limit) : _limit(limit) {}
  /// False once the limit is passed.
  bool Spend(long long units)
  {
    _done += units;
    return _done <= _limit;
  }
  bool Spent() const { return _done > _limit; }
  long long Done() const { return _done; }
};

// The default limit of the wrapping's work for a component of the given points (before
// the thinning): far above what the wrapping takes on the shapes users build (at most
// some 60 units a point and 1.2 million in all on the benchmark's closed shapes of 20,000
// to 320,000 faces), far below the square of the points; at 15 to 30 ns a unit, about a
// second for 20,000 points.
long long DefaultWorkLimit(long long points)
{
  return 20000000 + 2000 * points;
}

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
  WrappingWork *_work;
  int _lastFailed = 0;
  std::vector<DoubleVector::Vec> _at; // the points' positions, for the tree
  std::optional<SlabTree> _tree;
  DoubleVector::Vec _lo{}, _hi{};     // the points' box

  bool Fails(int at, const Vector3P &n, const Vector3P &px)
  {
    if (_work && !_work->Spend(1)) return true;
    if (PassesPlane(PointPos(_level, _points[at]), n, px)) return false;
    _lastFailed = at;
    return true;
  }

public:
  HullTest(const ObjectData &level, const AutoArray<int> &points, WrappingWork *work, bool tree = false)
    : _level(level), _points(points), _work(work)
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
    if (x == y || y == z || x == z || (_work && !_work->Spend(1))) return false;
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
  /// The ratio first (the ratio counts as work).
  void TryByRatio(int j, int k, int l, WrappingWork &work)
  {
    if (!work.Spend(1)) return;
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
bool PlainWrapping(ObjectData &level, HullPiece *piece, WrappingWork &work, long long &reopened, int &firstFace)
{
  ThinPointByPoint(level, piece);
  firstFace = level.NFaces();
  AutoArray<int> points = SelectedPoints(level, piece);
  HullTest isHullFace(level, points, &work);
  FirstFace first(level, isHullFace);
  for (int j : points)
    for (int k : points)
      if (k != j && !work.Spent())
        for (int l : points) first.Try(j, k, l);
  if (!first.Found()) return false;
  std::vector<int> across;
  WrapFrom(
    level, first.Face(), (long long)HullFacesPerPoint * points.Size(),
    [&](int a, int b) -> const std::vector<int> & {
      across.clear();
      for (int k : points)
        if (isHullFace(b, a, k)) across.push_back(k);
      return across;
    },
    reopened);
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
bool WrappingWithShortcuts(ObjectData &level, HullPiece *piece, const PointsHull &hull, HullThinning::Inside inside,
                           WrappingWork &work, long long &reopened, int &firstFace)
{
  ProgressBar<int> progress(level.NPoints());
  const AutoArray<int> selected = SelectedPoints(level, piece);
  HullThinning thinning(level, selected, &hull, inside);
  HullInside deep;
  KeptSeen seen;
  const bool found = HullOfDecided(level, selected, thinning, deep, seen);
  DropPoints(level, piece, thinning.Thinned());
  firstFace = level.NFaces();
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
  HullTest isHullFace(level, near, &work, true);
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
        for (int c : common) first.TryByRatio(near[a], near[b], near[c], work);
      }
  else
    for (int j : near)
      for (int k : near)
        if (k != j && work.Spend(1) && !(found && deep.MidpointDeep(PointPos(level, j), PointPos(level, k))))
          for (int l : near) first.TryByRatio(j, k, l, work);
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
           exact, reopened);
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

// What the check found of a route's faces.
enum class HullFault
{
  None,
  NotClosed,
  PointOutside,
};

// The points of the list whose coordinates are finite, and their positions in double
// precision: what the check and the exact hull work from.
void FinitePoints(const ObjectData &level, const AutoArray<int> &list, std::vector<int> &points,
                  std::vector<DoubleVector::Vec> &at)
{
  points.reserve(size_t(list.Size()));
  at.reserve(size_t(list.Size()));
  for (int p : list)
  {
    const DoubleVector::Vec q = DoubleVector::ToVec(PointPos(level, p));
    if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2])) continue;
    points.push_back(p);
    at.push_back(q);
  }
}

// The check of the faces from first on (triangles, each with its normal into the hull, as
// the wrapping builds them) against the points: every edge in one face each way, and no
// point farther outside a face's plane than the plane test's tolerance (and the rounding
// of double precision over the points' box) and outside it by the exact test
// (OrientationSign) too. The wrapping decides in single precision,
// whose rounding far from the origin passes points that lie farther out: those fail here.
// Points whose coordinates are not finite are left out, and faces that use them fail.
HullFault CheckHull(const ObjectData &level, int first, const AutoArray<int> &points)
{
  using namespace DoubleVector;
  std::vector<uint64_t> edges;
  for (int f = first; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    if (face.n != 3) return HullFault::NotClosed;
    for (int i = 0; i < 3; ++i)
    {
      const int u = face.vs[i].point, v = face.vs[(i + 1) % 3].point;
      if (u == v) return HullFault::NotClosed;
      edges.push_back(DirectedEdgeKey(u, v));
    }
  }
  if (edges.empty()) return HullFault::NotClosed;
  std::sort(edges.begin(), edges.end());
  for (size_t i = 0; i < edges.size(); ++i)
  {
    const uint64_t e = edges[i], reverse = (e >> 32) | (e << 32);
    if ((i > 0 && edges[i - 1] == e) || !std::binary_search(edges.begin(), edges.end(), reverse))
      return HullFault::NotClosed;
  }

  std::vector<int> finite;
  std::vector<Vec> at;
  FinitePoints(level, points, finite, at);
  double extent = 0;
  for (const Vec &q : at)
    for (double c : q) extent = std::max(extent, std::fabs(c));
  const double allowed = PlaneTolerance + 1e-12 * extent;
  const SlabTree tree(at);
  for (int f = first; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    const Vec x = ToVec(PointPos(level, face.vs[0].point)), y = ToVec(PointPos(level, face.vs[1].point)),
              z = ToVec(PointPos(level, face.vs[2].point));
    const Vec n = Cross(Sub(y, x), Sub(z, x));
    const double length = Length(n);
    if (!(length > 0) || !std::isfinite(length)) return HullFault::PointOutside;
    // the points farther out than allowed along the outward unit normal, as double
    // precision finds them; of a sliver face with a far corner the normal may stray by
    // more than the tolerance, so a point fails only where the exact test too puts it
    // outside the face's plane
    const Vec out = {-n[0] / length, -n[1] / length, -n[2] / length};
    const double offset = Dot(out, x);
    if (!std::isfinite(offset)) return HullFault::PointOutside;
    const bool inside = tree.Slab(out, offset + allowed, std::numeric_limits<double>::infinity(), [&](int j) {
      return !(Dot(out, at[size_t(j)]) - offset > allowed) || OrientationSign(x, y, z, at[size_t(j)]) >= 0;
    });
    if (!inside) return HullFault::PointOutside;
  }
  return HullFault::None;
}

// The faces from first on taken off, and the exact hull of the selected points (those with
// finite coordinates) added in their place, each face with its normal into the hull as
// the wrapping turns them. False when the points have no hull (fewer than three that
// are not on one line): then no face is added.
bool SoundHull(ObjectData &level, const HullPiece *piece, int first)
{
  std::vector<int> wrapped;
  for (int f = first; f < level.NFaces(); ++f) wrapped.push_back(f);
  level.DeleteFaces(wrapped);
  std::vector<int> points;
  std::vector<DoubleVector::Vec> at;
  FinitePoints(level, SelectedPoints(level, piece), points, at);
  std::vector<std::array<int, 3>> triangles;
  if (!ExactConvexHull(at, triangles)) return false;
  // Each from its lowest corner, in the order of those: the faces then depend on the
  // hull's corners alone, not on the points inside that the routes may leave undecided.
  for (std::array<int, 3> &t : triangles)
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  std::sort(triangles.begin(), triangles.end());
  for (const std::array<int, 3> &t : triangles)
    AddSelectedTriangle(level, points[size_t(t[0])], points[size_t(t[2])], points[size_t(t[1])]);
  return true;
}

void BuildHull(ObjectData &level, const ConvexHullOptions &options, HullPiece *piece)
{
  // where the hull's faces start (the thinning's deletions take the faces that use a
  // point with them: the routes that thin set it again after)
  int first = piece ? piece->firstNewFace : level.NFaces();
  WrappingWork work(options.workLimit > 0 ? options.workLimit : DefaultWorkLimit(SelectedPoints(level, piece).Size()));
  long long reopened = 0;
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
    built = WrappingWithShortcuts(level, piece, hull, inside, work, reopened, first);
  }
  else
    built = PlainWrapping(level, piece, work, reopened, first);
  ConvexHullReport *report = options.report;
  if (report) ++report->hulls, report->work += work.Done();
  // (a wrapping that found no first face is checked too: with three points not on one
  // line there is a hull, and its points, a coordinate past the float range among them,
  // must not be left without one)
  if (options.soundHull)
  {
    const HullFault fault = work.Spent() ? HullFault::None : CheckHull(level, first, SelectedPoints(level, piece));
    if (work.Spent() || fault != HullFault::None)
    {
      if (report)
        ++(work.Spent() ? report->workSpent : fault == HullFault::NotClosed ? report->notClosed : report->pointOutside);
      reopened = 0;
      built = SoundHull(level, piece, first);
    }
  }
  for (long long k = 0; k < reopened; ++k) LogMessage("Some closed edge is opened.");
  if (built) FinishHull(level, piece);
}

} // namespace

bool IsHullFace(const ObjectData &level, int x, int y, int z)
{
  AutoArray<int> points = SelectedPoints(level);
  return HullTest(level, points, nullptr)(x, y, z);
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
