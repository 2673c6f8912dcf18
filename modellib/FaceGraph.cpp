// The face neighbour graph: faces sharing an edge in opposite directions, found by a walk
// around an end of each edge, or in a table where both ends of an edge are crowded
// (BuildFaceAdjacencyPlain keeps the walk alone). The grouped graph names the table's
// run of faces across a crowded edge instead of writing it out for each face.
#include "modellib/FaceGraph.hpp"

#include "modellib/CEdges.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/PointFaces.hpp"
#include "modellib/PointGrid.hpp"

#include <algorithm>
#include <climits>
#include <span>
#include <vector>

namespace KorvaneLib
{

bool SharpEdgeInTable(const void *table, int a, int b)
{
  const CEdges &edges = *static_cast<const CEdges *>(table);
  return edges.IsEdge(b, a) || edges.IsEdge(a, b);
}

bool NoSharpEdge(const void *, int, int)
{
  return false;
}

bool NormalGraphFilter(const ObjFace &face)
{
  FaceFlags kind = face.flags & FaceKindMask;
  return kind != FaceKindMidpointNormals && kind != FaceKindRadialNormals && kind != FaceKindFlat;
}

GroupedFaceAdjacency::GroupedFaceAdjacency() = default;
GroupedFaceAdjacency::~GroupedFaceAdjacency() = default;

void GroupedFaceAdjacency::ForgetTables()
{
  _near.clear();
  _ixWhole.clear();
  _ixOthers.clear();
  _ixEnd.clear();
  _ixFace.clear();
  _ixCycle.clear();
  _ixPoint.clear();
  _ixRun.clear();
}

bool GroupedFaceAdjacency::InGroup(int g, int c) const
{
  const std::span<const int> in = Members(g);
  return std::binary_search(in.begin(), in.end(), c);
}

FaceCycle CycleOf(const ObjFace &face)
{
  FaceCycle best;
  best.n = UsedVertexCount(face);
  for (int r = 0; r < best.n; ++r)
  {
    uint32_t slot[MaxFaceVertices] = {};
    for (int k = 0; k < best.n; ++k) slot[k] = uint32_t(face.vs[(r + k) % best.n].point);
    const uint64_t high = uint64_t(slot[0]) << 32 | slot[1], low = uint64_t(slot[2]) << 32 | slot[3];
    if (r == 0 || high < best.high || (high == best.high && low < best.low)) best.high = high, best.low = low;
  }
  return best;
}

namespace
{

// A member's cycle with the member (its place among the group's), in the order of a
// group's table.
struct CycleEntry
{
  FaceCycle cycle;
  int face = 0;
  bool operator<(const CycleEntry &o) const { return cycle != o.cycle ? cycle < o.cycle : face < o.face; }
};

} // namespace

void GroupedFaceAdjacency::IndexHolding(const ObjectData &level, int g) const
{
  if (_ixWhole.size() != size_t(NGroups()))
  {
    _ixWhole.assign(size_t(NGroups()), -1);
    _ixOthers.assign(size_t(NGroups()), -1);
    _ixEnd.assign(size_t(NGroups()), -1);
  }
  if (_ixWhole[size_t(g)] >= 0) return;
  const std::span<const int> in = Members(g);
  // the members by cycle, each cycle numbered
  std::vector<CycleEntry> cycles(in.size());
  for (size_t k = 0; k < in.size(); ++k) cycles[k] = {CycleOf(level.Face(in[k])), int(k)}; // by place: ascending
  std::sort(cycles.begin(), cycles.end());
  _ixWhole[size_t(g)] = int(_ixFace.size());
  std::vector<int> number; // per member, as in: its cycle's number
  number.resize(in.size());
  int classes = 0;
  for (size_t k = 0; k < cycles.size(); ++k)
  {
    classes += k > 0 && cycles[k].cycle != cycles[k - 1].cycle;
    _ixFace.push_back(in[size_t(cycles[k].face)]);
    _ixCycle.push_back(classes);
    _ixPoint.push_back(-1);
    _ixRun.push_back(0);
    number[size_t(cycles[k].face)] = classes;
  }
  // each point of each member but the two of the edge: (point, cycle, face)
  const int q = groupEdge[2 * g], x = groupEdge[2 * g + 1];
  struct Entry
  {
    int point, cycle, face;
    bool operator<(const Entry &o) const
    {
      return point != o.point ? point < o.point : cycle != o.cycle ? cycle < o.cycle : face < o.face;
    }
  };
  std::vector<Entry> entries;
  for (size_t k = 0; k < in.size(); ++k)
  {
    const ObjFace &face = level.Face(in[k]);
    const int n = UsedVertexCount(face);
    for (int v = 0; v < n; ++v)
    {
      const int p = face.vs[v].point;
      bool first = true;
      for (int u = 0; u < v; ++u) first = first && face.vs[u].point != p;
      if (first && p >= 0 && p < level.NPoints() && p != q && p != x) entries.push_back({p, number[k], in[k]});
    }
  }
  std::sort(entries.begin(), entries.end());
  _ixOthers[size_t(g)] = int(_ixFace.size());
  for (size_t k = 0; k < entries.size(); ++k)
  {
    _ixFace.push_back(entries[k].face);
    _ixCycle.push_back(entries[k].cycle);
    _ixPoint.push_back(entries[k].point);
    _ixRun.push_back(0);
    if (k == 0 || entries[k].point != entries[k - 1].point)
    {
      size_t end = k + 1;
      while (end < entries.size() && entries[end].point == entries[k].point) ++end;
      _ixRun.back() = int(end - k);
    }
  }
  _ixEnd[size_t(g)] = int(_ixFace.size());
}

GroupedFaceAdjacency::Holding GroupedFaceAdjacency::MembersHolding(const ObjectData &level, int g, int p) const
{
  IndexHolding(level, g);
  const int whole = _ixWhole[size_t(g)], others = _ixOthers[size_t(g)], end = _ixEnd[size_t(g)];
  for (int side = 0; side < 2; ++side)
    if (groupEdge[2 * g + side] == p)
      return {{_ixFace.data() + whole, size_t(others - whole)}, {_ixCycle.data() + whole, size_t(others - whole)},
              2 * g + side, p};
  const auto first = std::lower_bound(_ixPoint.begin() + others, _ixPoint.begin() + end, p);
  if (first == _ixPoint.begin() + end || *first != p) return {};
  const size_t at = size_t(first - _ixPoint.begin());
  return {{_ixFace.data() + at, size_t(_ixRun[at])}, {_ixCycle.data() + at, size_t(_ixRun[at])},
          2 * NGroups() + int(at), p};
}

GroupedFaceAdjacency::Holding GroupedFaceAdjacency::HoldingOf(const ObjectData &level, int id) const
{
  if (id < 2 * NGroups()) return MembersHolding(level, id / 2, groupEdge[id]);
  const size_t at = size_t(id - 2 * NGroups());
  return {{_ixFace.data() + at, size_t(_ixRun[at])}, {_ixCycle.data() + at, size_t(_ixRun[at])}, id, _ixPoint[at]};
}

const PointGrid &GroupedFaceAdjacency::NearGrid(int g, double distance,
                                                const std::function<Vector3P(int)> &place) const
{
  if (_near.size() != size_t(NGroups()) || _nearDistance != distance)
  {
    _near.clear();
    _near.resize(size_t(NGroups()));
    _nearDistance = distance;
  }
  std::unique_ptr<PointGrid> &grid = _near[size_t(g)];
  if (!grid)
  {
    const std::span<const int> in = Members(g);
    std::vector<Vector3P> places(in.size());
    for (size_t k = 0; k < in.size(); ++k) places[k] = place(in[k]);
    grid = std::make_unique<PointGrid>(places, distance);
  }
  return *grid;
}

namespace
{

// An edge whose ends both have more faces than this is crowded: the faces across it are
// looked up in a table instead of being found by a walk around one of its ends.
constexpr size_t CrowdedEnd = 24;

// The faces around the end of the edge q -> x (q within the level) that has fewer of
// them (q's when x is outside the level): where the walk looks for the faces across.
std::span<const int> ShorterEnd(const PointFaces &pointFaces, int q, int x)
{
  std::span<const int> around = pointFaces.Of(q);
  if (x >= 0 && x < pointFaces.NPoints() && pointFaces.Of(x).size() < around.size()) around = pointFaces.Of(x);
  return around;
}

// The faces across crowded edges. A face c is the neighbour of a face that runs q -> x
// when x stands just before the first vertex of q in c: so c offers, for each point q
// that it holds, the one edge (q, x) of its first vertex of q. The offers on crowded
// edges are sorted by (q, x, face): the faces across one are a run, in face order, found
// by a binary search; the runs are numbered in that order.
class CrowdedEdges
{
  struct Offer
  {
    int q, x, face;
    bool operator<(const Offer &o) const
    {
      return q != o.q ? q < o.q : x != o.x ? x < o.x : face < o.face;
    }
  };
  std::vector<Offer> _offers;
  std::vector<int> _runStart; // run count + 1 entries, into _offers

public:
  /// The offers on crowded edges of the faces indexed (a crowded edge has a crowded first
  /// end: only the faces of those points are looked at).
  void Build(const ObjectData &level, const PointFaces &pointFaces)
  {
    for (int q = 0; q < pointFaces.NPoints(); ++q)
    {
      if (pointFaces.Of(q).size() <= CrowdedEnd) continue;
      for (const int c : pointFaces.Of(q))
      {
        const ObjFace &face = level.Face(c);
        const int m = UsedVertexCount(face);
        int k = 0;
        while (face.vs[k].point != q) ++k; // the face holds q
        const int x = face.vs[(k + m - 1) % m].point;
        if (ShorterEnd(pointFaces, q, x).size() > CrowdedEnd) _offers.push_back({q, x, c});
      }
    }
    std::sort(_offers.begin(), _offers.end());
    for (size_t i = 0; i < _offers.size(); ++i)
      if (i == 0 || _offers[i].q != _offers[i - 1].q || _offers[i].x != _offers[i - 1].x)
        _runStart.push_back(int(i));
    _runStart.push_back(int(_offers.size()));
  }

  int Runs() const { return int(_runStart.size()) - 1; }
  /// The run of the faces across the crowded edge q -> x, or -1 when no face lies across.
  int RunOf(int q, int x) const
  {
    auto at = std::lower_bound(_offers.begin(), _offers.end(), Offer{q, x, INT_MIN});
    if (at == _offers.end() || at->q != q || at->x != x) return -1;
    const int i = int(at - _offers.begin());
    return int(std::upper_bound(_runStart.begin(), _runStart.end(), i) - _runStart.begin()) - 1;
  }
  /// The faces across, ascending, of run r: Face(k) for k in [RunBegin(r), RunEnd(r)).
  int RunBegin(int r) const { return _runStart[size_t(r)]; }
  int RunEnd(int r) const { return _runStart[size_t(r) + 1]; }
  int Face(int k) const { return _offers[size_t(k)].face; }
  int Q(int r) const { return _offers[size_t(_runStart[size_t(r)])].q; }
  int X(int r) const { return _offers[size_t(_runStart[size_t(r)])].x; }
};

enum class Form
{
  Walk,    // the walk around the shorter end alone
  Table,   // crowded edges through the table, written out
  Grouped, // crowded edges as groups
};

// The graph's items: with Form::Grouped, a crowded edge gives the item of its run (when a
// face other than j lies across and the edge is not sharp); else every item is a face.
// The runs, when grouped, are the groups.
void BuildGraph(const ObjectData &level, AutoArray<int> &start, AutoArray<int> &items, SharpEdgeTest sharp,
                const void *context, FaceFilter filter, Form form, CrowdedEdges &crowded)
{
  PointFaces pointFaces;
  pointFaces.Build(level, filter);
  if (form != Form::Walk) crowded.Build(level, pointFaces);
  const int np = level.NPoints(), nf = level.NFaces();
  start.Resize(nf + 1);
  items.Clear();
  // The face a neighbour was last listed for: a face is listed once per face without a
  // walk over the list so far (faces around one edge are each other's neighbours).
  AutoArray<int> listedFor;
  listedFor.Resize(nf);
  for (int &l : listedFor) l = -1;
  for (int j = 0; j < nf; ++j)
  {
    start[j] = items.Size();
    const ObjFace &face = level.Face(j);
    const int n = UsedVertexCount(face);
    for (int i = 0; i < n; ++i)
    {
      const int q = face.vs[i].point, x = face.vs[(i + 1) % n].point;
      if (q < 0 || q >= np) continue;
      // The edge's sharpness is asked once, and only when a face other than j lies across.
      bool asked = false, isSharp = false;
      auto list = [&](int c) {
        if (!asked)
        {
          asked = true;
          isSharp = sharp(context, q, x);
        }
        if (isSharp) return false;
        if (listedFor[c] != j)
        {
          listedFor[c] = j;
          items.Add(c);
        }
        return true;
      };
      // A neighbour is among the faces of both ends: the shorter list of the two is
      // walked (both are in face order), so the centre of a fan costs no more than its
      // rim; when both are long, the table holds the faces across.
      std::span<const int> around = ShorterEnd(pointFaces, q, x);
      if (form != Form::Walk && around.size() > CrowdedEnd)
      {
        const int run = crowded.RunOf(q, x);
        if (run < 0) continue;
        const int first = crowded.RunBegin(run), end = crowded.RunEnd(run);
        if (form == Form::Grouped)
        {
          if ((end - first > 1 || crowded.Face(first) != j) && !sharp(context, q, x)) items.Add(-1 - run);
          continue;
        }
        for (int k = first; k < end; ++k)
          if (crowded.Face(k) != j && !list(crowded.Face(k))) break;
        continue;
      }
      for (const int c : around)
      {
        if (c == j) continue;
        const ObjFace &other = level.Face(c);
        int m = UsedVertexCount(other), k = 0;
        while (k < m && other.vs[k].point != q) ++k;
        if (k == m || other.vs[(k + m - 1) % m].point != x) continue;
        if (!list(c)) break;
      }
    }
  }
  start[nf] = items.Size();
}

} // namespace

void BuildFaceAdjacency(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp, const void *context,
                        FaceFilter filter)
{
  CrowdedEdges crowded;
  BuildGraph(level, graph.start, graph.list, sharp, context, filter, Form::Table, crowded);
}

void BuildFaceAdjacencyPlain(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp,
                             const void *context, FaceFilter filter)
{
  CrowdedEdges crowded;
  BuildGraph(level, graph.start, graph.list, sharp, context, filter, Form::Walk, crowded);
}

void BuildGroupedFaceAdjacency(const ObjectData &level, GroupedFaceAdjacency &graph, SharpEdgeTest sharp,
                               const void *context, FaceFilter filter, bool groups)
{
  graph.ForgetTables();
  CrowdedEdges crowded;
  BuildGraph(level, graph.start, graph.items, sharp, context, filter, groups ? Form::Grouped : Form::Table, crowded);
  const int nf = level.NFaces(), runs = groups ? crowded.Runs() : 0;
  graph.groupStart.Resize(runs + 1);
  graph.groupEdge.Resize(2 * runs);
  graph.members.Resize(runs > 0 ? crowded.RunEnd(runs - 1) : 0);
  graph.memberStart.Resize(nf + 1);
  for (int &s : graph.memberStart) s = 0;
  graph.groupStart[0] = 0;
  for (int r = 0; r < runs; ++r)
  {
    graph.groupStart[r + 1] = crowded.RunEnd(r);
    graph.groupEdge[2 * r] = crowded.Q(r);
    graph.groupEdge[2 * r + 1] = crowded.X(r);
    for (int k = crowded.RunBegin(r); k < crowded.RunEnd(r); ++k)
    {
      graph.members[k] = crowded.Face(k);
      ++graph.memberStart[crowded.Face(k) + 1];
    }
  }
  // Each face's groups, counted and then placed in run order (so ascending).
  for (int f = 0; f < nf; ++f) graph.memberStart[f + 1] += graph.memberStart[f];
  graph.memberOf.Resize(graph.memberStart[nf]);
  AutoArray<int> at;
  at.Resize(nf);
  for (int f = 0; f < nf; ++f) at[f] = graph.memberStart[f];
  for (int r = 0; r < runs; ++r)
    for (int k = crowded.RunBegin(r); k < crowded.RunEnd(r); ++k) graph.memberOf[at[crowded.Face(k)]++] = r;
}

void ExpandGroups(const GroupedFaceAdjacency &grouped, FaceAdjacency &graph)
{
  const int nf = grouped.NFaces();
  graph.start.Resize(nf + 1);
  graph.list.Clear();
  AutoArray<int> listedFor;
  listedFor.Resize(nf);
  for (int &l : listedFor) l = -1;
  for (int f = 0; f < nf; ++f)
  {
    graph.start[f] = graph.list.Size();
    grouped.ForEachNeighbour(f, listedFor, [&](int c) { graph.list.Add(c); });
  }
  graph.start[nf] = graph.list.Size();
}

void ObjectData::BuildFaceGraph(CEdges &graph, const CEdges &sharp, bool (*filter)(const ObjFace &)) const
{
  FaceAdjacency adjacency;
  BuildFaceAdjacency(*this, adjacency, SharpEdgeInTable, &sharp, filter);
  graph.SetVertices(NFaces());
  graph.Clear();
  for (int f = 0; f < NFaces(); ++f)
    for (int e = adjacency.Begin(f); e < adjacency.End(f); ++e) graph.SetEdge(f, adjacency.list[e]);
}

void ObjectData::BuildSharpEdgeTable(CEdges &table) const
{
  table.SetVertices(NPoints());
  table.Clear();
  for (const SharpEdge &e : _sharpEdges) table.SetEdge(e.first, e.second);
}

} // namespace KorvaneLib
