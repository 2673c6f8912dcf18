// The pruned route of the planar split: the faces of each edge through the faces of its
// points, and the rules that refuse a region without growing it whole.
#include "modeltools/SplitPlanarComponentsPruning.hpp"

#include "modellib/PointGrid.hpp"
#include "modellib/tools/GeometryHelpers.hpp"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

namespace KorvaneLib
{

namespace
{

/// How many corners of the face run the edge a-b (either direction).
int Corners(const ObjFace &face, int a, int b)
{
  const int n = UsedVertices(face);
  const uint64_t key = UndirectedEdgeKey(a, b);
  int count = 0;
  for (int k = 0; k < n; ++k) count += UndirectedEdgeKey(face.vs[(k + n - 1) % n].point, face.vs[k].point) == key;
  return count;
}

/// Calls edge(a, b, once) for each corner of face f: the edge from the point before it,
/// and whether the face runs that edge only there.
template <class Edge>
void ForEachCorner(const ObjFace &face, Edge edge)
{
  const int n = UsedVertices(face);
  uint64_t keys[MaxFaceVertices];
  for (int k = 0; k < n; ++k) keys[k] = UndirectedEdgeKey(face.vs[(k + n - 1) % n].point, face.vs[k].point);
  for (int k = 0; k < n; ++k)
    edge(face.vs[(k + n - 1) % n].point, face.vs[k].point, std::count(keys, keys + n, keys[k]) == 1);
}

/// Whether face f is among the neighbours of face c.
bool Lists(const GroupedFaceAdjacency &graph, int c, int f)
{
  if (c == f) return false;
  const int *items = graph.items.Data();
  for (int e = graph.Begin(c); e < graph.End(c); ++e)
    if (items[e] == f) return true;
  if (graph.NGroups() == 0) return false;
  for (int e = graph.Begin(c); e < graph.End(c); ++e)
    if (GroupedFaceAdjacency::IsGroup(items[e]) && graph.InGroup(GroupedFaceAdjacency::GroupOf(items[e]), f))
      return true;
  return false;
}

/// Whether the face offers the edge (q, x): x stands just before its first vertex of q
/// (the faces across x -> q are those that offer it).
bool Offers(const ObjFace &face, int q, int x)
{
  const int n = UsedVertices(face);
  for (int k = 0; k < n; ++k)
    if (face.vs[k].point == q) return face.vs[(k + n - 1) % n].point == x;
  return false;
}

/// Whether every face is listed among the neighbours of each of its neighbours (faces
/// that repeat a point can make the graph one-sided). Every face of a group runs the
/// reverse of its edge x -> q at its first q, where a face that offers (x, q) lies
/// across: so a face that does is listed by all the faces of a group it names. Other
/// faces are asked one by one, up to a number of questions that grows with the level;
/// past it the graph is taken to be one-sided, which only costs the rules that need it.
bool Symmetric(const ObjectData &level, const GroupedFaceAdjacency &graph)
{
  const int nf = graph.NFaces();
  int64_t questions = 64 * int64_t(nf) + 4096;
  for (int f = 0; f < nf; ++f)
    for (int e = graph.Begin(f); e < graph.End(f); ++e)
    {
      const int item = graph.items[e];
      if (!GroupedFaceAdjacency::IsGroup(item))
      {
        bool back = false;
        for (int x = graph.Begin(item); x < graph.End(item) && !back; ++x) back = graph.items[x] == f;
        if (!back && !Lists(graph, item, f)) return false;
        continue;
      }
      const int g = GroupedFaceAdjacency::GroupOf(item);
      if (Offers(level.Face(f), graph.groupEdge[2 * g + 1], graph.groupEdge[2 * g])) continue;
      for (const int c : graph.Members(g))
        if (c != f && (--questions < 0 || !Lists(graph, c, f))) return false;
    }
  return true;
}

/// A breadth-first walk from the faces queued, over the faces among (all when null):
/// each neighbour g of a face f that reach(f, g) takes is queued. A group is gone round
/// once while gone keeps its marks (the caller starts them): reach must take every face
/// it is asked about that it will ever take.
template <bool Groups, class Reach>
void WalkOver(const GroupedFaceAdjacency &graph, std::vector<int> &queue, const GroupsAmong *among, RegionMarks &gone,
              Reach reach)
{
  const int *items = graph.items.Data();
  for (size_t head = 0; head < queue.size(); ++head)
  {
    const int f = queue[head];
    for (int e = graph.Begin(f); e < graph.End(f); ++e)
    {
      const int item = items[e];
      if (!Groups || !GroupedFaceAdjacency::IsGroup(item))
      {
        if (reach(f, item)) queue.push_back(item);
        continue;
      }
      const int g = GroupedFaceAdjacency::GroupOf(item);
      if (gone.Marked(g)) continue;
      gone.Mark(g);
      auto take = [&](int c) {
        if (c != f && reach(f, c)) queue.push_back(c);
      };
      if (among) among->ForEachIn(g, take);
      else
        for (const int c : graph.Members(g)) take(c);
    }
  }
}
template <class Reach>
void Walk(const GroupedFaceAdjacency &graph, std::vector<int> &queue, const GroupsAmong *among, RegionMarks &gone,
          Reach reach)
{
  if (graph.NGroups() > 0) WalkOver<true>(graph, queue, among, gone, reach);
  else WalkOver<false>(graph, queue, among, gone, reach);
}

} // namespace

void NormalBox::Add(const Vector3P &n)
{
  const float c[3] = {n.X(), n.Y(), n.Z()};
  for (int k = 0; k < 3; ++k)
  {
    _finite = _finite && std::isfinite(c[k]);
    _low[k] = std::min(_low[k], c[k]);
    _high[k] = std::max(_high[k], c[k]);
  }
}

void NormalBox::Add(const NormalBox &box)
{
  _finite = _finite && box._finite;
  for (int k = 0; k < 3; ++k)
  {
    _low[k] = std::min(_low[k], box._low[k]);
    _high[k] = std::max(_high[k], box._high[k]);
  }
}

bool NormalBox::Within(float tolerance2) const
{
  double diagonal = 0;
  for (int k = 0; k < 3; ++k) diagonal += (double(_high[k]) - _low[k]) * (double(_high[k]) - _low[k]);
  return _finite && diagonal <= 0.5 * double(tolerance2);
}

bool NormalBox::Reaches(const Vector3P &reference, float tolerance2) const
{
  // a margin far above the rounding of the single-precision test
  const double far = PointGrid::DistanceMargin * std::sqrt(double(tolerance2));
  const float r[3] = {reference.X(), reference.Y(), reference.Z()};
  if (!_finite || !std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2])) return false;
  for (int k = 0; k < 3; ++k)
    if (double(_high[k]) - r[k] >= far || double(r[k]) - _low[k] >= far) return true;
  return false;
}

void EdgeFaces::Find(int a, int b, std::vector<int> &faces, size_t limit) const
{
  faces.clear();
  const int np = _points.NPoints();
  const bool aIn = a >= 0 && a < np, bIn = b >= 0 && b < np;
  auto take = [&](int f) {
    if (faces.size() < limit && Corners(_level.Face(f), a, b) > 0) faces.push_back(f);
  };
  if (!aIn && !bIn)
  {
    for (int f = 0; f < _level.NFaces(); ++f) take(f);
    return;
  }
  std::span<const int> around = aIn ? _points.Of(a) : _points.Of(b);
  if (aIn && bIn && _points.Of(b).size() < around.size()) around = _points.Of(b);
  for (const int f : around) take(f);
}

bool EdgeFaces::Allowed(ObjectData &level, int a, int b, PolygonRegionFinder &finder) const
{
  Find(a, b, _found, 3);
  return Allowed(level, _found, finder);
}

bool EdgeFaces::Allowed(ObjectData &level, const std::vector<int> &faces, PolygonRegionFinder &finder)
{
  return EdgeFacesAllowed(int(faces.size()), [&](int k) { return finder.Normal(level, faces[size_t(k)]); });
}

RefusedSeeds::RefusedSeeds(ObjectData &level, const GroupedFaceAdjacency &graph, PolygonRegionFinder &finder,
                           const EdgeFaces &edges)
  : SplitLevel(level, graph, finder, edges)
{
  _usable = Usable();
  if (!_usable) return;
  _bound.assign(size_t(level.NFaces()), Unbounded);
  _depth.assign(size_t(level.NFaces()), Unbounded);
  Build();
}

bool RefusedSeeds::Refused(int seed)
{
  assert(seed > _asked);
  _asked = seed;
  return _usable && _valid && _bound[size_t(seed)] < _distance[size_t(seed)] &&
         _pieceSize[size_t(_pieces.Root(seed))] > RegionMaxFaces;
}

void RefusedSeeds::Grown(int seed, const AutoArray<int> &faces)
{
  if (!_usable) return;
  _grown += faces.Size();
  if (!_valid && _grown >= _level.NFaces()) Build();
  if (faces.Size() < RegionMaxFaces) return;
  // The depths within the region are those in the level: it holds every shorter path.
  _inRegion.Start(_level.NFaces());
  for (const int f : faces)
  {
    _inRegion.Mark(f);
    _depth[size_t(f)] = Unbounded;
  }
  _depth[size_t(seed)] = 0;
  _queue.assign(1, seed);
  _among.Build(_graph, faces);
  _gone.Start(_graph.NGroups());
  Walk(_graph, _queue, &_among, _gone, [&](int f, int g) {
    if (!_inRegion.Marked(g) || _depth[size_t(g)] != Unbounded) return false;
    _depth[size_t(g)] = _depth[size_t(f)] + 1;
    return true;
  });
  int rho = 0;
  for (const int f : faces) rho = std::max(rho, _depth[size_t(f)]);
  if (rho >= Unbounded) return;
  // the bound the seed had (from the regions grown before) holds its region
  assert(rho <= _bound[size_t(seed)]);
  for (const int f : faces) _bound[size_t(f)] = std::min(_bound[size_t(f)], rho + _depth[size_t(f)]);
}

void RefusedSeeds::Detached()
{
  _valid = false;
  _grown = 0;
  // no face still to come is closed: none will be, no seed can be refused
  if (_lastClosed <= _asked) _usable = false;
}

bool RefusedSeeds::Usable()
{
  const int nf = _level.NFaces(), np = _level.NPoints();
  for (int f = 0; f < nf; ++f)
  {
    const ObjFace &face = _level.Face(f);
    for (int k = 0; k < UsedVertices(face); ++k)
      if (face.vs[k].point < 0 || face.vs[k].point >= np) return false;
  }
  if (!Symmetric(_level, _graph)) return false;
  // every normal in a box whose diagonal is well within the tolerance of the split
  NormalBox box;
  for (int f = 0; f < nf; ++f) box.Add(_finder.Normal(_level, f));
  return nf > 0 && box.Within(RegionSquareTolerance(SplitRegionFlags));
}

void RefusedSeeds::Build()
{
  MeasureDistances();
  JoinPieces();
  _valid = true;
}

void RefusedSeeds::MeasureDistances()
{
  const int nf = _level.NFaces();
#ifndef NDEBUG
  const std::vector<int> before = _distance; // a face closed now was closed before
#endif
  _distance.assign(size_t(nf), Unbounded);
  _queue.clear();
  _lastClosed = -1;
  for (int f = 0; f < nf; ++f)
  {
    bool closed = true;
    ForEachCorner(_level.Face(f), [&](int a, int b, bool) {
      if (closed && (a == b || _edges.Allowed(_level, a, b, _finder))) closed = false;
    });
    assert(!closed || before.empty() || before[size_t(f)] > 0);
    if (closed)
    {
      _lastClosed = f;
      continue;
    }
    _distance[size_t(f)] = 0;
    _queue.push_back(f);
  }
  _gone.Start(_graph.NGroups());
  Walk(_graph, _queue, nullptr, _gone, [&](int f, int g) {
    if (_distance[size_t(g)] != Unbounded) return false;
    _distance[size_t(g)] = _distance[size_t(f)] + 1;
    return true;
  });
}

void RefusedSeeds::JoinPieces()
{
  const int nf = _level.NFaces();
  _pieces.Reset(nf);
  std::vector<int> faces;
  for (int f = 0; f < nf; ++f)
    ForEachCorner(_level.Face(f), [&](int a, int b, bool once) {
      if (!once) return;
      _edges.Find(a, b, faces, 3);
      if (faces.size() == 2)
      {
        const int g = faces[0] == f ? faces[1] : faces[0];
        if (Corners(_level.Face(g), a, b) == 1) _pieces.Join(f, g);
      }
    });
  _pieceSize.assign(size_t(nf), 0);
  for (int f = 0; f < nf; ++f) ++_pieceSize[size_t(_pieces.Root(f))];
}

bool RefusedEdges::Refused(int seed)
{
  assert(seed > _asked);
  _asked = seed;
  if (!Bounded(seed) || _groupSize.empty()) return false;
  const int root = _groups.Root(seed);
  return _groupSize[size_t(root)] > RegionMaxFaces ||
         _groupBox[size_t(root)].Reaches(_finder.Normal(_level, seed), _tolerance2);
}

RegionStop *RefusedEdges::Growing(int seed)
{
  if (!Bounded(seed)) return nullptr;
  _seed = seed;
  _reference = _finder.Normal(_level, seed);
  return this;
}

bool RefusedEdges::Stop(int f)
{
  if (size_t(f) + 1 >= _stopAt.size()) return false;
  for (int at = _stopAt[size_t(f)]; at < _stopAt[size_t(f) + 1];)
  {
    const int others = _stopFaces[size_t(at++)];
    bool outside = true;
    for (int k = 0; k < others && outside; ++k)
    {
      const int g = _stopFaces[size_t(at + k)];
      outside = g != _seed && !RegionNormalClose(_finder.Normal(_level, g), _reference, _tolerance2);
    }
    if (outside) return true;
    at += others;
  }
  return false;
}

void RefusedEdges::Grown(int count)
{
  _grown += count;
  if (!_valid && !_retired && _grown >= _level.NFaces()) Build();
}

void RefusedEdges::Detaching(const std::vector<int> &faces)
{
  if (!_keptBounds || !_valid || _retired || _changed) return;
  // A detach changes the faces of an edge only where one of the region's faces runs it:
  // the faces whose edges change are the region's and those across its edges.
  auto read = [&](int f) {
    return (size_t(f) < _read.size() && _read[size_t(f)]) ||
           (size_t(f) < _groupSize.size() && _groupRead[size_t(_groups.Root(f))]);
  };
  for (const int f : faces)
  {
    if (read(f)) _changed = true;
    ForEachCorner(_level.Face(f), [&](int a, int b, bool) {
      if (_changed) return;
      _edges.Find(a, b, _found);
      for (const int g : _found) _changed = _changed || read(g);
    });
    if (_changed) return;
  }
}

void RefusedEdges::Detached()
{
  // no seed still to come was bounded: none will be (the bounds only grow)
  if (_lastBounded <= _asked) _retired = true;
  if (_keptBounds && _valid && !_changed) return;
  _valid = false;
  _changed = false;
  _grown = 0;
}

void RefusedEdges::Build()
{
  _valid = true;
#ifndef NDEBUG
  const std::vector<int> before = _bound; // a seed still to come bounded now was bounded before
#endif
  _bound.clear();
  _groupSize.clear();
  _read.clear();
  _groupRead.clear();
  _lastBounded = -1;
  if (AllAlike()) return; // every face joins every region it meets: no growth stops
  // The walks over the normal cells share their marks: sound where a face that one walk
  // reaches reaches back.
  if (_symmetric < 0) _symmetric = Symmetric(_level, _graph);
  if (!_symmetric) return;
  CountPassingEdges();
  JoinAcrossRefusedEdges();
  BoundByNormalCells();
  for (int f = int(_bound.size()) - 1; f >= 0 && _lastBounded < 0; --f)
    if (_bound[size_t(f)] <= PassingLimit) _lastBounded = f;
  _groupRead.assign(_groupSize.size(), 0);
  for (int f = 0; f < int(_bound.size()); ++f)
    if (_bound[size_t(f)] <= PassingLimit) _groupRead[size_t(_groups.Root(f))] = 1;
#ifndef NDEBUG
  for (size_t f = size_t(_asked + 1); f < _bound.size() && !before.empty(); ++f)
    assert(_bound[f] > PassingLimit || (f < before.size() && before[f] <= PassingLimit));
#endif
}

bool RefusedEdges::AllAlike()
{
  if (_alike < 0)
  {
    NormalBox box;
    for (int f = 0; f < _level.NFaces(); ++f) box.Add(_finder.Normal(_level, f));
    _alike = box.Within(_tolerance2);
  }
  return _alike != 0;
}

void RefusedEdges::CountPassingEdges()
{
  const int nf = _level.NFaces();
  _passing.assign(size_t(nf), 0);
  _boxes.assign(size_t(nf), NormalBox{});
  _stopAt.assign(size_t(nf) + 1, 0);
  _stopFaces.clear();
  _joins.clear();
  // The faces of an edge (either direction), ascending, as EdgeFaces::Find gives them:
  // found around an end of the edge, or, where both ends have many faces, taken once for
  // all the faces that run the edge, so that d faces on one edge cost d.
  std::vector<std::pair<uint64_t, int>> corners;
  _edges.ForEachFaceOfCrowdedPoints(CrowdedAround, [&](int f) {
    ForEachCorner(_level.Face(f), [&](int a, int b, bool) {
      if (_edges.Around(a, b) > CrowdedAround) corners.emplace_back(UndirectedEdgeKey(a, b), f);
    });
  });
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  std::vector<int8_t> allowed(corners.size(), -1); // per edge, at its first entry
  for (int f = 0; f < nf; ++f)
  {
    _boxes[size_t(f)].Add(_finder.Normal(_level, f));
    ForEachCorner(_level.Face(f), [&](int a, int b, bool once) {
      if (corners.empty() || _edges.Around(a, b) <= CrowdedAround)
      {
        _edges.Find(a, b, _found);
        if (a == b || EdgeFaces::Allowed(_level, _found, _finder))
        {
          ++_passing[size_t(f)];
          return;
        }
        if (!once || std::find(_found.begin(), _found.end(), f) == _found.end()) return;
        Stops(f, a, b);
        return;
      }
      const uint64_t key = UndirectedEdgeKey(a, b);
      const auto first = std::lower_bound(corners.begin(), corners.end(), std::make_pair(key, INT_MIN));
      const auto last = std::lower_bound(first, corners.end(), std::make_pair(key, INT_MAX));
      const size_t count = size_t(last - first);
      auto found = [&] {
        _found.clear();
        for (auto at = first; at != last; ++at) _found.push_back(at->second);
      };
      int8_t &pass = allowed[size_t(first - corners.begin())];
      if (pass < 0)
      {
        // two faces at most decide: the list is taken only that far
        _found.clear();
        for (auto at = first; at != last && _found.size() < 3; ++at) _found.push_back(at->second);
        pass = EdgeFaces::Allowed(_level, _found, _finder);
      }
      if (a == b || pass)
      {
        ++_passing[size_t(f)];
        return;
      }
      // an edge of more faces stops no growth: its list would cost the square of them
      if (!once || count > CrowdedAround + 1) return;
      found();
      if (std::binary_search(_found.begin(), _found.end(), f)) Stops(f, a, b);
    });
    assert(_passing[size_t(f)] <= UsedVertices(_level.Face(f)));
    _stopAt[size_t(f) + 1] = int(_stopFaces.size());
  }
}

void RefusedEdges::Stops(int f, int a, int b)
{
  _stopFaces.push_back(int(_found.size()) - 1);
  for (const int g : _found)
    if (g != f)
    {
      _stopFaces.push_back(g);
      _boxes[size_t(f)].Add(_finder.Normal(_level, g));
    }
  // one other face, which runs the edge once too: the two join in a group
  if (_found.size() == 2)
  {
    const int g = _found[0] == f ? _found[1] : _found[0];
    if (Corners(_level.Face(g), a, b) == 1) _joins.emplace_back(f, g);
  }
}

void RefusedEdges::JoinAcrossRefusedEdges()
{
  const int nf = _level.NFaces();
  _groups.Reset(nf);
  for (const auto &[f, g] : _joins) _groups.Join(f, g);
  _groupSize.assign(size_t(nf), 0);
  _groupBox.assign(size_t(nf), NormalBox{});
  for (int f = 0; f < nf; ++f)
  {
    const int root = _groups.Root(f);
    ++_groupSize[size_t(root)];
    _groupBox[size_t(root)].Add(_finder.Normal(_level, f));
  }
}

std::vector<Vector3P> RefusedEdges::GriddedNormals(std::vector<char> &seed)
{
  const int nf = _level.NFaces();
  const float nowhere = std::nanf("");
  std::vector<Vector3P> normals(size_t(nf), Vector3P(nowhere, nowhere, nowhere));
  seed.assign(size_t(nf), 0);
  for (int f = 0; f < nf; ++f)
  {
    const Vector3P n = _finder.Normal(_level, f);
    const float c[3] = {n.X(), n.Y(), n.Z()};
    bool member = true, near = true;
    for (int k = 0; k < 3; ++k)
    {
      member = member && std::fabs(c[k]) <= 1e4f;
      near = near && std::fabs(c[k]) <= 1e3f;
    }
    if (!member) continue;
    normals[size_t(f)] = n;
    seed[size_t(f)] = near;
  }
  return normals;
}

void RefusedEdges::BoundByNormalCells()
{
  const int nf = _level.NFaces();
  std::vector<char> seed;
  const std::vector<Vector3P> normals = GriddedNormals(seed);
  const PointGrid grid(normals, std::sqrt(double(_tolerance2)));
  // the faces reached from each cell's faces within the cells next to it
  _bound.assign(size_t(nf), Unbounded);
  _read.assign(size_t(nf), 0);
  RegionMarks inCell, window, reached;
  std::vector<int> queue, near;
  grid.ForEachCell([&](const std::vector<int> &members) {
    inCell.Start(nf);
    window.Start(nf);
    reached.Start(nf);
    for (const int f : members) inCell.Mark(f);
    near.clear();
    const bool groups = _graph.NGroups() > 0;
    grid.ForNear(normals[size_t(members.front())], [&](int f) {
      window.Mark(f);
      if (groups) near.push_back(f);
    });
    _among.Build(_graph, near);
    _gone.Start(_graph.NGroups());
    for (const int start : members)
    {
      if (reached.Marked(start)) continue;
      reached.Mark(start);
      queue.assign(1, start);
      Walk(_graph, queue, &_among, _gone, [&](int, int g) {
        if (!window.Marked(g) || reached.Marked(g)) return false;
        reached.Mark(g);
        return true;
      });
      long long sum = 0;
      NormalBox box;
      for (const int f : queue)
      {
        sum += _passing[size_t(f)];
        box.Add(_boxes[size_t(f)]);
      }
      // a face of the cell that start reaches reaches no more than start; where all the
      // normals met lie well within the tolerance of each other no growth can stop
      if (box.Within(_tolerance2)) continue;
      for (const int f : queue)
        if (inCell.Marked(f) && seed[size_t(f)]) _bound[size_t(f)] = int(std::min<long long>(sum, Unbounded));
      // the rules of the walk's bounded seeds read its faces
      if (sum <= PassingLimit)
        for (const int f : queue) _read[size_t(f)] = 1;
    }
  });
}

} // namespace KorvaneLib
