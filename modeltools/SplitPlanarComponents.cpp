// Planar regions split off as components of their own where every outline edge is open
// or shared only with a face that faces the opposite way (the back of a double-sided
// plane).
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modeltools/CentringAndShadow.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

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

/// The faces of each edge (either direction), in ascending order, kept up to date as
/// regions are detached; normals are those the region finder computes.
class EdgeFaces
{
public:
  explicit EdgeFaces(const ObjectData &level)
  {
    for (int f = 0; f < level.NFaces(); ++f) Enter(level, f);
  }

  bool Allowed(ObjectData &level, int a, int b, PolygonRegionFinder &finder) const
  {
    return Allowed(level, Faces(a, b), finder);
  }
  /// Whether an edge of the faces (null: none) is allowed.
  static bool Allowed(ObjectData &level, const std::vector<int> *faces, PolygonRegionFinder &finder)
  {
    return !faces ||
           EdgeFacesAllowed(int(faces->size()), [&](int k) { return finder.Normal(level, (*faces)[size_t(k)]); });
  }
  /// The faces of the edge a-b, or null when no face has it.
  const std::vector<int> *Faces(int a, int b) const
  {
    auto at = _faces.find(UndirectedEdgeKey(a, b));
    return at == _faces.end() ? nullptr : &at->second;
  }

  /// The faces of region are about to change their points.
  void Leave(const ObjectData &level, const std::vector<int> &region)
  {
    for (int f : region) ForEachEdge(level, f, [&](uint64_t key) {
        std::vector<int> &faces = _faces[key];
        faces.erase(std::remove(faces.begin(), faces.end(), f), faces.end());
        if (faces.empty()) _faces.erase(key);
      });
  }
  /// The faces of region have their new points.
  void Enter(const ObjectData &level, const std::vector<int> &region)
  {
    for (int f : region) Enter(level, f);
  }

private:
  /// Calls edge(key) once for each different edge of face f.
  template <class Edge>
  static void ForEachEdge(const ObjectData &level, int f, Edge edge)
  {
    const ObjFace &face = level.Face(f);
    const int n = UsedVertices(face);
    uint64_t seen[MaxFaceVertices];
    int count = 0;
    for (int k = 0; k < n; ++k)
    {
      const uint64_t key = UndirectedEdgeKey(face.vs[(k + n - 1) % n].point, face.vs[k].point);
      if (std::find(seen, seen + count, key) != seen + count) continue;
      seen[count++] = key;
      edge(key);
    }
  }
  void Enter(const ObjectData &level, int f)
  {
    ForEachEdge(level, f, [&](uint64_t key) {
      std::vector<int> &faces = _faces[key];
      faces.insert(std::upper_bound(faces.begin(), faces.end(), f), f);
    });
  }

  std::unordered_map<uint64_t, std::vector<int>> _faces;
};

/// The faces that use each point, in ascending order, kept up to date as regions are
/// detached (the corners DetachFaces looks at).
class PointFaces
{
public:
  explicit PointFaces(const ObjectData &level) : _faces(size_t(level.NPoints()))
  {
    for (int f = 0; f < level.NFaces(); ++f)
      ForEachPoint(level, f, [&](int p) {
        std::vector<int> &faces = _faces[size_t(p)];
        if (faces.empty() || faces.back() != f) faces.push_back(f);
      });
  }

  const std::vector<std::vector<int>> &Lists() const { return _faces; }

  /// The faces of region are about to change their points. Each point's list is swept
  /// once, however many of the region's faces share it (the centre of a fan).
  void Leave(const ObjectData &level, const std::vector<int> &region)
  {
    Pair(level, region);
    if (_inRegion.size() < size_t(level.NFaces())) _inRegion.resize(size_t(level.NFaces()), 0);
    for (int f : region) _inRegion[size_t(f)] = 1;
    for (size_t k = 0; k < _pairs.size(); ++k)
      if (k == 0 || _pairs[k].first != _pairs[k - 1].first)
      {
        std::vector<int> &faces = _faces[size_t(_pairs[k].first)];
        faces.erase(std::remove_if(faces.begin(), faces.end(), [&](int f) { return _inRegion[size_t(f)] != 0; }),
                    faces.end());
      }
    for (int f : region) _inRegion[size_t(f)] = 0;
  }
  /// The faces of region have their new points: merged into each point's list at once.
  void Enter(const ObjectData &level, const std::vector<int> &region)
  {
    _faces.resize(size_t(level.NPoints()));
    Pair(level, region);
    for (size_t k = 0; k < _pairs.size();)
    {
      std::vector<int> &faces = _faces[size_t(_pairs[k].first)];
      const auto old = std::ptrdiff_t(faces.size());
      for (const int p = _pairs[k].first; k < _pairs.size() && _pairs[k].first == p; ++k)
        faces.push_back(_pairs[k].second);
      std::inplace_merge(faces.begin(), faces.begin() + old, faces.end());
      faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    }
  }

private:
  template <class Point>
  static void ForEachPoint(const ObjectData &level, int f, Point point)
  {
    const ObjFace &face = level.Face(f);
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
      if (face.vs[j].point >= 0 && face.vs[j].point < level.NPoints()) point(face.vs[j].point);
  }

  /// The (point, face) pairs of region's faces, sorted, each once.
  void Pair(const ObjectData &level, const std::vector<int> &region)
  {
    _pairs.clear();
    for (int f : region) ForEachPoint(level, f, [&](int p) { _pairs.emplace_back(p, f); });
    std::sort(_pairs.begin(), _pairs.end());
    _pairs.erase(std::unique(_pairs.begin(), _pairs.end()), _pairs.end());
  }

  std::vector<std::vector<int>> _faces;
  std::vector<std::pair<int, int>> _pairs;
  std::vector<char> _inRegion;
};

/// The level's current selection during each detach: the region's faces and outline
/// points, as a selection of the level's size made for the region would be. The first
/// region clears the whole selection; each later one clears only what the one before
/// set (its faces, its points and the copies its detach made).
class RegionSelection
{
public:
  void Use(ObjectData &level, const AutoArray<int> &faces, const int *outline, int length)
  {
    Selection &sel = level.GetSelection();
    if (_first) level.UseSelection(0, Selection(&level));
    else
    {
      for (int f : _faces) sel.SetFaceSelected(f, 0);
      for (int p : _points) sel.SetPointWeightByte(p, 0);
      for (int p = _copiesFrom; p < _copiesTo; ++p) sel.SetPointWeightByte(p, 0);
    }
    _first = false;
    _faces.assign(faces.Data(), faces.Data() + faces.Size());
    _points.clear();
    for (int f : _faces) sel.SetFaceSelected(f);
    for (int k = 0; k < length; ++k)
      if (outline[k] >= 0)
      {
        sel.SetPointWeightByte(outline[k], 255);
        _points.push_back(outline[k]);
      }
    _copiesFrom = _copiesTo = level.NPoints();
  }
  /// The region's detach is done (its copies are the points added since Use).
  void Detached(const ObjectData &level) { _copiesTo = level.NPoints(); }

  const std::vector<int> &Faces() const { return _faces; }
  const std::vector<int> &Points() const { return _points; }

private:
  bool _first = true;
  std::vector<int> _faces, _points;
  int _copiesFrom = 0, _copiesTo = 0;
};

/// The box that holds some normals.
class NormalBox
{
public:
  void Add(const Vector3P &n)
  {
    const float c[3] = {n.X(), n.Y(), n.Z()};
    for (int k = 0; k < 3; ++k)
    {
      _finite = _finite && std::isfinite(c[k]);
      _low[k] = std::min(_low[k], c[k]);
      _high[k] = std::max(_high[k], c[k]);
    }
  }
  void Add(const NormalBox &box)
  {
    _finite = _finite && box._finite;
    for (int k = 0; k < 3; ++k)
    {
      _low[k] = std::min(_low[k], box._low[k]);
      _high[k] = std::max(_high[k], box._high[k]);
    }
  }
  /// Whether the normals are finite and the box's diagonal is well within the square
  /// root of tolerance2 (so that any two pass each other's normal test).
  bool Within(float tolerance2) const
  {
    double diagonal = 0;
    for (int k = 0; k < 3; ++k) diagonal += (double(_high[k]) - _low[k]) * (double(_high[k]) - _low[k]);
    return _finite && diagonal <= 0.5 * double(tolerance2);
  }

private:
  bool _finite = true;
  float _low[3] = {1e30f, 1e30f, 1e30f}, _high[3] = {-1e30f, -1e30f, -1e30f};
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
/// faces have been grown as the level has.
class RefusedSeeds
{
public:
  RefusedSeeds(ObjectData &level, const FaceAdjacency &graph, PolygonRegionFinder &finder, const EdgeFaces &edges)
    : _level(level), _graph(graph), _finder(finder), _edges(edges)
  {
    _usable = Usable();
    if (!_usable) return;
    _bound.assign(size_t(level.NFaces()), Far);
    _depth.assign(size_t(level.NFaces()), Far);
    _mark.assign(size_t(level.NFaces()), 0u);
    Build();
  }

  bool Refused(int seed) const
  {
    return _usable && _valid && _bound[size_t(seed)] < _distance[size_t(seed)] &&
           _pieceSize[size_t(Root(seed))] > RegionMaxFaces;
  }

  /// A region was grown from seed: its faces (in the order they joined) take bounds.
  void Grown(int seed, const AutoArray<int> &faces)
  {
    if (!_usable) return;
    _grown += faces.Size();
    if (!_valid && _grown >= _level.NFaces()) Build();
    if (faces.Size() < RegionMaxFaces) return;
    // The depths within the region are those in the level: it holds every shorter path.
    if (++_stamp == 0)
    {
      std::fill(_mark.begin(), _mark.end(), 0u);
      _stamp = 1;
    }
    for (const int f : faces)
    {
      _mark[size_t(f)] = _stamp;
      _depth[size_t(f)] = Far;
    }
    _depth[size_t(seed)] = 0;
    _queue.assign(1, seed);
    for (size_t head = 0; head < _queue.size(); ++head)
    {
      const int f = _queue[head];
      for (int e = _graph.Begin(f); e < _graph.End(f); ++e)
      {
        const int g = _graph.list[e];
        if (_mark[size_t(g)] != _stamp || _depth[size_t(g)] != Far) continue;
        _depth[size_t(g)] = _depth[size_t(f)] + 1;
        _queue.push_back(g);
      }
    }
    int rho = 0;
    for (const int f : faces) rho = std::max(rho, _depth[size_t(f)]);
    if (rho >= Far) return;
    for (const int f : faces) _bound[size_t(f)] = std::min(_bound[size_t(f)], rho + _depth[size_t(f)]);
  }

  /// A region was detached.
  void Detached()
  {
    _valid = false;
    _grown = 0;
  }

private:
  static constexpr int Far = 1 << 30;

  bool Usable()
  {
    const int nf = _level.NFaces(), np = _level.NPoints();
    for (int f = 0; f < nf; ++f)
    {
      const ObjFace &face = _level.Face(f);
      for (int k = 0; k < UsedVertices(face); ++k)
        if (face.vs[k].point < 0 || face.vs[k].point >= np) return false;
      for (int e = _graph.Begin(f); e < _graph.End(f); ++e)
      {
        const int g = _graph.list[e];
        bool back = false;
        for (int x = _graph.Begin(g); x < _graph.End(g) && !back; ++x) back = _graph.list[x] == f;
        if (!back) return false;
      }
    }
    // every normal in a box whose diagonal is well within the tolerance of the split
    NormalBox box;
    for (int f = 0; f < nf; ++f) box.Add(_finder.Normal(_level, f));
    return nf > 0 && box.Within(RegionSquareTolerance(SplitRegionFlags));
  }

  /// The closed faces, each face's distance to the nearest face not closed, the pieces.
  void Build()
  {
    const int nf = _level.NFaces();
    struct Uses
    {
      int count = 0, first = -1, second = -1;
    };
    std::unordered_map<uint64_t, Uses> uses;
    _distance.assign(size_t(nf), Far);
    _queue.clear();
    for (int f = 0; f < nf; ++f)
    {
      const ObjFace &face = _level.Face(f);
      const int n = UsedVertices(face);
      bool closed = true;
      for (int k = 0; k < n; ++k)
      {
        const int a = face.vs[(k + n - 1) % n].point, b = face.vs[k].point;
        Uses &u = uses[UndirectedEdgeKey(a, b)];
        (++u.count == 1 ? u.first : u.second) = f;
        if (a == b || _edges.Allowed(_level, a, b, _finder)) closed = false;
      }
      if (closed) continue;
      _distance[size_t(f)] = 0;
      _queue.push_back(f);
    }
    for (size_t head = 0; head < _queue.size(); ++head)
    {
      const int f = _queue[head];
      for (int e = _graph.Begin(f); e < _graph.End(f); ++e)
      {
        const int g = _graph.list[e];
        if (_distance[size_t(g)] != Far) continue;
        _distance[size_t(g)] = _distance[size_t(f)] + 1;
        _queue.push_back(g);
      }
    }
    _parent.resize(size_t(nf));
    for (int f = 0; f < nf; ++f) _parent[size_t(f)] = f;
    for (const auto &entry : uses)
      if (entry.second.count == 2)
      {
        const int x = Root(entry.second.first), y = Root(entry.second.second);
        if (x != y) _parent[size_t(std::max(x, y))] = std::min(x, y);
      }
    _pieceSize.assign(size_t(nf), 0);
    for (int f = 0; f < nf; ++f) ++_pieceSize[size_t(Root(f))];
    _valid = true;
  }

  int Root(int f) const
  {
    while (_parent[size_t(f)] != f) f = _parent[size_t(f)] = _parent[size_t(_parent[size_t(f)])];
    return f;
  }

  ObjectData &_level;
  const FaceAdjacency &_graph;
  PolygonRegionFinder &_finder;
  const EdgeFaces &_edges;
  bool _usable = false, _valid = false;
  int _grown = 0;
  uint32_t _stamp = 0;
  std::vector<uint32_t> _mark; // faces of the last grown region: the stamp
  std::vector<int> _bound, _distance, _pieceSize, _depth, _queue;
  mutable std::vector<int> _parent;
};

/// Seeds whose region is sure to be refused once a face has joined it that has an edge
/// the outline check refuses and that is sure to be on the outline: the face runs it once
/// and no other face of it can join (none is the seed, the others' normals fail). That
/// holds where the region has at most PassingLimit outline edges that the check lets pass
/// (or may: an edge from a point to itself): every loop of the outline walk takes an
/// edge, so up to the first refused edge it takes it has written at most three entries
/// for each edge that passed (its end, its loop's start and separator) and two for the
/// refused one, and the walk is cut only at RegionOutlineSize entries. A seed's passing edges are bounded by those of the
/// faces its region may hold: the faces reached from it over faces whose normals lie in
/// the cells of normal space next to its own (cells wider than the normal tolerance, so a
/// region never leaves them). Detaching changes edges: the bounds are then taken again
/// once as many faces have been grown as the level has.
class RefusedEdges : public RegionStop
{
public:
  static constexpr int PassingLimit = (RegionOutlineSize - 2) / 3;

  RefusedEdges(ObjectData &level, const FaceAdjacency &graph, PolygonRegionFinder &finder, const EdgeFaces &edges)
    : _level(level), _graph(graph), _finder(finder), _edges(edges)
  {
  }

  /// What ends the growth of the region of seed once it is sure to be refused, or null.
  RegionStop *Growing(int seed)
  {
    if (!_valid || size_t(seed) >= _bound.size() || _bound[size_t(seed)] > PassingLimit) return nullptr;
    _seed = seed;
    _reference = _finder.Normal(_level, seed);
    return this;
  }

  bool Stop(int f) override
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

  /// count faces were grown.
  void Grown(int count)
  {
    _grown += count;
    if (!_valid && _grown >= _level.NFaces()) Build();
  }

  /// A region was detached.
  void Detached()
  {
    _valid = false;
    _grown = 0;
  }

private:
  static constexpr int Unbounded = 1 << 30;

  void Build()
  {
    const int nf = _level.NFaces();
    _valid = true;
    _bound.clear();
    if (_alike < 0)
    {
      NormalBox box;
      for (int f = 0; f < nf; ++f) box.Add(_finder.Normal(_level, f));
      _alike = box.Within(_tolerance2);
    }
    if (_alike) return; // every face joins every region it meets: no growth stops
    // each face's passing edges, the other faces of each refused edge it runs once, and
    // the box of its normal and theirs
    std::vector<int> passing(size_t(nf), 0);
    std::vector<NormalBox> boxes(size_t(nf), NormalBox{});
    _stopAt.assign(size_t(nf) + 1, 0);
    _stopFaces.clear();
    for (int f = 0; f < nf; ++f)
    {
      const ObjFace &face = _level.Face(f);
      const int n = UsedVertices(face);
      uint64_t keys[MaxFaceVertices];
      for (int k = 0; k < n; ++k) keys[k] = UndirectedEdgeKey(face.vs[(k + n - 1) % n].point, face.vs[k].point);
      boxes[size_t(f)].Add(_finder.Normal(_level, f));
      for (int k = 0; k < n; ++k)
      {
        const int a = face.vs[(k + n - 1) % n].point, b = face.vs[k].point;
        const std::vector<int> *faces = _edges.Faces(a, b);
        if (a == b || EdgeFaces::Allowed(_level, faces, _finder))
        {
          ++passing[size_t(f)];
          continue;
        }
        if (std::count(keys, keys + n, keys[k]) != 1 || std::find(faces->begin(), faces->end(), f) == faces->end())
          continue;
        _stopFaces.push_back(int(faces->size()) - 1);
        for (const int g : *faces)
          if (g != f)
          {
            _stopFaces.push_back(g);
            boxes[size_t(f)].Add(_finder.Normal(_level, g));
          }
      }
      _stopAt[size_t(f) + 1] = int(_stopFaces.size());
    }
    // the cell of each face whose normal is finite and not far out (seeds: nearer still)
    const double side = 1.01 * std::sqrt(double(_tolerance2));
    std::unordered_map<uint64_t, int> cellIndex;
    std::vector<std::array<int, 3>> cells;
    std::vector<std::vector<int>> cellFaces;
    std::vector<int> cellOf(size_t(nf), -1);
    std::vector<uint8_t> seed(size_t(nf), 0);
    auto key = [](const std::array<int, 3> &c) {
      return (uint64_t(uint32_t(c[0] + (1 << 20))) << 42) | (uint64_t(uint32_t(c[1] + (1 << 20))) << 21) |
             uint64_t(uint32_t(c[2] + (1 << 20)));
    };
    for (int f = 0; f < nf; ++f)
    {
      const Vector3P n = _finder.Normal(_level, f);
      const double c[3] = {n.X(), n.Y(), n.Z()};
      bool member = true, near = true;
      std::array<int, 3> cell{};
      for (int k = 0; k < 3 && member; ++k)
      {
        member = std::fabs(c[k]) <= 1e4;
        near = near && std::fabs(c[k]) <= 1e3;
        if (member) cell[size_t(k)] = int(std::floor(c[k] / side));
      }
      if (!member) continue;
      auto at = cellIndex.try_emplace(key(cell), int(cells.size()));
      if (at.second)
      {
        cells.push_back(cell);
        cellFaces.emplace_back();
      }
      cellOf[size_t(f)] = at.first->second;
      cellFaces[size_t(at.first->second)].push_back(f);
      seed[size_t(f)] = near;
    }
    // the faces reached from each cell's faces within the cells next to it
    _bound.assign(size_t(nf), Unbounded);
    std::vector<uint32_t> window(size_t(nf), 0u), reached(size_t(nf), 0u);
    std::vector<int> queue;
    uint32_t stamp = 0;
    for (size_t ci = 0; ci < cells.size(); ++ci)
    {
      ++stamp;
      for (int d = 0; d < 27; ++d)
      {
        const std::array<int, 3> c = {cells[ci][0] + d % 3 - 1, cells[ci][1] + d / 3 % 3 - 1, cells[ci][2] + d / 9 - 1};
        auto at = cellIndex.find(key(c));
        if (at != cellIndex.end())
          for (const int f : cellFaces[size_t(at->second)]) window[size_t(f)] = stamp;
      }
      for (const int start : cellFaces[ci])
      {
        if (reached[size_t(start)] == stamp) continue;
        reached[size_t(start)] = stamp;
        queue.assign(1, start);
        long long sum = 0;
        NormalBox box;
        for (size_t head = 0; head < queue.size(); ++head)
        {
          const int f = queue[head];
          sum += passing[size_t(f)];
          box.Add(boxes[size_t(f)]);
          for (int e = _graph.Begin(f); e < _graph.End(f); ++e)
          {
            const int g = _graph.list[e];
            if (window[size_t(g)] != stamp || reached[size_t(g)] == stamp) continue;
            reached[size_t(g)] = stamp;
            queue.push_back(g);
          }
        }
        // a face of the cell that start reaches reaches no more than start; where all the
        // normals met lie well within the tolerance of each other no growth can stop
        if (box.Within(_tolerance2)) continue;
        for (const int f : queue)
          if (cellOf[size_t(f)] == int(ci) && seed[size_t(f)])
            _bound[size_t(f)] = int(std::min<long long>(sum, Unbounded));
      }
    }
  }

  ObjectData &_level;
  const FaceAdjacency &_graph;
  PolygonRegionFinder &_finder;
  const EdgeFaces &_edges;
  const float _tolerance2 = RegionSquareTolerance(SplitRegionFlags);
  bool _valid = false;
  int _alike = -1; // whether the normals of all faces lie well within the tolerance of each other
  int _grown = 0;
  std::vector<int> _bound;                // passing edges a seed's region may have
  std::vector<int> _stopAt, _stopFaces;   // per face: (count, the other faces) of each refused edge
  int _seed = -1;
  Vector3P _reference;
};

} // namespace

bool OutlineEdgeAllowed(ObjectData &level, int a, int b)
{
  std::vector<int> faces;
  for (int f = 0; f < level.NFaces() && faces.size() < 3; ++f)
  {
    FaceT face(level, f);
    if (face.ContainsEdge(a, b) || face.ContainsEdge(b, a)) faces.push_back(f);
  }
  return EdgeFacesAllowed(int(faces.size()),
                          [&](int k) { return FaceT(level, faces[size_t(k)]).CalculateNormal(); });
}

void SplitPlanarComponents(ObjectData &level)
{
  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  // Detaching gives faces copies of their points in the same places: the normals stay.
  PolygonRegionFinder finder(true);
  EdgeFaces edgeFaces(level);
  PointFaces pointFaces(level);
  RegionSelection regionSelection;
  Selection work(level.GetSelection());
  AutoArray<int> outline;
  outline.Resize(RegionOutlineSize);
  AutoArray<int> regionFaces;
  RefusedSeeds refused(level, graph, finder, edgeFaces);
  RefusedEdges refusedEdges(level, graph, finder, edgeFaces);
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!work.FaceSelected(i) || refused.Refused(i)) continue;
    regionFaces.Clear();
    int length = finder.Find(level, i, graph, outline.Data(), SplitRegionFlags, nullptr, nullptr, &regionFaces,
                             refusedEdges.Growing(i));
    refused.Grown(i, regionFaces);
    refusedEdges.Grown(regionFaces.Size());
    if (length < 0) continue; // sure to be refused
    if (length == 0) return;
    // Every edge of every loop, the one that closes the loop included.
    bool allowed = true;
    for (int k = 0, loop = 0; k < length && allowed; ++k)
    {
      if (outline[k] < 0)
      {
        loop = k + 1;
        continue;
      }
      if (k > loop) allowed = edgeFaces.Allowed(level, outline[k - 1], outline[k], finder);
      if (allowed && k > loop && (k + 1 == length || outline[k + 1] < 0))
        allowed = edgeFaces.Allowed(level, outline[k], outline[loop], finder);
    }
    if (!allowed) continue;
    // The level's selection becomes the region's faces and the points of its outline.
    regionSelection.Use(level, regionFaces, outline.Data(), length);
    const std::vector<int> &detached = regionSelection.Faces();
    edgeFaces.Leave(level, detached);
    pointFaces.Leave(level, detached);
    level.DetachFaces(detached.data(), int(detached.size()), regionSelection.Points().data(),
                      int(regionSelection.Points().size()), pointFaces.Lists());
    regionSelection.Detached(level);
    edgeFaces.Enter(level, detached);
    pointFaces.Enter(level, detached);
    for (int f : detached) finder.PointsChanged(f);
    refused.Detached();
    refusedEdges.Detached();
    for (int f : detached)
      if (f < work.FaceFlagArray().Size()) work.FaceFlagArray()[f] = 0;
  }
}

} // namespace KorvaneLib
