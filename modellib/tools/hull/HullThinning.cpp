// The hull's thinning (see HullThinning.hpp): one pass over the points, each tested for
// a pair of the living points it lies between, by the searches of their own files: the
// tree along the anchors (HullTreeSearch), the nearest living points (HullNearSearch),
// the tree along the plane of a hull face (HullPlaneLookup finds the face), and the tree
// two boxes at a time. Only the tree can say "none". Coordinates past the tree's range
// take the cell search (HullCellSearch). This driver decides which to ask and when a
// look that mostly does not pay is given up.
#include "modellib/tools/hull/HullThinning.hpp"

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/hull/HullCellSearch.hpp"
#include "modellib/tools/hull/HullNearSearch.hpp"
#include "modellib/tools/hull/HullPlaneLookup.hpp"
#include "modellib/tools/hull/HullTreeSearch.hpp"
#include "modellib/tools/hull/QuickHull.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace KorvaneLib
{

namespace
{

using namespace DoubleVector;
using namespace HullThinningSearch;

/// Coordinates past this take the cell search: the squares of single precision must
/// neither overflow nor lose their bits between the tree's bounds and the cosine.
constexpr double TreeCoordinateLimit = 1e8;
/// The points of the last pairs found that are tried first, and the boxes each may open.
/// A box is counted when it is looked at, so a walk down the tree to one point takes
/// about twice its depth (some 34 boxes at 80,000 points), and where points crowd around
/// the anchor's opposite many more. With 48 boxes the short rings near the poles of a
/// closed sphere of quads ran out before the partner was reached and most of their points
/// fell to the two-box search. With 256 its 80,000 faces found the pair of three points
/// in four by an anchor in place of one in five (the command 15 s -> 4.8 s); 1,024 found
/// more at 320,000 faces (81% -> 87% of the points by an anchor) and more boxes no more.
/// The half sphere of 80,000 faces went 19 s -> 5 s, a wavy grid and a flat disk of
/// 320,000 faces, whose anchors answer within a few boxes, a little faster, 100,000
/// points through a ball kept their time.
constexpr int Anchors = 4;
constexpr int AnchorBoxes = 1024;

// The give-up rules of the looks that mostly do not pay on some pieces, each kept by its
// record over the whole pass.
/// The look along a plane is kept until it has ended undecided this many times...
constexpr int AlongTrialPoints = 16;
/// ...and then is given up while one look in AlongUndecidedShare or more ends undecided:
/// on flat pieces, whose points all lie along the plane, it nearly never decides and
/// only adds its cost before the tree search that follows anyway.
constexpr int AlongUndecidedShare = 4;
/// The look among the nearest points is tried on this many points before it may be
/// given up...
constexpr int NearTrialPoints = 64;
/// ...and then is given up while fewer than one look in NearFoundShare finds a pair
/// (where the points a point lies between lie far apart: a flat disk of 320,000 faces
/// around one point went from 9 s to 5.5 s).
constexpr int NearFoundShare = 8;
/// Either look, given up, is still tried on one point in LookRetryEvery, so that it
/// comes back where it pays again. The look along a plane needs it on a closed sphere of
/// quads: its first points crowd around a pole, where the look cannot decide, and
/// without it the look stayed given up over the rest of the sphere, where it decides
/// nearly every point (320,000 faces, with 256 anchor boxes: 44 s -> 37 s).
constexpr int LookRetryEvery = 64;

// The pass with the tree and the looks that go before it, for coordinates within
// TreeCoordinateLimit.
std::vector<int> ThinnedByTree(const ObjectData &level, const AutoArray<int> &points, const std::vector<Vector3P> &at,
                               const PointsHull *hull)
{
  const int m = points.Size();
  std::vector<char> alive(size_t(m), 1);
  std::vector<int> doomed;
  std::vector<std::array<double, 4>> planes;
  std::vector<int> planeOfCorner;
  PointsHull own;
  if (!hull || !hull->Built())
  {
    own.Build(level, std::vector<int>(points.begin(), points.end()));
    hull = &own;
  }
  if (!hull->Planes(planes, &planeOfCorner)) planes.clear();
  PlaneLookup lookup(planes, at);
  // The plane of a face the point is a corner of, else one found by direction.
  Vec normal{};
  auto nearestPlane = [&](int i) -> const Vec * {
    if (!planes.empty() && planeOfCorner[size_t(i)] >= 0)
    {
      const std::array<double, 4> &plane = planes[size_t(planeOfCorner[size_t(i)])];
      normal = {plane[0], plane[1], plane[2]};
      return &normal;
    }
    return lookup.Near(at[i], normal) ? &normal : nullptr;
  };
  TreeSearch search(at, alive);
  NearSearch near(at, alive);
  // The points of the pairs found last: a point lies between one of them and another
  // point more often than not where the points before it did (along a row of a grid
  // whose points between lie far apart), and that is looked for first.
  std::array<int, Anchors> anchors;
  anchors.fill(-1);
  auto byAnchor = [&](int i) {
    for (int a : anchors)
      if (a >= 0 && search.OppositeOf(i, a, AnchorBoxes)) return true;
    return false;
  };
  // The looks that mostly do not pay are given up (the rules above).
  int alongTried = 0, alongUndecided = 0;
  auto alongWorks = [&](int i) {
    return alongUndecided < AlongTrialPoints || alongUndecided * AlongUndecidedShare < alongTried ||
           i % LookRetryEvery == 0;
  };
  int nearTried = 0, nearFound = 0;
  auto nearWorks = [&](int i) {
    return nearTried < NearTrialPoints || nearFound * NearFoundShare >= nearTried || i % LookRetryEvery == 0;
  };
  for (int i = 0; i < m; ++i)
  {
    std::pair<int, int> pair;
    if (byAnchor(i))
      pair = search.Pair();
    else if (nearWorks(i) && (++nearTried, near.Found(i)))
    {
      ++nearFound;
      pair = near.Pair();
    }
    else
    {
      const Vec *n = nearestPlane(i);
      int decided = -1;
      if (n && alongWorks(i))
      {
        ++alongTried;
        decided = search.BetweenAlong(i, *n);
        alongUndecided += decided < 0;
      }
      if (decided == 0 || (decided < 0 && !search.Between(i, n))) continue;
      pair = search.Pair();
    }
    alive[i] = 0;
    search.Remove(i);
    near.Remove(i);
    doomed.push_back(points[i]);
    for (int end : {pair.second, pair.first})
    {
      auto place = std::find(anchors.begin(), anchors.end(), end);
      if (place == anchors.end()) place = anchors.end() - 1;
      std::rotate(anchors.begin(), place, place + 1);
      anchors[0] = end;
    }
  }
  return doomed;
}

// The pass with the cell search, for any coordinates.
std::vector<int> ThinnedByCells(const AutoArray<int> &points, const std::vector<Vector3P> &at)
{
  std::vector<char> alive(at.size(), 1);
  std::vector<int> doomed;
  CellSearch search(at, alive);
  for (int i = 0; i < points.Size(); ++i)
    if (search.Between(i))
    {
      alive[size_t(i)] = 0;
      doomed.push_back(points[i]);
    }
  return doomed;
}

} // namespace

std::vector<int> ThinnedPoints(const ObjectData &level, const AutoArray<int> &points, const PointsHull *hull)
{
  const int m = points.Size();
  std::vector<Vector3P> at(static_cast<size_t>(m));
  bool tree = true;
  for (int i = 0; i < m; ++i)
  {
    at[i] = PointPos(level, points[i]);
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(at[i][k]) <= TreeCoordinateLimit)) tree = false;
  }
  return tree ? ThinnedByTree(level, points, at, hull) : ThinnedByCells(points, at);
}

} // namespace KorvaneLib
