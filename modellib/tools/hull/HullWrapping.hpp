#pragma once
// The hull's gift wrapping from its first face (ConvexHull.cpp): the plain wrapping, which
// looks at every open edge at every step (WrapFrom), and the same wrapping with its
// choices kept up to date (WrapByQueue). Both open and close edges by one rule
// (ClosedEdges) and count the edges they find opened again. Used by ConvexHull.cpp alone.

#include "Es/Containers/NumberHash.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/RegionGrowth.hpp"

#include "support/base/AppFrame.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace KorvaneLib
{
namespace HullWrapping
{

using Edge = SharpEdge; // a directed pair of points
using Triangle = std::array<int, 3>;
// The ratio a best triangle must beat: a triangle without area never wins.
constexpr double NoRatio = 1e50;

// Where the edge stands in the list, -1 when it is not there.
inline int FindPair(const AutoArray<Edge> &list, const Edge &e)
{
  for (int i = 0; i < list.Size(); ++i)
    if (list[i] == e) return i;
  return -1;
}

// The triangle's perimeter over its area: of the candidates, the wrapping takes the
// smallest.
inline float Ratio(const ObjectData &level, int a, int b, int c)
{
  Vector3P pa = PointPos(level, a), pb = PointPos(level, b), pc = PointPos(level, c);
  return TrianglePerimeter(pa, pb, pc) / TriangleArea(pa, pb, pc);
}

// The closed edges of a wrapping, in both directions, and the rule by which both
// wrappings close and open edges when a triangle is added.
class ClosedEdges
{
  std::unordered_set<uint64_t, NumberHasher> _closed;

public:
  bool IsClosed(int u, int v) const { return _closed.count(DirectedEdgeKey(u, v)) != 0; }

protected:
  /// After a triangle is added: each of its edges (u, v) closes the first open edge it
  /// reverses (closeReverse(u, v) takes (v, u) off the open edges, false when it is not
  /// open), or is opened itself (open(u, v)) unless its reverse was closed already.
  template <class CloseReverse, class Open>
  void CloseOrOpen(const Triangle &tri, CloseReverse &&closeReverse, Open &&open)
  {
    for (int e = 0; e < 3; ++e)
    {
      const int u = tri[e], v = tri[(e + 1) % 3];
      if (closeReverse(u, v))
      {
        _closed.insert(DirectedEdgeKey(u, v));
        _closed.insert(DirectedEdgeKey(v, u));
      }
      else if (!IsClosed(v, u))
        open(u, v);
    }
  }
};

// The edges of the plain wrapping. The open list keeps its order (it decides the order
// of the candidates), and a count of each edge in it answers whether an edge is open;
// the closed edges are only looked up.
class WrapEdges : public ClosedEdges
{
  AutoArray<Edge> _open;
  std::unordered_map<uint64_t, int, NumberHasher> _openCount;

  void AddOpen(int u, int v)
  {
    _open.Add(Edge{u, v});
    ++_openCount[DirectedEdgeKey(u, v)];
  }

public:
  explicit WrapEdges(const Triangle &first)
  {
    for (int e = 0; e < 3; ++e) AddOpen(first[e], first[(e + 1) % 3]);
  }
  const AutoArray<Edge> &Open() const { return _open; }
  bool IsOpen(int u, int v) const
  {
    auto found = _openCount.find(DirectedEdgeKey(u, v));
    return found != _openCount.end() && found->second > 0;
  }
  /// After a triangle is added (ClosedEdges::CloseOrOpen).
  void Added(const Triangle &tri)
  {
    CloseOrOpen(
      tri,
      [&](int u, int v) {
        const int at = FindPair(_open, Edge{v, u});
        if (at < 0) return false;
        _open.Delete(at);
        --_openCount[DirectedEdgeKey(v, u)];
        return true;
      },
      [&](int u, int v) { AddOpen(u, v); });
  }
};

// The wrapping from its first face, for at most maxFaces faces in all. facesAcross(a, b)
// gives the points k, in the order of the points, for which (b, a, k) is a hull face.
// Each time it meets an open edge whose reverse is closed, reopened counts one: the
// caller logs "Some closed edge is opened." that many times if it keeps the faces.
template <class FacesAcross>
void WrapFrom(ObjectData &level, const Triangle &first, long long maxFaces, FacesAcross &&facesAcross,
              long long &reopened)
{
  AddSelectedTriangle(level, first[0], first[1], first[2]);
  WrapEdges edges(first);
  for (long long faces = 1; edges.Open().Size() > 0 && faces < maxFaces; ++faces)
  {
    int bestScore = 0;
    double ratioOfBest = NoRatio;
    Triangle tri = {-1, -1, -1};
    for (const Edge &pair : edges.Open())
    {
      int a = pair.first, b = pair.second;
      if (edges.IsClosed(b, a))
      {
        ++reopened;
        continue;
      }
      for (int k : facesAcross(a, b))
      {
        if (edges.IsClosed(a, k) || edges.IsClosed(k, b)) continue;
        int score = edges.IsOpen(a, b) + edges.IsOpen(k, a) + edges.IsOpen(b, k);
        float ratio = Ratio(level, b, a, k);
        if (score > bestScore || (score == bestScore && ratio < ratioOfBest))
        {
          bestScore = score;
          ratioOfBest = ratio;
          tri = {b, a, k};
        }
      }
    }
    if (tri[0] < 0) break;
    AddSelectedTriangle(level, tri[0], tri[1], tri[2]);
    edges.Added(tri);
  }
}

// WrapFrom with its choices kept up to date instead of made again over every open edge
// at every step: the same faces in the same order, and the same messages. Each open
// edge keeps its best candidate by the wrapping's rules (the highest score, then the
// smallest ratio, the first of equals), and the edges are kept in order of those. Whether
// an edge, or its reverse, is open or closed changes the candidates only of the open
// edges that share a point with it, so after each face only the open edges at its three
// corners are looked at again.
//
// The wrapping takes the first candidate of the highest score it meets and then any of
// that score with a strictly smaller ratio. So when that first one's ratio is not a
// number nothing replaces it; else the first of the smallest ratio (not counting those
// that are not numbers) wins. Each edge keeps both: its first candidate of its highest
// score, and the first of the smallest ratio among those.
template <class FacesAcross>
class WrapQueue : public ClosedEdges
{
  struct Open
  {
    int a, b;
    bool alive = true, bad = false;
    int score = 0;        // the highest score of a candidate, 0 for none
    int firstK = -1;      // the first candidate of that score
    float firstRatio = 0; // and its ratio
    int bestK = -1;       // the first of the smallest ratio that is a number, -1 for none
    float bestRatio = 0;
  };
  const ObjectData &_level;
  FacesAcross &_facesAcross;
  std::vector<Open> _opens;                                // by the order they were opened
  std::unordered_map<uint64_t, std::vector<int>, NumberHasher> _openOf; // a directed edge's living opens, first first
  std::unordered_map<uint64_t, size_t, NumberHasher> _openFrom;       // where the living ones start in it
  std::vector<std::vector<int>> _atPoint;                 // the opens at each point
  std::set<std::pair<int, int>> _byFirst;                 // (-score, order)
  std::set<std::tuple<int, float, int>> _byRatio;         // (-score, ratio, order)
  long long _living = 0, _bad = 0;
  RegionMarks _looked; // the open edges a face has looked at again

  size_t LivingFrom(uint64_t key) const
  {
    auto from = _openFrom.find(key);
    return from == _openFrom.end() ? 0 : from->second;
  }
  bool IsOpen(int u, int v) const
  {
    auto found = _openOf.find(DirectedEdgeKey(u, v));
    return found != _openOf.end() && found->second.size() > LivingFrom(found->first);
  }
  void Unlist(Open &o, int order)
  {
    if (o.score == 0) return;
    _byFirst.erase({-o.score, order});
    if (o.bestK >= 0) _byRatio.erase({-o.score, o.bestRatio, order});
    o.score = 0;
  }
  // The candidates of a living open edge made again.
  void Evaluate(int order)
  {
    Open &o = _opens[size_t(order)];
    if (!o.alive || o.bad) return;
    Unlist(o, order);
    if (IsClosed(o.b, o.a))
    {
      o.bad = true;
      ++_bad;
      return;
    }
    o.bestK = -1;
    for (int k : _facesAcross(o.a, o.b))
    {
      if (IsClosed(o.a, k) || IsClosed(k, o.b)) continue;
      const int score = 1 + IsOpen(k, o.a) + IsOpen(o.b, k);
      const float ratio = Ratio(_level, o.b, o.a, k);
      if (score > o.score)
      {
        o.score = score, o.firstK = k, o.firstRatio = ratio, o.bestK = -1;
        if (!std::isnan(ratio)) o.bestK = k, o.bestRatio = ratio;
      }
      else if (score == o.score && !std::isnan(ratio) && (o.bestK < 0 || ratio < o.bestRatio))
        o.bestK = k, o.bestRatio = ratio;
    }
    if (o.score == 0) return;
    _byFirst.insert({-o.score, order});
    if (o.bestK >= 0) _byRatio.insert({-o.score, o.bestRatio, order});
  }
  void AddOpen(int u, int v)
  {
    const int order = int(_opens.size());
    _opens.push_back(Open{u, v});
    _openOf[DirectedEdgeKey(u, v)].push_back(order);
    _atPoint[size_t(u)].push_back(order);
    _atPoint[size_t(v)].push_back(order);
    ++_living;
  }
  // Takes the first living open edge (v, u) off; false when there is none.
  bool CloseReverse(int u, int v)
  {
    auto found = _openOf.find(DirectedEdgeKey(v, u));
    if (found == _openOf.end() || found->second.size() <= LivingFrom(found->first)) return false;
    const int order = found->second[_openFrom[found->first]++];
    Open &o = _opens[size_t(order)];
    Unlist(o, order);
    if (o.bad) --_bad;
    o.alive = false;
    --_living;
    return true;
  }
  // The open edges at the corners, new ones too, looked at again once each.
  void LookAgainAt(const Triangle &tri)
  {
    _looked.Start(int(_opens.size()));
    for (int corner : tri)
    {
      std::vector<int> &list = _atPoint[size_t(corner)];
      for (size_t at = 0; at < list.size();)
      {
        const int order = list[at];
        if (!_opens[size_t(order)].alive)
        {
          list[at] = list.back();
          list.pop_back();
          continue;
        }
        ++at;
        if (_looked.Marked(order)) continue;
        _looked.Mark(order);
        Evaluate(order);
      }
    }
  }

public:
  /// The open edges of the first face (added to the level already).
  WrapQueue(const ObjectData &level, const Triangle &first, FacesAcross &facesAcross)
    : _level(level), _facesAcross(facesAcross), _atPoint(size_t(level.NPoints()))
  {
    for (int e = 0; e < 3; ++e) AddOpen(first[e], first[(e + 1) % 3]);
    for (int order = 0; order < 3; ++order) Evaluate(order);
  }
  /// The open edges left; those found closed in the other direction ("bad").
  long long Living() const { return _living; }
  long long Bad() const { return _bad; }
  /// The face the wrapping adds next; false when no open edge has a candidate.
  bool Next(Triangle &tri) const
  {
    if (_byFirst.empty()) return false;
    const Open &lead = _opens[size_t(_byFirst.begin()->second)];
    int k = lead.firstK;
    const Open *from = &lead;
    if (!std::isnan(lead.firstRatio))
    {
      from = &_opens[size_t(std::get<2>(*_byRatio.begin()))];
      k = from->bestK;
    }
    tri = {from->b, from->a, k};
    return true;
  }
  /// After the face is added (ClosedEdges::CloseOrOpen), the choices at its corners made
  /// again.
  void Added(const Triangle &tri)
  {
    CloseOrOpen(
      tri, [&](int u, int v) { return CloseReverse(u, v); }, [&](int u, int v) { AddOpen(u, v); });
    LookAgainAt(tri);
  }
};

// WrapFrom by a WrapQueue. Where only a bound of maxFaces is known when it starts, exact()
// is asked for the true one (not less) once the faces reach the bound.
template <class FacesAcross, class Exact>
void WrapByQueue(ObjectData &level, const Triangle &first, long long maxFaces, FacesAcross &&facesAcross, Exact &&exact,
                 long long &reopened)
{
  AddSelectedTriangle(level, first[0], first[1], first[2]);
  WrapQueue<std::remove_reference_t<FacesAcross>> queue(level, first, facesAcross);
  for (long long faces = 1; queue.Living() > 0; ++faces)
  {
    if (faces >= maxFaces)
    {
      const long long bound = exact();
      if (faces >= bound) break;
      maxFaces = bound;
    }
    reopened += queue.Bad();
    Triangle tri;
    if (!queue.Next(tri)) break;
    AddSelectedTriangle(level, tri[0], tri[1], tri[2]);
    queue.Added(tri);
  }
}

} // namespace HullWrapping
} // namespace KorvaneLib
