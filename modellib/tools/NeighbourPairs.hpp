#pragma once
// The walks over the face graph whose result is a set that each pair of neighbours may
// add to: the sharp edges by angle, by smoothing groups and by stored normals, and the
// concave edges. A face f gives, with a neighbour c, results made of points that both
// hold (an edge of f that c runs reversed, the first two points of f that c uses). The
// members of a group of f (the faces across f's edge q -> x) hold q and x; one that holds
// no other point of f can give only results within q and x. So a group is gone round
// for f as a whole only while such a result is still missing, and then, for each other
// point p of f whose results are still missing, by the members that hold p alone. On a
// hinge of d faces, or d copies of a face run both ways, each face looks at a few
// members instead of d/2, as long as the pairs it looks at give what is missing.

#include "modellib/FaceGraph.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/tools/GeometryHelpers.hpp"

#include "Es/Containers/OpenTable.hpp"

#include <span>

namespace KorvaneLib
{

/// The members of group g that may give face f a result still missing: visit(p, faces)
/// for classes of them (members of one cycle of points, ascending, f left out). First the
/// members as a whole (p = -1) while missing(-1); then, for each point p of f other than
/// the group's edge's two, the members that hold p while missing(p). visit may end its
/// class early; missing is asked again before every class.
template <class Missing, class Visit>
void ForEachUsefulClass(const ObjectData &level, const GroupedFaceAdjacency &graph, int f, int g, Missing missing,
                        Visit visit)
{
  auto classes = [&](int p, const GroupedFaceAdjacency::Holding &members) {
    for (size_t k = 0; k < members.faces.size() && missing(p);)
    {
      size_t end = k + 1;
      while (end < members.faces.size() && members.cycles[end] == members.cycles[k]) ++end;
      // f is one member of its class at most
      size_t first = k, last = end;
      const int *at = members.faces.data();
      for (size_t m = k; m < end; ++m)
        if (at[m] == f)
        {
          if (m == k) first = k + 1;
          else if (m + 1 == end) last = m;
          else
          {
            visit(p, std::span<const int>(at + k, m - k));
            first = m + 1;
          }
          break;
        }
      if (first < last && missing(p)) visit(p, std::span<const int>(at + first, last - first));
      k = end;
    }
  };
  const int q = graph.groupEdge[2 * g], x = graph.groupEdge[2 * g + 1];
  classes(-1, graph.MembersHolding(level, g, q));
  const ObjFace &face = level.Face(f);
  const int n = UsedVertices(face);
  for (int k = 0; k < n; ++k)
  {
    const int p = face.vs[k].point;
    bool first = p != q && p != x;
    for (int e = 0; e < k && first; ++e) first = face.vs[e].point != p;
    if (first && missing(p)) classes(p, graph.MembersHolding(level, g, p));
  }
}

/// Calls pair(c) for each neighbour c of face f that may give it a result still missing:
/// the faces its items name, and of each group its items name the members that
/// ForEachUsefulClass gives, one at a time while missing(q, x, p) (q -> x the group's
/// edge, p as ForEachUsefulClass asks) still holds.
template <class Missing, class Pair>
void ForEachUsefulNeighbour(const ObjectData &level, const GroupedFaceAdjacency &graph, int f, Missing missing,
                            Pair pair)
{
  for (int e = graph.Begin(f); e < graph.End(f); ++e)
  {
    const int item = graph.items[e];
    if (!GroupedFaceAdjacency::IsGroup(item))
    {
      pair(item);
      continue;
    }
    const int g = GroupedFaceAdjacency::GroupOf(item), q = graph.groupEdge[2 * g], x = graph.groupEdge[2 * g + 1];
    auto still = [&](int p) { return missing(q, x, p); };
    ForEachUsefulClass(level, graph, f, g, still, [&](int p, std::span<const int> faces) {
      for (const int c : faces)
        if (still(p)) pair(c);
    });
  }
}

/// A set of edges (or point pairs) by their keys (DirectedEdgeKey, UndirectedEdgeKey).
class EdgeKeys
{
public:
  /// Whether the key was not there before.
  bool Add(uint64_t key)
  {
    bool added;
    NumberSlot &slot = _table.FindOrAdd(key, added);
    if (added) slot = NumberSlot{key, 0};
    return added;
  }
  bool Holds(uint64_t key) const { return _table.Find(key) != nullptr; }

private:
  NumberTable _table;
};

/// Whether some edge of face f (from each vertex's point to the next one's) with both
/// ends in {q, x} (p < 0) or with the end p (p >= 0) is not held by found (by its
/// UndirectedEdgeKey), among the edges that may still be found: never(a) && never(b)
/// holds for an edge whose ends give no pair a result.
template <class Never>
bool EdgeMissing(const ObjFace &face, int q, int x, int p, const EdgeKeys &found, Never never)
{
  const int n = UsedVertices(face);
  for (int k = 0; k < n; ++k)
  {
    const int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
    const bool wanted = p < 0 ? (a == q || a == x) && (b == q || b == x) : a == p || b == p;
    if (wanted && !(never(a) && never(b)) && !found.Holds(UndirectedEdgeKey(a, b))) return true;
  }
  return false;
}
inline bool EdgeMissing(const ObjFace &face, int q, int x, int p, const EdgeKeys &found)
{
  return EdgeMissing(face, q, x, p, found, [](int) { return false; });
}

} // namespace KorvaneLib
