// Open edges: an edge is balanced when as many faces run it one way as the other. The
// counts come from one sorted list of the directed edges of all faces, so a check costs
// n log n instead of comparing every edge with every face.
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/OpenEdgeQueue.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/Topology.hpp"
#include "support/base/AppFrame.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

using Edge = SharpEdge; // a directed pair of points

// Every directed edge a -> b of every face in order, with its balance (the faces that
// run b -> a less those that run a -> b) and the faces that run it either way.
template <class F>
void ForEachFaceEdge(const ObjectData &level, const FaceEdgeCounts &counts, F visit)
{
  for (const ObjFace &face : level.Faces())
  {
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k)
    {
      int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
      const int ab = counts.Count(a, b), ba = counts.Count(b, a);
      visit(a, b, ba - ab, ab + ba);
    }
  }
}

// The first position of the pair in the list, or -1.
int FindPair(const AutoArray<Edge> &list, const Edge &e)
{
  for (int i = 0; i < list.Size(); ++i)
    if (list[i] == e) return i;
  return -1;
}

// The corner of least area over every pair of the list in order, the first of equal
// ones (a first corner without a number for area stays); false when there is none.
bool SmallestByScan(const ObjectData &level, const AutoArray<Edge> &open, ClosingCorner &best)
{
  bool found = false;
  for (int i = 0; i < open.Size(); ++i)
    for (int j = i + 1; j < open.Size(); ++j)
    {
      ClosingCorner corner;
      if (!ClosingCornerOf(level, open[i], open[j], corner)) continue;
      if (!found || corner.area < best.area)
      {
        found = true;
        best = corner;
      }
    }
  return found;
}

// The triangle's edges close those of the list they run along (the first such entry
// goes) and open their reverses at the end. Every added triangle removes at least one
// more entry than it appends, so closing ends.
void Close(AutoArray<Edge> &open, const ClosingCorner &c)
{
  for (Edge e : {Edge{c.p, c.q}, Edge{c.q, c.x}, Edge{c.x, c.p}})
  {
    int at = FindPair(open, e);
    if (at >= 0)
      open.Delete(at);
    else
      open.Add(Edge{e.second, e.first});
  }
}

// The open-edge list of the level: for every directed edge a -> b of every face in
// order, m = Balance(a, b) entries of (a, b) when m > 0, -m of (b, a) when m < 0. The
// points of those edges are selected.
std::vector<OpenEdgeRun> OpenEdgeList(ObjectData &level, const FaceEdgeCounts &counts, int64_t &entries)
{
  std::vector<OpenEdgeRun> list;
  entries = 0;
  Selection &sel = level.GetSelection();
  ForEachFaceEdge(level, counts, [&](int a, int b, int m, int faces) {
    if (m == 0) return;
    sel.SetPointWeightByte(a, 255);
    sel.SetPointWeightByte(b, 255);
    list.push_back(m > 0 ? OpenEdgeRun{a, b, m, faces} : OpenEdgeRun{b, a, -int64_t(m), faces});
    entries += m > 0 ? m : -int64_t(m);
  });
  return list;
}

// What the closing may cost (ModelLimits.hpp): the faces its triangles meet along their
// edges, and the steps of finding them, each within an allowance that grows with the
// level and the triangles.
class ClosingBudget
{
  const int64_t _faces, _meetsSpare;
  int64_t _triangles = 0, _met = 0;

  int64_t Allowance(int64_t perFace, int64_t spare) const { return perFace * (_faces + _triangles) + spare; }

public:
  ClosingBudget(const ObjectData &level, int64_t meetsSpare) : _faces(level.NFaces()), _meetsSpare(meetsSpare) {}

  /// Counts a triangle in that meets so many faces along its edges (the level's, and
  /// twice the closing triangles before it); false when the meetings go past the
  /// allowance.
  bool Add(int64_t met)
  {
    _met += met;
    ++_triangles;
    return _met <= MeetsAllowed();
  }
  int64_t MeetsAllowed() const { return Allowance(ClosingMeetsPerFace, _meetsSpare); }
  int64_t StepsAllowed() const { return Allowance(ClosingStepsPerFace, ClosingStepsSpare); }
};

// Why a closing stopped short, or null.
constexpr const char *TooCrowded = "the closing triangles would meet too many faces along their edges";
constexpr const char *TooManySteps = "its open edges make too many corners to weigh";

// The closing triangles by a scan of every pair of the list for each.
const char *CloseByScan(ObjectData &level, const FaceEdgeCounts &counts, const std::vector<OpenEdgeRun> &list,
                        ClosingBudget &budget, std::vector<ClosingCorner> &added)
{
  AutoArray<Edge> open;
  for (const OpenEdgeRun &run : list)
    for (int64_t i = 0; i < run.count; ++i) open.Add(Edge{run.a, run.b});
  std::map<uint64_t, int64_t> closingOn; // closing triangles on each edge, either way
  ClosingCorner best;
  while (SmallestByScan(level, open, best))
  {
    added.push_back(best);
    int64_t met = 0;
    for (Edge e : {Edge{best.p, best.q}, Edge{best.q, best.x}, Edge{best.x, best.p}})
      met += counts.OnEdge(e.first, e.second) + 2 * closingOn[UndirectedEdgeKey(e.first, e.second)]++;
    if (!budget.Add(met)) return TooCrowded;
    Close(open, best);
  }
  return nullptr;
}

// The same triangles from the groups of equal entries and their queued corners.
const char *CloseByQueue(ObjectData &level, const FaceEdgeCounts &counts, std::vector<OpenEdgeRun> &&list,
                         ClosingBudget &budget, const ClosingOptions &options, std::vector<ClosingCorner> &added)
{
  OpenEdgeQueue open(level, counts);
  if (!open.Start(std::move(list), budget.StepsAllowed(), options.heapedCorners, options.leanCorners))
    return TooManySteps;
  ClosingCorner best;
  while (open.Smallest(best))
  {
    added.push_back(best);
    if (!budget.Add(open.Close(best))) return TooCrowded;
    if (open.Work() > budget.StepsAllowed()) return TooManySteps;
  }
  return nullptr;
}

} // namespace

void CheckClosed(ObjectData &level)
{
  level.ClearSelection();
  Selection &sel = level.GetSelection();
  ForEachFaceEdge(level, FaceEdgeCounts(level), [&](int a, int b, int m, int) {
    if (m == 0) return;
    sel.SetPointWeightByte(a, 255);
    sel.SetPointWeightByte(b, 255);
  });
}

int64_t OpenEdgeEntries(const ObjectData &level)
{
  int64_t entries = 0;
  ForEachFaceEdge(level, FaceEdgeCounts(level), [&](int, int, int m, int) { entries += m < 0 ? -m : m; });
  return entries;
}

void CloseTopology(ObjectData &level, const ClosingOptions &options)
{
  level.ClearSelection();
  const FaceEdgeCounts counts(level);
  int64_t entries;
  std::vector<OpenEdgeRun> list = OpenEdgeList(level, counts, entries);
  ClosingBudget budget(level, options.meetsSpare);
  std::vector<ClosingCorner> added;
  const char *why = options.cornerQueue && entries > options.scanUpTo
                      ? CloseByQueue(level, counts, std::move(list), budget, options, added)
                      : CloseByScan(level, counts, list, budget, added);
  if (why)
  {
    // nothing is added: the level keeps its faces and normals, and the open edges are
    // selected as those that stay open are
    ErrorMessage("closetopo: %s (%zu triangles of a level of %d faces so far); no triangle is added, the points "
                 "of the open edges are selected",
                 why, added.size(), level.NFaces());
    return;
  }
  for (const ClosingCorner &c : added) AddSelectedTriangle(level, c.p, c.q, c.x);
  SquarizeSelection(level);
  level.RecalcNormals();
}

} // namespace KorvaneLib
