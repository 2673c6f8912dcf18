// Connected components and the tools that work on a level a component at a time. A
// component is a piece of points joined through face edges (a union of sets over the
// edges, UnionFind.hpp), with the faces whose every point is one of its own; the pieces
// are numbered by their lowest points and saved as the named selections "Component01",
// "Component02", ... The convexity check looks for the points of a component behind the
// plane of one of its faces, a point that passes the first planes through a search over
// a tree of the planes (PlaneSearch). The convex hull replaces every component by its
// hull (ConvexHull.cpp): every component's faces go at once and the points the hulls
// leave out at the end; only where a face joins a component to a point outside the
// level is each component loaded from its named selection in turn.
#include "modellib/FaceT.hpp"
#include "modellib/UnionFind.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/Topology.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

void ComponentName(char (&name)[32], int n)
{
  std::snprintf(name, sizeof name, "Component%02d", n);
}

} // namespace

void RemoveComponents(ObjectData &level)
{
  for (int s = 0; s < MaxNamedSelections; ++s)
  {
    const char *name = level.NamedSelectionName(s);
    if (name && (std::strncmp(name, "Component", 9) == 0 || std::strncmp(name, "cc_", 3) == 0))
      level.DeleteNamedSelection(name);
  }
}

namespace
{

// The level's connected components in the order of their lowest point: the points of
// each (ascending) and its faces (ascending), the faces whose every vertex is one of its
// points. A face of no vertex counts in every component, as SelectFacesFromPoints
// finds it in each.
struct ComponentList
{
  std::vector<int> label;          // per point: its component
  std::vector<int> pointStart, points; // component c: points[pointStart[c], pointStart[c + 1])
  std::vector<int> faceStart, faces;   // the same for faces
  std::vector<int> everyFace;      // the faces of no vertex
  bool mixed = false;              // a face that has a point of a component but is no component's face

  int Count() const { return int(pointStart.size()) - 1; }
  /// The points of component c.
  std::vector<int> PointsOf(int c) const
  {
    return {points.begin() + pointStart[size_t(c)], points.begin() + pointStart[size_t(c) + 1]};
  }
  /// The faces of component c, without those of no vertex.
  std::vector<int> OwnFacesOf(int c) const
  {
    return {faces.begin() + faceStart[size_t(c)], faces.begin() + faceStart[size_t(c) + 1]};
  }
  /// The faces of component c and the faces of no vertex, ascending.
  std::vector<int> FacesOf(int c) const
  {
    std::vector<int> all;
    all.reserve(size_t(faceStart[size_t(c) + 1] - faceStart[size_t(c)]) + everyFace.size());
    std::merge(faces.begin() + faceStart[size_t(c)], faces.begin() + faceStart[size_t(c) + 1], everyFace.begin(),
               everyFace.end(), std::back_inserter(all));
    return all;
  }
};

// Puts each entry of ids under its key (0 <= key < count), in the order of ids.
void GroupByKey(const std::vector<std::pair<int, int>> &keyed, int count, std::vector<int> &start, std::vector<int> &ids)
{
  start.assign(size_t(count) + 1, 0);
  for (const auto &[key, id] : keyed) ++start[size_t(key) + 1];
  for (int c = 0; c < count; ++c) start[size_t(c) + 1] += start[size_t(c)];
  ids.resize(keyed.size());
  std::vector<int> next(start.begin(), start.end() - 1);
  for (const auto &[key, id] : keyed) ids[size_t(next[size_t(key)]++)] = id;
}

ComponentList FindComponents(const ObjectData &level)
{
  ComponentList list;
  const int np = level.NPoints(), nf = level.NFaces();
  // Points joined by an edge of a face are one piece: a union of sets over the edges
  // (a point every face uses costs no more than any other). The pieces are numbered in
  // the order of their lowest points.
  UnionFind pieces(np);
  for (const ObjFace &face : level.Faces())
  {
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
    {
      const int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
      if (a < 0 || a >= np || b < 0 || b >= np) continue;
      pieces.Join(a, b);
    }
  }
  list.label.assign(size_t(np), -1);
  int count = 0;
  for (int i = 0; i < np; ++i)
  {
    const int r = pieces.Root(i);
    list.label[size_t(i)] = r == i ? count++ : list.label[size_t(r)];
  }
  std::vector<std::pair<int, int>> keyed;
  keyed.reserve(size_t(np));
  for (int i = 0; i < np; ++i) keyed.emplace_back(list.label[size_t(i)], i);
  GroupByKey(keyed, count, list.pointStart, list.points);
  keyed.clear();
  for (int f = 0; f < nf; ++f)
  {
    const ObjFace &face = level.Face(f);
    const int n = UsedVertices(face);
    if (n == 0)
    {
      list.everyFace.push_back(f);
      continue;
    }
    int c = -2; // -2: no point of the level yet; -1: no component's face
    bool anyPoint = false;
    for (int k = 0; k < n; ++k)
    {
      const int p = face.vs[k].point;
      const int at = p >= 0 && p < np ? list.label[size_t(p)] : -1;
      anyPoint = anyPoint || at >= 0;
      c = c == -2 || c == at ? at : -1;
    }
    if (c >= 0) keyed.emplace_back(c, f);
    else if (anyPoint) list.mixed = true;
  }
  GroupByKey(keyed, count, list.faceStart, list.faces);
  return list;
}

// The component's selection as its named selection holds it: its points at full
// weight and its faces, less those of the filter (the level's operator -=).
Selection ComponentSelection(ObjectData &level, const ComponentList &list, int c, const Selection *filter)
{
  Selection sel(&level);
  sel.Validate();
  for (int e = list.pointStart[size_t(c)]; e < list.pointStart[size_t(c) + 1]; ++e)
  {
    const int p = list.points[size_t(e)];
    sel.Weights()[p] = uint8_t(255 - (filter ? filter->PointWeight(p) : 0));
  }
  for (int f : list.FacesOf(c))
    if (!(filter && filter->FaceSelected(f))) sel.FaceFlagArray()[f] = 1;
  return sel;
}

// Whether the component's selection holds anything.
bool HoldsAnything(const ComponentList &list, int c, const Selection *filter)
{
  if (!filter) return list.pointStart[size_t(c) + 1] > list.pointStart[size_t(c)] || !list.everyFace.empty();
  for (int e = list.pointStart[size_t(c)]; e < list.pointStart[size_t(c) + 1]; ++e)
    if (filter->PointWeight(list.points[size_t(e)]) < 255) return true;
  for (int f : list.FacesOf(c))
    if (!filter->FaceSelected(f)) return true;
  return false;
}

// Saves the components that hold anything as Component01, Component02... (those
// before of that kind or "cc_" deleted first) and returns how many there are; once
// every slot is taken the rest are only counted. The current selection stays.
int SaveComponents(ObjectData &level, const ComponentList &list, const Selection *filter)
{
  Selection saved(level.GetSelection());
  RemoveComponents(level);
  int count = 0;
  for (int c = 0; c < list.Count(); ++c)
  {
    if (!HoldsAnything(list, c, filter)) continue;
    char name[32];
    ComponentName(name, ++count);
    if (level.FindNamedSelection(name) < 0 && level.FreeNamedSelectionSlot() < 0) continue;
    const Selection sel = ComponentSelection(level, list, c, filter);
    level.SaveNamedSelection(name, &sel);
  }
  level.UseSelection(0, saved);
  return count;
}

// How many of the components are saved, as ForEachComponent finds them.
int SavedComponents(const ObjectData &level, int count)
{
  char name[32];
  int saved = 0;
  for (; saved < count; ++saved)
  {
    ComponentName(name, saved + 1);
    if (!level.GetNamedSelectionByName(name)) break;
  }
  return saved;
}

// How many named-selection slots are free.
int FreeNamedSlots(const ObjectData &level)
{
  int free = 0;
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
    if (!level.NamedSelectionName(slot)) ++free;
  return free;
}

} // namespace

int CreateComponents(ObjectData &level, const Selection *filter)
{
  return SaveComponents(level, FindComponents(level), filter);
}

namespace
{

struct Plane
{
  Vector3P n, q;
};

// A search for a plane that a point lies behind (fails PassesPlane), over a tree of the
// planes grouped by place. Each node bounds, in doubles, the unit normals u and the
// offsets u . (q - centre) of its planes and their points q, and holds a cone around
// its planes' mean normal m (the widest |u - m|, the highest m . (q - centre), a ball
// around the points q); a node where either bound shows that every plane of it passes
// the point is skipped, so a point in front of a flat or convex piece costs a few nodes
// instead of every plane. (The box of normals alone loses the spread of the normals
// times the point's distance from the centre: on a strongly bent piece, a half sphere,
// a point had to open every small node near it; the cone loses the spread times the
// point's distance from the node, which far nodes outgrow.) The bound allows for the
// rounding of PassesPlane's float arithmetic (it skips a node only where even the
// rounded distance lies within half the tolerance), so the search answers exactly as a
// test of every plane would: whether the point fails one. Planes whose length is too
// small or too large for the bound are tested one by one.
class PlaneSearch
{
public:
  /// False (no search) when one of the points or a plane is not finite.
  bool Build(const ObjectData &level, const std::vector<int> &points, const std::vector<Plane> &planes)
  {
    auto finite = [](const Vector3P &v) { return std::isfinite(v.X()) && std::isfinite(v.Y()) && std::isfinite(v.Z()); };
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double largest = 0;
    auto extend = [&](const Vector3P &v) {
      for (int a = 0; a < 3; ++a)
      {
        lo[a] = std::min(lo[a], double(v[a]));
        hi[a] = std::max(hi[a], double(v[a]));
        largest = std::max(largest, std::fabs(double(v[a])));
      }
    };
    for (int i : points)
    {
      const Vector3P p = PointPos(level, i);
      if (!finite(p)) return false;
      extend(p);
    }
    for (size_t k = 0; k < planes.size(); ++k)
    {
      const Plane &plane = planes[k];
      if (!finite(plane.n) || !finite(plane.q)) return false;
      extend(plane.q);
      if (plane.n.X() == 0 && plane.n.Y() == 0 && plane.n.Z() == 0) continue; // every finite point passes it
      const float nn = plane.n.SquareSize();
      if (!(nn >= 1e-30f && nn <= 1e30f))
      {
        _oneByOne.push_back(int(k));
        continue;
      }
      _order.push_back(int(k));
    }
    if (lo[0] > hi[0]) return true; // no selected point: nothing to search
    for (int a = 0; a < 3; ++a) _centre[a] = (lo[a] + hi[a]) / 2;
    _slack = 1e-12 * (1 + largest);
    _entries.resize(planes.size());
    for (int k : _order)
    {
      const Plane &plane = planes[size_t(k)];
      Entry &entry = _entries[size_t(k)];
      const double length = std::sqrt(double(plane.n.X()) * plane.n.X() + double(plane.n.Y()) * plane.n.Y() +
                                      double(plane.n.Z()) * plane.n.Z());
      entry.e = 0;
      for (int a = 0; a < 3; ++a)
      {
        entry.u[a] = double(plane.n[a]) / length;
        entry.q[a] = double(plane.q[a]);
        entry.e += entry.u[a] * (entry.q[a] - _centre[a]);
      }
    }
    if (!_order.empty()) Split(0, int(_order.size()));
    return true;
  }

  /// A plane that p fails, or -1 when it passes every plane.
  int FindBehind(const Vector3P &p, const std::vector<Plane> &planes) const
  {
    for (int k : _oneByOne)
      if (!PassesPlane(p, planes[size_t(k)].n, planes[size_t(k)].q)) return k;
    if (_nodes.empty()) return -1;
    double x[3], local[3];
    for (int a = 0; a < 3; ++a)
    {
      x[a] = double(p[a]);
      local[a] = x[a] - _centre[a];
    }
    int stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
      const Node &node = _nodes[size_t(stack[--depth])];
      double low = -node.eHi, error = 0;
      for (int a = 0; a < 3; ++a)
      {
        low += local[a] >= 0 ? node.uLo[a] * local[a] : node.uHi[a] * local[a];
        const double reach = std::max(std::fabs(x[a] - node.qLo[a]), std::fabs(x[a] - node.qHi[a]));
        error += std::max(std::fabs(node.uLo[a]), std::fabs(node.uHi[a])) * reach;
      }
      if (low - FloatError * error - _slack >= -PlaneTolerance / 2) continue;
      double along = -node.eMean, apart = 0;
      for (int a = 0; a < 3; ++a)
      {
        along += node.m[a] * local[a];
        apart += (x[a] - node.ball[a]) * (x[a] - node.ball[a]);
      }
      const double cone = along - node.spread * (std::sqrt(apart) + node.radius);
      if (cone - FloatError * error - _slack >= -PlaneTolerance / 2) continue;
      if (node.first < 0)
      {
        stack[depth++] = node.second;
        stack[depth++] = node.left;
        continue;
      }
      for (int e = node.first; e < node.second; ++e)
      {
        const int k = _order[size_t(e)];
        if (!PassesPlane(p, planes[size_t(k)].n, planes[size_t(k)].q)) return k;
      }
    }
    return -1;
  }

private:
  // The rounding of PassesPlane's distance, per unit of sum |u_a| |p_a - q_a|: a float
  // subtraction and a dot product of three terms, with room to spare.
  static constexpr double FloatError = 8.0 / (1 << 24);
  static constexpr int LeafPlanes = 8;

  struct Entry
  {
    double u[3], q[3], e;
  };
  struct Node
  {
    double uLo[3], uHi[3], qLo[3], qHi[3];
    double eHi;
    // the cone: every plane's u . (x - q) >= m . (x - centre) - eMean - spread |x - q|,
    // and |x - q| <= |x - ball| + radius (spread and radius rounded up)
    double m[3], eMean, spread, ball[3], radius;
    int first, second; // a leaf's range of _order; an inner node: first = -1, second = right child
    int left;
  };

  // Makes the node of _order[begin, end) and those below it; returns its index. The
  // planes split at the median of their points along the widest side, so the tree is
  // some 30 levels deep at most, well within the stack of FindBehind.
  int Split(int begin, int end)
  {
    const int at = int(_nodes.size());
    _nodes.emplace_back();
    Node node;
    for (int a = 0; a < 3; ++a)
    {
      node.uLo[a] = node.qLo[a] = HUGE_VAL;
      node.uHi[a] = node.qHi[a] = -HUGE_VAL;
    }
    node.eHi = -HUGE_VAL;
    for (int e = begin; e < end; ++e)
    {
      const Entry &entry = _entries[size_t(_order[size_t(e)])];
      for (int a = 0; a < 3; ++a)
      {
        node.uLo[a] = std::min(node.uLo[a], entry.u[a]);
        node.uHi[a] = std::max(node.uHi[a], entry.u[a]);
        node.qLo[a] = std::min(node.qLo[a], entry.q[a]);
        node.qHi[a] = std::max(node.qHi[a], entry.q[a]);
      }
      node.eHi = std::max(node.eHi, entry.e);
    }
    for (int a = 0; a < 3; ++a)
    {
      node.m[a] = 0;
      node.ball[a] = (node.qLo[a] + node.qHi[a]) / 2;
    }
    for (int e = begin; e < end; ++e)
      for (int a = 0; a < 3; ++a) node.m[a] += _entries[size_t(_order[size_t(e)])].u[a];
    for (int a = 0; a < 3; ++a) node.m[a] /= end - begin;
    node.eMean = -HUGE_VAL;
    double spread2 = 0, radius2 = 0;
    for (int e = begin; e < end; ++e)
    {
      const Entry &entry = _entries[size_t(_order[size_t(e)])];
      double mq = 0, du = 0, dq = 0;
      for (int a = 0; a < 3; ++a)
      {
        mq += node.m[a] * (entry.q[a] - _centre[a]);
        du += (entry.u[a] - node.m[a]) * (entry.u[a] - node.m[a]);
        dq += (entry.q[a] - node.ball[a]) * (entry.q[a] - node.ball[a]);
      }
      node.eMean = std::max(node.eMean, mq);
      spread2 = std::max(spread2, du);
      radius2 = std::max(radius2, dq);
    }
    node.spread = std::sqrt(spread2) * (1 + 1e-9) + 1e-15;
    node.radius = std::sqrt(radius2) * (1 + 1e-9);
    node.left = -1;
    if (end - begin <= LeafPlanes)
    {
      node.first = begin;
      node.second = end;
    }
    else
    {
      int axis = 0;
      for (int a = 1; a < 3; ++a)
        if (node.qHi[a] - node.qLo[a] > node.qHi[axis] - node.qLo[axis]) axis = a;
      const int middle = begin + (end - begin) / 2;
      std::nth_element(_order.begin() + begin, _order.begin() + middle, _order.begin() + end, [&](int a, int b) {
        return _entries[size_t(a)].q[axis] < _entries[size_t(b)].q[axis];
      });
      node.first = -1;
      node.left = Split(begin, middle);
      node.second = Split(middle, end);
    }
    _nodes[size_t(at)] = node;
    return at;
  }

  std::vector<Entry> _entries; // per plane (those of the tree)
  std::vector<int> _order;     // the planes of the tree, leaf by leaf
  std::vector<int> _oneByOne;  // planes tested one by one
  std::vector<Node> _nodes;    // the root first
  double _centre[3] = {0, 0, 0};
  double _slack = 0;
};

// Planes tried in turn for a point before the search over the tree.
constexpr size_t TriedInTurn = 16;

// Whether p passes the tries planes from last on (in turn, the first following the
// last); last becomes the first that p fails.
bool PassesInTurn(const Vector3P &p, const std::vector<Plane> &planes, size_t &last, size_t tries)
{
  const size_t count = planes.size();
  for (size_t t = 0; t < tries && t < count; ++t)
  {
    const size_t at = last + t < count ? last + t : last + t - count;
    if (PassesPlane(p, planes[at].n, planes[at].q)) continue;
    last = at;
    return false;
  }
  return true;
}

// The points of the list that lie behind the plane of one of the faces of the list.
std::vector<int> PointsBehindFaces(ObjectData &level, const std::vector<int> &faces, const std::vector<int> &points,
                                   const ConvexityOptions &options)
{
  std::vector<Plane> planes;
  for (int f : faces)
  {
    const ObjFace &face = level.Face(f);
    if (UsedVertices(face) == 0) continue;
    FaceT accessor(level, f);
    planes.push_back(Plane{accessor.NormalSum(), accessor.Position(0)});
  }
  // A point is marked when it lies behind one of the planes. The planes are tried in
  // turn from the one that marked the point before: neighbouring points tend to lie
  // behind the same planes, so on a bent surface a point costs a few tests. With many
  // planes, a point that passes the first few is left to the search over their tree
  // (unless a coordinate that is not finite leaves every plane to be tried).
  std::vector<int> behind;
  const size_t count = planes.size();
  if (count == 0) return behind;
  PlaneSearch search;
  const bool searching = options.planeSearch && count > 4 * TriedInTurn && search.Build(level, points, planes);
  size_t last = 0;
  for (int i : points)
  {
    const Vector3P p = PointPos(level, i);
    if (PassesInTurn(p, planes, last, searching ? TriedInTurn : count))
    {
      const int at = searching ? search.FindBehind(p, planes) : -1;
      if (at < 0) continue;
      last = size_t(at);
    }
    behind.push_back(i);
  }
  return behind;
}

// The points a non-convex piece is shown by: those behind a face's plane, or where
// there are none, the points of faces that repeat an earlier face of the piece.
std::vector<int> NonConvexPoints(ObjectData &level, const std::vector<int> &faces, const std::vector<int> &points,
                                 const ConvexityOptions &options)
{
  std::vector<int> marked = PointsBehindFaces(level, faces, points, options);
  if (!marked.empty()) return marked;
  for (int f : DuplicateFaces(level, faces))
  {
    const ObjFace &face = level.Face(f);
    for (int k = 0; k < UsedVertices(face); ++k) marked.push_back(face.vs[k].point);
  }
  return marked;
}

} // namespace

void SelectNonConvexPoints(ObjectData &level, const ConvexityOptions &options)
{
  const Selection &sel = level.GetSelection();
  std::vector<int> faces, points;
  for (int f = 0; f < level.NFaces(); ++f)
    if (sel.FaceSelected(f)) faces.push_back(f);
  for (int i = 0; i < level.NPoints(); ++i)
    if (sel.PointSelected(i)) points.push_back(i);
  Selection marked(&level);
  marked.Validate();
  for (int i : NonConvexPoints(level, faces, points, options)) marked.SetPointWeightByte(i, 255);
  level.UseSelection(0, marked);
}

// Each component is worked on as a list of its points and faces, where a named
// selection of each would cost a pass over the level per component.
void CheckConvexComponents(ObjectData &level, const ConvexityOptions &options)
{
  Selection result(&level);
  result.Validate();
  const ComponentList list = FindComponents(level);
  const int saved = SavedComponents(level, SaveComponents(level, list, nullptr));
  // (a face of no vertex, in every component, gives no plane and marks no point)
  for (int c = 0; c < saved; ++c)
    for (int i : NonConvexPoints(level, list.OwnFacesOf(c), list.PointsOf(c), options))
      result.SetPointWeightByte(i, 255);
  level.UseSelection(0, result);
}

// Runs work with each saved component in turn loaded as the current selection.
template <class F>
static void ForEachComponent(ObjectData &level, F work)
{
  char name[32];
  for (int n = 1;; ++n)
  {
    ComponentName(name, n);
    if (!level.UseNamedSelection(name)) break;
    work();
  }
}

// Every component's faces go at once, each hull is built among the points of the
// others (which keep their places), and the points the hulls leave out go at once at
// the end: the same level as deleting each component's in turn, without a pass over the
// level and its named selections per component.
static void HullsInOnePass(ObjectData &level, const ComponentList &list, int count, const ConvexHullOptions &options)
{
  Selection faces(&level);
  faces.Validate();
  for (int c = 0; c < count; ++c)
    for (int f : list.OwnFacesOf(c)) faces.FaceFlagArray()[f] = 1;
  for (int f : list.everyFace) faces.FaceFlagArray()[f] = 1;
  level.DeleteSelectedFaces(&faces);
  Selection &sel = level.GetSelection();
  sel.Clear();
  HullPiece piece;
  for (int c = 0; c < count; ++c)
  {
    for (int i : piece.points) sel.Weights()[i] = 0;
    sel.ValidateFaces();
    for (int f = piece.firstNewFace; f < level.NFaces(); ++f) sel.FaceFlagArray()[f] = 0;
    piece.points = list.PointsOf(c);
    piece.firstNewFace = level.NFaces();
    for (int i : piece.points) sel.Weights()[i] = 255;
    ComponentConvexHull(level, piece, options);
  }
  level.DeletePoints(piece.dropped);
}

void ComponentsConvexHull(ObjectData &level, const ConvexHullOptions &options)
{
  const ComponentList list = FindComponents(level);
  if (list.mixed)
  {
    // A face that joins a component's points to an index outside the points goes with
    // the hull's deleted points, and the components after it would see it gone: here
    // each component is loaded from its named selection and worked on in turn.
    SaveComponents(level, list, nullptr);
    ForEachComponent(level, [&] {
      level.DeleteSelectedFaces();
      ComponentConvexHull(level, options);
    });
  }
  else
  {
    // Only how many components get a slot matters here (their named selections are
    // made below): every component holds a point, so the first ones, one for each slot
    // that is free once the old ones are gone.
    RemoveComponents(level);
    const int count = std::min(list.Count(), FreeNamedSlots(level));
    if (count > 0) HullsInOnePass(level, list, count, options);
  }
  CreateComponents(level, nullptr);
  level.ClearSelection();
}

} // namespace KorvaneLib
