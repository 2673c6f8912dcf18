#pragma once
// The pruned route of the planar split: the faces of each edge found through the level's
// faces-of-each-point index, and two rules that refuse a region without growing it whole.
// A rule may only pass over a region that the plain route refuses: the tests hold the two
// routes to the same level byte for byte (SplitPlanarOptions).

#include "modellib/PointFaces.hpp"
#include "modellib/RegionMarks.hpp"
#include "modellib/UnionFind.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modeltools/SplitPlanarComponents.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace KorvaneLib
{

/// A count or distance of faces that no level reaches: "no bound" and "not reached".
constexpr int Unbounded = 1 << 30;

/// Region flags of the split: normals within 0.1 of the seed's, nothing else compared.
constexpr int SplitRegionFlags = 1;

/// Whether an edge whose faces (in ascending order) normal(k) gives the normal of the
/// k-th of is allowed: at most one face, or two that face opposite ways.
template <class Normal>
bool EdgeFacesAllowed(int count, Normal normal)
{
  if (count <= 1) return true;
  if (count > 2) return false;
  return normal(1).DotProduct(normal(0)) <= OppositeNormalLimit;
}

/// The box that holds some normals.
class NormalBox
{
public:
  void Add(const Vector3P &n);
  void Add(const NormalBox &box);
  /// Whether the normals are finite and the box's diagonal is well within the square
  /// root of tolerance2 (so that any two pass each other's normal test).
  bool Within(float tolerance2) const;
  /// Whether the normals are finite and one lies so far from reference (finite) along
  /// an axis that it fails the normal test of tolerance2 against it.
  bool Reaches(const Vector3P &reference, float tolerance2) const;

private:
  bool _finite = true;
  float _low[3] = {1e30f, 1e30f, 1e30f}, _high[3] = {-1e30f, -1e30f, -1e30f};
};

/// The faces that run an edge (either direction), in ascending order, found among the
/// faces of the end point that has fewer; the index is the one DetachFaces keeps up to
/// date, so the answers follow the detaches. Normals are those the region finder keeps.
class EdgeFaces
{
public:
  EdgeFaces(const ObjectData &level, const PointFaces &points) : _level(level), _points(points) {}

  /// The faces of the edge a-b into faces (at most limit of them).
  void Find(int a, int b, std::vector<int> &faces, size_t limit = size_t(-1)) const;
  /// Calls visit(f) for each face of each point that more than limit faces use (a face
  /// once for each such point of it).
  template <class Visit>
  void ForEachFaceOfCrowdedPoints(size_t limit, Visit visit) const
  {
    for (int p = 0; p < _points.NPoints(); ++p)
      if (_points.Of(p).size() > limit)
        for (const int f : _points.Of(p)) visit(f);
  }
  /// The faces that Find looks at for the edge a-b.
  size_t Around(int a, int b) const
  {
    const int np = _points.NPoints();
    const bool aIn = a >= 0 && a < np, bIn = b >= 0 && b < np;
    if (!aIn && !bIn) return size_t(_level.NFaces());
    if (!aIn) return _points.Of(b).size();
    if (!bIn) return _points.Of(a).size();
    return std::min(_points.Of(a).size(), _points.Of(b).size());
  }
  /// Whether the outline check lets the edge a-b pass (OutlineEdgeAllowed).
  bool Allowed(ObjectData &level, int a, int b, PolygonRegionFinder &finder) const;
  /// The same for an edge whose faces are known.
  static bool Allowed(ObjectData &level, const std::vector<int> &faces, PolygonRegionFinder &finder);

private:
  const ObjectData &_level;
  const PointFaces &_points;
  mutable std::vector<int> _found;
};

/// The faces of each group among some faces (those of a region, or of a window of
/// normals), so that a walk over them goes round a group by those alone.
class GroupsAmong
{
public:
  template <class Faces>
  void Build(const GroupedFaceAdjacency &graph, const Faces &faces)
  {
    _pairs.clear();
    if (graph.NGroups() == 0) return;
    for (const int f : faces)
      for (const int g : graph.GroupsOf(f)) _pairs.emplace_back(g, f);
    std::sort(_pairs.begin(), _pairs.end());
    _groups.Start(graph.NGroups());
    if (_at.size() < size_t(graph.NGroups())) _at.resize(size_t(graph.NGroups()));
    for (size_t k = 0; k < _pairs.size(); ++k)
      if (k == 0 || _pairs[k].first != _pairs[k - 1].first)
      {
        _groups.Mark(_pairs[k].first);
        _at[size_t(_pairs[k].first)] = k;
      }
  }
  /// Calls visit(c) for the faces among them in group g, ascending.
  template <class Visit>
  void ForEachIn(int g, Visit visit) const
  {
    if (!_groups.Marked(g)) return;
    for (size_t k = _at[size_t(g)]; k < _pairs.size() && _pairs[k].first == g; ++k) visit(_pairs[k].second);
  }

private:
  std::vector<std::pair<int, int>> _pairs; // (group, face), ascending
  RegionMarks _groups;                     // the groups that hold some of the faces
  std::vector<size_t> _at;                 // per such group: its first pair
};

/// What the rules read: the level, its face graph, the finder's normals, the edge index.
class SplitLevel
{
protected:
  SplitLevel(ObjectData &level, const GroupedFaceAdjacency &graph, PolygonRegionFinder &finder, const EdgeFaces &edges)
    : _level(level), _graph(graph), _finder(finder), _edges(edges)
  {
  }

  ObjectData &_level;
  const GroupedFaceAdjacency &_graph;
  PolygonRegionFinder &_finder;
  const EdgeFaces &_edges;
};

/// Seeds whose region is sure not to be detached, told without growing it. It serves
/// where every face's normal lies within the region tolerance of every other's and the
/// face graph is symmetric: then a region is the first RegionMaxFaces faces of a
/// breadth-first walk from its seed, so it lies within the ball of faces at most rho
/// steps from the seed, where rho is the depth at which the walk has met that many
/// faces. A face that walks d steps to a grown seed has rho at most d + that seed's rho
/// (its ball of that radius holds the seed's); each growth gives such bounds to the
/// faces of its region. A region within the faces whose every edge is a proper one that
/// OutlineEdgeAllowed refuses ("closed" faces), with at least one edge that only one of
/// its faces runs, is refused at its first outline edge: so is the region of a seed
/// whose bound is below its distance to the nearest face not closed, and whose piece
/// (faces joined by edges that exactly two face corners run) is larger than a region
/// (a region that holds every use of its edges holds its piece). Detaching changes
/// edges: the closed faces, distances and pieces are then taken again once as many
/// faces have been grown as the level has. A detach only lets refused edges pass (see
/// RefusedEdges), so a face that is not closed never becomes closed: once no seed still
/// to come is closed, none will be, and they are no longer taken.
class RefusedSeeds : SplitLevel
{
public:
  RefusedSeeds(ObjectData &level, const GroupedFaceAdjacency &graph, PolygonRegionFinder &finder, const EdgeFaces &edges);

  /// Seeds are asked about in ascending order.
  bool Refused(int seed);
  /// A region was grown from seed: its faces (in the order they joined) take bounds.
  void Grown(int seed, const AutoArray<int> &faces);
  /// A region was detached.
  void Detached();

private:
  bool Usable();
  /// The closed faces, each face's distance to the nearest face not closed, the pieces.
  void Build();
  /// Each face's distance to the nearest face with an edge that may pass.
  void MeasureDistances();
  /// The faces joined by edges that exactly two face corners run.
  void JoinPieces();

  bool _usable = false, _valid = false;
  int _grown = 0;
  int _asked = -1;      // the last seed asked about
  int _lastClosed = -1; // the last closed face when the distances were last taken
  RegionMarks _inRegion; // the faces of the last grown region
  GroupsAmong _among;    // the groups' faces among those of the last grown region
  RegionMarks _gone;     // the groups a walk has gone round
  std::vector<int> _bound, _distance, _pieceSize, _depth, _queue;
  UnionFind _pieces;
};

/// Seeds whose region is sure to be refused, told without growing it or once a face
/// has joined it that settles it. Both rest on one count: where the region has at most
/// PassingLimit outline edges that the check lets pass (or may: an edge from a point to
/// itself), a refused edge on its outline is sure to be checked, because every loop of
/// the outline walk takes an edge, so up to the first refused edge it takes it has
/// written at most three entries for each edge that passed (its end, its loop's start and
/// separator) and two for the refused one, and the walk is cut only at
/// RegionOutlineSize entries. A seed's passing edges are bounded by those of the faces
/// its region may hold: the faces reached from it over faces whose normals lie in the
/// cells of normal space next to its own (cells wider than the normal tolerance, so a
/// region never leaves them), counted where the face graph is symmetric (so that the
/// faces one walk reaches make up all that each of them reaches).
/// - Refused: the region surely has a refused outline edge. A region without one holds,
///   with each of its faces, the face across each refused edge that it and one other face
///   run once each (that edge would be on the outline otherwise), and so the whole group
///   of faces joined by such edges. A group of more faces than a region holds, or with a
///   face whose normal fails the seed's test, cannot be in the region.
/// - Stop, during growth: a face has joined with a refused edge that it runs once and
///   across which no other face can join (none is the seed, the others' normals fail),
///   so the edge is sure to be on the outline.
/// Detaching changes edges: the bounds are then taken again once as many faces have been
/// grown as the level has, unless the detach changed no edge of a face that the rules of
/// a bounded seed read: the faces of its walk over the normal cells (its region lies
/// among them) and the groups of bounded seeds (with keptBounds). A detach that changes
/// no face's edges there leaves every bound, stop list and group that those rules read
/// as it was. A detach gives the faces of an edge new points only where
/// they are the region's, so the faces of each edge afterwards are some of those before:
/// an edge that passed still passes, each face's passing edges only grow. The normals
/// and the face graph stay, and with them the faces each walk over the normal cells
/// reaches: a seed's bound only grows. Once no seed still to come is bounded, none will
/// be again, and the bounds are no longer taken (on ground whose faces all lie within
/// the tolerance of each other, say, every seed meets the level's open edges).
class RefusedEdges : public RegionStop, SplitLevel
{
public:
  static constexpr int PassingLimit = (RegionOutlineSize - 2) / 3;
  /// An edge whose ends both have more faces than this has its faces counted once for
  /// all the faces that run it, and a refused edge of more other faces gives no stop list
  /// (the faces of a crowded edge would each list all the others).
  static constexpr size_t CrowdedAround = 32;

  RefusedEdges(ObjectData &level, const GroupedFaceAdjacency &graph, PolygonRegionFinder &finder, const EdgeFaces &edges,
               bool keptBounds = true)
    : SplitLevel(level, graph, finder, edges), _keptBounds(keptBounds)
  {
  }

  /// Whether the region of seed is sure to be refused. Seeds are asked about in
  /// ascending order.
  bool Refused(int seed);
  /// What ends the growth of the region of seed once it is sure to be refused, or null.
  RegionStop *Growing(int seed);
  bool Stop(int f) override;
  /// count faces were grown.
  void Grown(int count);
  /// The faces of a region are about to be detached (their points not yet copied).
  void Detaching(const std::vector<int> &faces);
  /// A region was detached.
  void Detached();

private:
  /// Whether a seed's region may pass the bound of passing edges.
  bool Bounded(int seed) const
  {
    return _valid && size_t(seed) < _bound.size() && _bound[size_t(seed)] <= PassingLimit;
  }
  void Build();
  /// Whether the normals of all faces lie well within the tolerance of each other.
  bool AllAlike();
  /// Each face's passing edges; the other faces of each refused edge it runs once (the
  /// stop lists), the box of its normal and theirs, and the pairs of faces that are the
  /// only ones to run such an edge (each once).
  void CountPassingEdges();
  /// The stop list of face f for its refused edge a-b, whose faces _found holds, and the
  /// join of the two faces that alone run it.
  void Stops(int f, int a, int b);
  /// The groups of faces joined across refused edges that two faces run once each, with
  /// their sizes and the boxes of their normals.
  void JoinAcrossRefusedEdges();
  /// The normals that take part in the cells: those of the faces whose normal is finite
  /// and not far out (others not finite); seed: the faces whose normal is nearer still.
  std::vector<Vector3P> GriddedNormals(std::vector<char> &seed);
  /// Each seed's bound: the passing edges of the faces reached from it within the normal
  /// cells next to its own.
  void BoundByNormalCells();

  const float _tolerance2 = RegionSquareTolerance(SplitRegionFlags);
  const bool _keptBounds;
  bool _valid = false;
  bool _changed = false; // a detach changed edges of faces the bounded seeds' rules read
  bool _retired = false; // no seed still to come is bounded: the bounds are no longer taken
  int _asked = -1;       // the last seed asked about
  int _lastBounded = Unbounded; // the last bounded face when the bounds were last taken
  int _alike = -1;     // whether the normals of all faces lie well within the tolerance of each other
  int _symmetric = -1; // whether the face graph lists each neighbour both ways
  int _grown = 0;
  std::vector<int> _bound;              // passing edges a seed's region may have
  std::vector<int> _passing;            // per face: its passing edges
  std::vector<int> _stopAt, _stopFaces; // per face: (count, the other faces) of each refused edge
  std::vector<NormalBox> _boxes;        // per face: its normal and those of its stop faces
  std::vector<std::pair<int, int>> _joins; // faces to join across refused edges
  UnionFind _groups;                    // faces joined across refused edges
  std::vector<int> _groupSize;          // per group root: its faces
  std::vector<NormalBox> _groupBox;     // per group root: its normals
  std::vector<char> _read;              // per face: in the walk of a bounded seed
  std::vector<char> _groupRead;         // per group root: holds a bounded seed
  std::vector<int> _found;
  GroupsAmong _among; // the groups' faces among those of a window of normals
  RegionMarks _gone;  // the groups a walk has gone round
  int _seed = -1;
  Vector3P _reference;
};

} // namespace KorvaneLib
