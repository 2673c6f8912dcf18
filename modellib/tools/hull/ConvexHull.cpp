// The convex hull of the points of the current selection. The steps:
// - the input: the selected points whose coordinates are finite, one of each set of
//   copies (the lowest index), in ascending order, their positions in double precision;
// - its shape (HullShape.hpp): the exact hull of the points, or, within the plane test's
//   tolerance, a flat outline, a line or a point;
// - the thinning (HullThinning.hpp) of the shape's corners, and the shape of the corners
//   that stay;
// - the check of the surface (IsOneShell), before anything of the level changes: where
//   it fails the level is left as it was, and the hull says so;
// - the faces, each triangle from its lowest corner in the order of those (so the faces
//   depend on the hull's corners alone), turned as the level's faces turn; the selected
//   points that are not corners deleted; pairs of triangles joined into quads where the
//   quad is flat within the tolerance.
#include "modellib/tools/hull/ConvexHull.hpp"

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/hull/HullShape.hpp"
#include "modellib/tools/hull/HullThinning.hpp"

#include "support/base/AppFrame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

using namespace DoubleVector;

// The selected points: those of the piece when there is one (the level's others are
// not selected), else the level's.
std::vector<int> SelectedPoints(const ObjectData &level, const HullPiece *piece)
{
  std::vector<int> points;
  if (piece)
  {
    for (int i : piece->points)
      if (level.GetSelection().PointSelected(i)) points.push_back(i);
    return points;
  }
  for (int i = 0; i < level.NPoints(); ++i)
    if (level.GetSelection().PointSelected(i)) points.push_back(i);
  return points;
}

// What the hull is built from: the selected points with finite coordinates, one of each
// set of copies (the lowest index), ascending, and their positions.
struct HullInput
{
  std::vector<int> points;
  std::vector<Vec> at;
};

HullInput InputOf(const ObjectData &level, const std::vector<int> &selected)
{
  std::vector<std::pair<Vec, int>> finite;
  finite.reserve(selected.size());
  for (int p : selected)
  {
    const Vec q = ToVec(PointPos(level, p));
    if (std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2])) finite.emplace_back(q, p);
  }
  std::sort(finite.begin(), finite.end());
  finite.erase(std::unique(finite.begin(), finite.end(), [](const auto &x, const auto &y) { return x.first == y.first; }),
               finite.end());
  std::sort(finite.begin(), finite.end(), [](const auto &x, const auto &y) { return x.second < y.second; });
  HullInput input;
  input.points.reserve(finite.size());
  input.at.reserve(finite.size());
  for (const auto &[q, p] : finite) input.points.push_back(p), input.at.push_back(q);
  return input;
}

// The shape of the points after the thinning, in indices of the input.
HullShape ThinnedShape(const HullInput &input, HullShape shape, const ConvexHullOptions &options)
{
  ConvexHullReport *report = options.report;
  const HullThinned thinned = ThinCorners(input.at, shape, options.thinningBucketsAbove);
  if (report)
  {
    report->thinned += thinned.count;
    report->farthestThinned = std::max(report->farthestThinned, thinned.farthest);
    report->thinningBound = std::max(report->thinningBound, thinned.bound);
  }
  if (thinned.count == 0) return shape;
  std::vector<int> kept;
  std::vector<Vec> at;
  for (int c : shape.corners)
    if (!thinned.deleted[size_t(c)]) kept.push_back(c), at.push_back(input.at[size_t(c)]);
  HullShape after = ShapeOfPoints(at);
  for (std::array<int, 3> &t : after.triangles)
    for (int &c : t) c = kept[size_t(c)];
  for (int &c : after.corners) c = kept[size_t(c)];
  return after;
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

void BuildHull(ObjectData &level, const ConvexHullOptions &options, HullPiece *piece)
{
  ConvexHullReport *report = options.report;
  const std::vector<int> selected = SelectedPoints(level, piece);
  const HullInput input = InputOf(level, selected);
  HullShape shape = ShapeOfPoints(input.at);
  if (shape.kind == HullShape::None) return;
  if (options.thinning) shape = ThinnedShape(input, std::move(shape), options);
  const bool faces = shape.kind == HullShape::Flat || shape.kind == HullShape::Solid;
  if (report) ++report->hulls, report->flat += shape.kind == HullShape::Flat, report->lines += shape.kind == HullShape::Line,
                report->points += shape.kind == HullShape::Point;
  if (faces && !IsOneShell(shape.triangles))
  {
    if (report) ++report->refused;
    ErrorMessage("The convex hull of %d points is not a closed surface: the component is left as it was",
                 int(input.points.size()));
    return;
  }

  // Each triangle from its lowest corner, in the order of those; the level's faces turn
  // the other way round.
  std::vector<std::array<int, 3>> triangles = std::move(shape.triangles);
  for (std::array<int, 3> &t : triangles)
  {
    for (int &c : t) c = input.points[size_t(c)];
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  }
  std::sort(triangles.begin(), triangles.end());
  for (const std::array<int, 3> &t : triangles) AddSelectedTriangle(level, t[0], t[2], t[1]);

  std::vector<char> corner(size_t(level.NPoints()), 0);
  for (int c : shape.corners) corner[size_t(input.points[size_t(c)])] = 1;
  std::vector<int> dropped;
  for (int p : selected)
    if (!corner[size_t(p)]) dropped.push_back(p);
  DropPoints(level, piece, dropped);
  if (faces) SquarizeSelection(level, piece ? piece->firstNewFace : 0, {.flatWithin = PlaneTolerance});
}

} // namespace

bool IsOneShell(const std::vector<std::array<int, 3>> &triangles)
{
  if (triangles.empty()) return false;
  // the directed edges, each with its triangle
  std::vector<std::pair<uint64_t, int>> edges;
  edges.reserve(triangles.size() * 3);
  std::vector<int> corners;
  for (size_t f = 0; f < triangles.size(); ++f)
    for (int i = 0; i < 3; ++i)
    {
      const int u = triangles[f][size_t(i)], v = triangles[f][size_t((i + 1) % 3)];
      if (u == v || u < 0) return false;
      edges.emplace_back(DirectedEdgeKey(u, v), int(f));
      corners.push_back(u);
    }
  std::sort(edges.begin(), edges.end());
  for (size_t i = 1; i < edges.size(); ++i)
    if (edges[i - 1].first == edges[i].first) return false;
  auto across = [&](int u, int v) { // the triangle that runs v -> u, or -1
    const uint64_t key = DirectedEdgeKey(v, u);
    auto at = std::lower_bound(edges.begin(), edges.end(), std::make_pair(key, -1));
    return at != edges.end() && at->first == key ? at->second : -1;
  };
  for (const auto &[key, f] : edges)
    if (across(int(key >> 32), int(key & 0xffffffffu)) < 0) return false;
  std::sort(corners.begin(), corners.end());
  // each corner's triangles, walked round it from the first: all of them, in one fan
  std::vector<std::pair<int, int>> at; // (corner, triangle)
  at.reserve(corners.size());
  for (size_t f = 0; f < triangles.size(); ++f)
    for (int c : triangles[f]) at.emplace_back(c, int(f));
  std::sort(at.begin(), at.end());
  for (size_t i = 0; i < at.size();)
  {
    size_t j = i;
    while (j < at.size() && at[j].first == at[i].first) ++j;
    const int v = at[i].first, start = at[i].second;
    size_t walked = 0;
    int f = start;
    do
    {
      const std::array<int, 3> &t = triangles[size_t(f)];
      const int k = t[0] == v ? 0 : t[1] == v ? 1 : 2;
      f = across(v, t[size_t((k + 1) % 3)]);
      ++walked;
    } while (f >= 0 && f != start && walked <= j - i);
    if (f != start || walked != j - i) return false;
    i = j;
  }
  // connected: every triangle reached from the first across edges
  std::vector<char> reached(triangles.size(), 0);
  std::vector<int> stack = {0};
  reached[0] = 1;
  size_t count = 1;
  while (!stack.empty())
  {
    const std::array<int, 3> t = triangles[size_t(stack.back())];
    stack.pop_back();
    for (int i = 0; i < 3; ++i)
    {
      const int g = across(t[size_t(i)], t[size_t((i + 1) % 3)]);
      if (g >= 0 && !reached[size_t(g)]) reached[size_t(g)] = 1, ++count, stack.push_back(g);
    }
  }
  if (count != triangles.size()) return false;
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  const long long v = (long long)corners.size(), e = (long long)edges.size() / 2, f = (long long)triangles.size();
  return v - e + f == 2;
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
