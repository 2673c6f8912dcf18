// The shadow level: every edge sharp, then the open-edge points merged between faces
// that face the same way, then between faces that face the same or the opposite way.
// The open points are kept in a named selection so that each merge renumbers them.
#include "Es/Containers/NumberHash.hpp"
#include "Es/Containers/OpenTable.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/GridCells.hpp"
#include "modellib/PointGrid.hpp"
#include "modellib/RegionMarks.hpp"
#include "modellib/tools/Topology.hpp"
#include "modellib/tools/weld/Welding.hpp"
#include "modeltools/ShadowLod.hpp"
#include "modeltools/SplitPlanarComponents.hpp"
#include "support/base/AppFrame.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace KorvaneLib
{

namespace
{

Vector3P FirstVertexNormal(const ObjectData &level, int f)
{
  int n = level.Face(f).vs[0].normal;
  return n >= 0 && n < level.NNormals() ? level.Normal(n) : Vector3P(0, 0, 0);
}

/// Whether open holds a point of face f.
bool HasOpenPoint(const ObjectData &level, int f, const Selection &open)
{
  const ObjFace &face = level.Face(f);
  for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
    if (open.PointSelected(face.vs[k].point)) return true;
  return false;
}

/// Gives weight 255 in work to every point of face f that open holds; whether any.
bool WeighOpenPoints(const ObjectData &level, int f, const Selection &open, Selection &work)
{
  const ObjFace &face = level.Face(f);
  bool any = false;
  for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
    if (open.PointSelected(face.vs[k].point))
    {
      work.SetPointWeightByte(face.vs[k].point, 255);
      any = true;
    }
  return any;
}

/// The cells of first-vertex normals that the indexes of later faces share: a hash grid
/// of cells wider than ShadowLodNormalTolerance, so that the faces whose normal lies
/// within the tolerance of a given one lie in its cell or the 26 around it. Faces whose
/// normal is not finite are left out (they match no normal); those with a huge one are
/// kept apart and tried by every search.
class NormalCells
{
public:
  /// Whether an index can search around the normal (else the caller looks at every face).
  static bool Searchable(const Vector3P &n) { return Finite(n) && !Huge(n); }

protected:
  // Cells of 1.25 tolerances: normals that pass the test differ by less than one cell in
  // every coordinate. Coordinates beyond this bound are kept apart.
  static constexpr double CellSize = 1.25 * double(ShadowLodNormalTolerance);
  static constexpr float HugeCoordinate = 1e6f;
  static constexpr int64_t HugeCells = int64_t(1) << 40; // (beyond HugeCoordinate / CellSize)

  static bool Finite(const Vector3P &n) { return std::isfinite(n.X()) && std::isfinite(n.Y()) && std::isfinite(n.Z()); }
  static bool Huge(const Vector3P &n)
  {
    return std::fabs(n.X()) > HugeCoordinate || std::fabs(n.Y()) > HugeCoordinate || std::fabs(n.Z()) > HugeCoordinate;
  }
  static uint64_t Key(const Vector3P &n, int dx, int dy, int dz)
  {
    // (coordinates below HugeCoordinate: 21 bits of their cells, which wrap beyond)
    auto cell = [](float c, int d) {
      return uint64_t(GridCells::CellOf(c, CellSize, -HugeCells, HugeCells) + d) & 0x1FFFFF;
    };
    return cell(n.X(), dx) << 42 | cell(n.Y(), dy) << 21 | cell(n.Z(), dz);
  }
  /// The cells' lists by their keys (a key has 63 bits: never NumberSlot::NoNumber).
  using CellTable = NumberTable;

  /// The list of the cell of key in lists, made when there is none.
  template <class List>
  static List &ListOf(CellTable &table, std::vector<List> &lists, uint64_t key)
  {
    bool added;
    NumberSlot &slot = table.FindOrAdd(key, added);
    if (added)
    {
      slot.key = key;
      slot.value = int32_t(lists.size());
      lists.emplace_back();
    }
    return lists[size_t(slot.value)];
  }
  /// The list of the cell of key in lists, null when there is none.
  template <class List>
  static List *FindList(const CellTable &table, std::vector<List> &lists, uint64_t key)
  {
    const NumberSlot *slot = table.Find(key);
    return slot ? &lists[size_t(slot->value)] : nullptr;
  }

  /// Calls visit with the key of the cell of n and of each of the 26 around it.
  template <class Visit>
  static void Around(const Vector3P &n, Visit visit)
  {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) visit(Key(n, dx, dy, dz));
  }
};

/// The faces from some place on, by first-vertex normal (NormalCells). Built again after
/// every merge that deletes faces: the places of the later faces move.
class NormalIndex : public NormalCells
{
public:
  /// The places from first on that taken does not hold (faces[k] is the face at place k).
  void Build(const ObjectData &level, const std::vector<int> &faces, int first, const std::vector<char> &taken)
  {
    _cells = CellTable();
    _lists.clear();
    _apart.clear();
    const int end = int(std::min(faces.size(), taken.size()));
    for (int k = first; k < end; ++k)
    {
      if (taken[size_t(k)]) continue;
      const Vector3P n = FirstVertexNormal(level, faces[size_t(k)]);
      if (!Finite(n)) continue;
      if (Huge(n))
        _apart.push_back(k);
      else
        ListOf(_cells, _lists, Key(n, 0, 0, 0)).push_back(k);
    }
  }

  /// Calls match(k) for every place k above i that taken does not hold whose cell lies
  /// around the searchable normal n; places at or below i and taken ones leave the index.
  template <class Match>
  void Take(const Vector3P &n, int i, const std::vector<char> &taken, Match match)
  {
    Around(n, [&](uint64_t key) {
      if (std::vector<int> *cell = FindList(_cells, _lists, key)) Sweep(*cell, i, taken, match);
    });
    Sweep(_apart, i, taken, match);
  }

private:
  template <class Match>
  static void Sweep(std::vector<int> &faces, int i, const std::vector<char> &taken, Match match)
  {
    size_t kept = 0;
    for (size_t e = 0; e < faces.size(); ++e)
    {
      const int k = faces[e];
      if (k <= i || taken[size_t(k)]) continue;
      match(k);
      if (!taken[size_t(k)]) faces[kept++] = k;
    }
    faces.resize(kept);
  }

  CellTable _cells;
  std::vector<std::vector<int>> _lists; // the places in each cell
  std::vector<int> _apart;
};

/// A cell of AnyCloseOpenPoints and the last of its points' entries (-1 in a free slot).
struct PointCell
{
  int64_t x = 0, y = 0, z = 0;
  int last = -1;
};
struct PointCellTraits
{
  struct Key
  {
    int64_t x, y, z;
  };
  static constexpr TableHash HashChoice = TableHash::Keyed;
  KeyedMix mix;
  uint64_t Hash(const Key &k) const { return mix(mix(uint64_t(k.x), uint64_t(k.y)) ^ uint64_t(k.z)); }
  static Key KeyOf(const PointCell &c) { return Key{c.x, c.y, c.z}; }
  static bool IsFree(const PointCell &c) { return c.last < 0; }
  static bool Holds(const PointCell &c, const Key &k) { return c.last >= 0 && c.x == k.x && c.y == k.y && c.z == k.z; }
};

/// Whether two of the points (indices, repeats allowed) lie close enough to be welded at
/// ShadowLodMergeDistance (with a margin; points not finite never weld).
bool AnyCloseOpenPoints(const ObjectData &level, std::vector<int> &points)
{
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  constexpr double Reach = PointGrid::DistanceMargin * double(ShadowLodMergeDistance);
  auto close = [&](int a, int b) {
    const Vector3P p = level.Point(a).Position(), q = level.Point(b).Position();
    const double dx = double(p.X()) - q.X(), dy = double(p.Y()) - q.Y(), dz = double(p.Z()) - q.Z();
    return dx * dx + dy * dy + dz * dz < Reach * Reach;
  };
  std::vector<int> finite;
  for (int p : points)
  {
    const Vector3P v = level.Point(p).Position();
    if (std::isfinite(v.X()) && std::isfinite(v.Y()) && std::isfinite(v.Z())) finite.push_back(p);
  }
  if (finite.size() <= 16)
  {
    for (size_t a = 0; a < finite.size(); ++a)
      for (size_t b = a + 1; b < finite.size(); ++b)
        if (close(finite[a], finite[b])) return true;
    return false;
  }
  // cells of twice the reach: a close pair lies in one cell or two neighbouring ones
  constexpr double Cell = 2 * Reach;
  // (cut to a range whose neighbours stay in int64: far points share the end cells, and
  // the test of the distance still tells them apart)
  constexpr int64_t Far = int64_t(1) << 62;
  OpenTable<PointCell, PointCellTraits> cells;
  std::vector<int> point, next; // each entry's point, and the entry before it in its cell
  for (int p : finite)
  {
    const auto [x, y, z] = GridCells::CellOf(level.Point(p).Position(), Cell, -Far, Far);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz)
          if (const PointCell *cell = cells.Find(PointCellTraits::Key{x + dx, y + dy, z + dz}))
            for (int e = cell->last; e >= 0; e = next[size_t(e)])
              if (close(p, point[size_t(e)])) return true;
    bool added;
    PointCell &cell = cells.FindOrAdd(PointCellTraits::Key{x, y, z}, added);
    if (added) cell.x = x, cell.y = y, cell.z = z;
    point.push_back(p);
    next.push_back(cell.last);
    cell.last = int(point.size()) - 1;
  }
  return false;
}

/// Whether every face has three or more points, no more than a face holds, all
/// different: a merge that welds nothing leaves such faces as they are.
bool FacesSettled(const ObjectData &level)
{
  for (const ObjFace &face : level.Faces())
  {
    if (face.n < 3 || face.n > MaxFaceVertices) return false;
    for (int a = 0; a < face.n; ++a)
      for (int b = a + 1; b < face.n; ++b)
        if (face.vs[a].point == face.vs[b].point) return false;
  }
  return true;
}

/// Whether every face's points lie among the level's points.
bool FacePointsInRange(const ObjectData &level)
{
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
      if (face.vs[k].point < 0 || face.vs[k].point >= level.NPoints()) return false;
  return true;
}

/// The box of the live points with finite coordinates, kept as points move and go: a
/// tree of the smallest and largest coordinates over ranges of point indices.
class PointBox
{
public:
  void Build(const ObjectData &level)
  {
    _leaves = 1;
    while (_leaves < level.NPoints()) _leaves <<= 1;
    for (int c = 0; c < 3; ++c)
    {
      _min[c].assign(size_t(2 * _leaves), Empty);
      _max[c].assign(size_t(2 * _leaves), -Empty);
    }
    for (int p = 0; p < level.NPoints(); ++p) SetLeaf(p, &level.Point(p));
    for (int n = _leaves - 1; n >= 1; --n) Join(n);
  }
  /// Point p now lies where level has it, or is gone when point is null.
  void Update(int p, const ObjPoint *point)
  {
    SetLeaf(p, point);
    // a node that stays as it was leaves the nodes above it as they were
    for (int n = (_leaves + p) >> 1; n >= 1 && Join(n); n >>= 1) continue;
  }
  Vector3P Min() const { return Vector3P(_min[0][1], _min[1][1], _min[2][1]); }
  Vector3P Max() const { return Vector3P(_max[0][1], _max[1][1], _max[2][1]); }

private:
  static constexpr float Empty = 3.4028235e38f; // as the welding's box starts

  void SetLeaf(int p, const ObjPoint *point)
  {
    const size_t at = size_t(_leaves + p);
    const bool finite = point && std::isfinite(point->x) && std::isfinite(point->y) && std::isfinite(point->z);
    const float c[3] = {finite ? point->x : Empty, finite ? point->y : Empty, finite ? point->z : Empty};
    for (int k = 0; k < 3; ++k)
    {
      _min[k][at] = c[k];
      _max[k][at] = finite ? c[k] : -Empty;
    }
  }
  /// Node n from its two below; whether it changed.
  bool Join(int n)
  {
    bool changed = false;
    for (int k = 0; k < 3; ++k)
    {
      const float low = std::min(_min[k][size_t(2 * n)], _min[k][size_t(2 * n + 1)]);
      const float high = std::max(_max[k][size_t(2 * n)], _max[k][size_t(2 * n + 1)]);
      changed = changed || low != _min[k][size_t(n)] || high != _max[k][size_t(n)];
      _min[k][size_t(n)] = low;
      _max[k][size_t(n)] = high;
    }
    return changed;
  }

  int _leaves = 1;
  std::vector<float> _min[3], _max[3];
};

/// The merges of a pass once its faces are settled, each at the cost of its group: only
/// the group's open points weld (WeldListedPoints), and the faces and sharp edges that
/// use a welded-away point are found through lists per point. The welded-away points
/// and the faces that collapse stay in the level, unused, until the pass ends; then one
/// renumbering drops them all, as the merges one at a time would have left the level.
/// Meanwhile the caller keeps the living faces in order (Places): the place of a face
/// is its index as those merges would have left it. A face that loses a vertex keeps
/// the point index its last vertex had past its new count, which no renumbering
/// touches: that index is written as those merges would have numbered the point.
class GroupMerges
{
public:
  GroupMerges(ObjectData &level, const WeldOptions &weld) : _level(level), _weld(weld) {}

  bool Active() const { return _active; }

  /// Starts on the level as it stands (its faces settled, their points in range).
  void Begin()
  {
    const int np = _level.NPoints();
    _active = true;
    _goneBefore.Build(np, false);
    _box.Build(_level);
    _faces.Build(np);
    for (int f = 0; f < _level.NFaces(); ++f)
    {
      const ObjFace &face = _level.Face(f);
      for (int k = 0; k < face.n && k < MaxFaceVertices; ++k) _faces.Add(face.vs[k].point, f);
    }
    _edges.Build(np);
    const AutoArray<SharpEdge> &edges = _level.SharpEdges();
    for (int e = 0; e < edges.Size(); ++e)
    {
      if (edges[e].first >= 0 && edges[e].first < np) _edges.Add(edges[e].first, e);
      if (edges[e].second >= 0 && edges[e].second < np && edges[e].second != edges[e].first)
        _edges.Add(edges[e].second, e);
    }
    _seen = RegionMarks();
    _dead.assign(size_t(_level.NFaces()), 0);
    _living.Build(_level.NFaces(), true);
    _deadFaces.clear();
    _gone.clear();
  }

  /// Merges the open points (rising, each once) as MergePoints does with them selected.
  /// False when faces collapsed: they leave the living faces.
  bool Merge(const std::vector<int> &points)
  {
    _taking.clear();
    for (int p : points)
    {
      const ObjPoint &point = _level.Point(p);
      if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z)) _taking.push_back(p);
    }
    const double distance =
      WeldDistanceWithin(_box.Min(), _box.Max(), int(_taking.size()), double(ShadowLodMergeDistance));
    WeldListedPoints(_level, _taking, distance, _rep, _weld);
    const size_t before = _gone.size();
    _seen.Start(_level.NFaces());
    _touched.clear();
    for (size_t k = 0; k < _rep.size(); ++k)
    {
      const int p = _taking[k];
      if (_rep[k] == int(k))
      {
        _box.Update(p, &_level.Point(p));
        continue;
      }
      const int to = _taking[size_t(_rep[k])];
      _box.Update(p, nullptr);
      _gone.push_back(p);
      _faces.ForEach(p, [&](int f) {
        if (_dead[size_t(f)]) return;
        ObjFace &face = _level.Face(f);
        bool uses = false;
        for (int v = 0; v < face.n && v < MaxFaceVertices; ++v)
          if (face.vs[v].point == p) face.vs[v].point = to, uses = true;
        if (!uses) return;
        _faces.Add(to, f);
        if (!_seen.Marked(f)) _seen.Mark(f), _touched.push_back(f);
      });
      _edges.ForEach(p, [&](int e) {
        SharpEdge &edge = _level.SharpEdges()[e];
        const bool uses = edge.first == p || edge.second == p;
        if (edge.first == p) edge.first = to;
        if (edge.second == p) edge.second = to;
        if (uses) _edges.Add(to, e);
      });
    }
    std::vector<int> collapsed;
    for (int f : _touched)
    {
      FaceT face(_level, f);
      const int n = _level.Face(f).n; // settled: 3 or 4
      if (!face.RemoveRepeatedPoints()) collapsed.push_back(f);
      else
        for (int v = _level.Face(f).n; v < n; ++v) face.SetPoint(v, NumberedBefore(face.GetPoint(v)));
    }
    for (size_t g = before; g < _gone.size(); ++g)
      _goneBefore.Flip(_gone[g], true);
    if (collapsed.empty()) return true;
    for (int f : collapsed)
    {
      _dead[size_t(f)] = 1;
      _living.Flip(f, false);
      _deadFaces.push_back(f);
    }
    return false;
  }

  /// Whether face f has collapsed.
  bool Dead(int f) const { return _dead[size_t(f)] != 0; }
  /// The faces that have collapsed so far.
  int Collapsed() const { return int(_deadFaces.size()); }
  /// The living faces.
  int Living() const { return _level.NFaces() - Collapsed(); }
  /// The place of living face f: the living faces before it.
  int PlaceOf(int f) const { return _living.Before(f); }
  /// The living face at place k (below Living()).
  int FaceAt(int k) const { return _living.Find(k); }

  /// The living faces in order.
  void Places(std::vector<int> &places) const
  {
    places.clear();
    for (int f = 0; f < _level.NFaces(); ++f)
      if (!_dead[size_t(f)]) places.push_back(f);
  }

  /// Deletes the welded-away points and the collapsed faces left in the level.
  void Finish()
  {
    if (_active) Renumber();
    _active = false;
  }

private:
  /// Lists of items (faces or sharp edges) per point; an item stays on the lists of
  /// points it no longer uses.
  class Lists
  {
  public:
    void Build(int points)
    {
      _head.assign(size_t(points), -1);
      _links.clear();
    }
    void Add(int point, int item)
    {
      _links.push_back({item, _head[size_t(point)]});
      _head[size_t(point)] = int(_links.size()) - 1;
    }
    template <class F>
    void ForEach(int point, F f) const
    {
      for (int l = _head[size_t(point)]; l >= 0; l = _links[size_t(l)].next) f(_links[size_t(l)].item);
    }

  private:
    struct Link
    {
      int item, next;
    };
    std::vector<int> _head;
    std::vector<Link> _links;
  };
  /// Items (faces, points) each in or out: a bit for each in words of 64, and a Fenwick
  /// tree of the items in of each word (small enough to stay in the cache where a tree
  /// over every item would not).
  class ItemBits
  {
  public:
    /// n items, all in or all out.
    void Build(int n, bool in)
    {
      const int words = (n + 63) / 64;
      _words.assign(size_t(words), in ? ~uint64_t(0) : 0);
      if (in && n % 64) _words.back() = (uint64_t(1) << (n % 64)) - 1;
      _tree.assign(size_t(words) + 1, 0);
      for (int i = 1; i <= words; ++i)
      {
        _tree[size_t(i)] += std::popcount(_words[size_t(i - 1)]);
        const int up = i + (i & -i);
        if (up <= words) _tree[size_t(up)] += _tree[size_t(i)];
      }
      _top = 1;
      while (_top * 2 <= words) _top *= 2;
    }
    /// Item f (out) comes in, or (in) goes out.
    void Flip(int f, bool in)
    {
      _words[size_t(f >> 6)] ^= uint64_t(1) << (f & 63);
      for (int i = (f >> 6) + 1; i < int(_tree.size()); i += i & -i) _tree[size_t(i)] += in ? 1 : -1;
    }
    /// The items in below f.
    int Before(int f) const
    {
      int count = std::popcount(_words[size_t(f >> 6)] & ((uint64_t(1) << (f & 63)) - 1));
      for (int i = f >> 6; i > 0; i -= i & -i) count += _tree[size_t(i)];
      return count;
    }
    /// The item in with k items in before it. k must lie from 0 to one less than the
    /// items in: past the last item in there is none, and the walk through the word's
    /// bits would not end; such a k is reported as a failure and gives -1.
    int Find(int k) const
    {
      int word = 0;
      for (int step = _top; step > 0; step >>= 1)
        if (word + step < int(_tree.size()) && _tree[size_t(word + step)] <= k)
        {
          word += step;
          k -= _tree[size_t(word)];
        }
      if (k < 0 || word >= int(_words.size()) || k >= std::popcount(_words[size_t(word)]))
      {
        Fail("ItemBits::Find: no item in has that many items in before it");
        return -1;
      }
      uint64_t bits = _words[size_t(word)];
      int at = word * 64;
      for (int count; k >= (count = std::popcount(bits & 0xFF)); bits >>= 8, at += 8) k -= count;
      for (; k > 0; --k) bits &= bits - 1;
      return at + std::countr_zero(bits);
    }

  private:
    std::vector<uint64_t> _words;
    std::vector<int> _tree;
    int _top = 1;
  };

  /// The index of living point p once the points welded away before this merge are gone.
  int NumberedBefore(int p) const
  {
    return p - _goneBefore.Before(p);
  }
  void Renumber()
  {
    if (_gone.empty() && _deadFaces.empty()) return;
    Selection drop(&_level);
    drop.Validate();
    for (int p : _gone) drop.Weights()[p] = 255;
    for (int f : _deadFaces) drop.FaceFlagArray()[f] = 1;
    _level.DeleteSelected(&drop);
    _gone.clear();
    _deadFaces.clear();
  }

  ObjectData &_level;
  const WeldOptions _weld;
  bool _active = false;
  ItemBits _goneBefore; // the points welded away before this merge
  PointBox _box;
  Lists _faces, _edges;
  RegionMarks _seen; // the faces a merge has touched
  std::vector<int> _touched, _taking, _rep, _gone, _deadFaces;
  std::vector<char> _dead;
  ItemBits _living; // the faces that have not collapsed
};

/// The later faces by first-vertex normal (NormalCells) while GroupMerges works, kept
/// through merges that collapse faces rather than built again: it holds faces, whose
/// numbers stay until the pass ends, each with its first-vertex normal (which no group's
/// merge changes: a face that loses a vertex keeps its vertices' normals where they
/// were), and asks where a face stands only when its normal passes the test. A face
/// leaves once it has collapsed or its place is at or below the face being merged
/// (places only move down); one on a taken place stays, as a collapse may move it down
/// onto a place that is not taken.
class KeptNormalIndex : public NormalCells
{
public:
  /// The living faces placed above i.
  void Build(const ObjectData &level, const GroupMerges &merges, int i)
  {
    _table = CellTable();
    _cells.clear();
    _apart.clear();
    for (int f = merges.FaceAt(i) + 1; f < level.NFaces(); ++f)
    {
      if (merges.Dead(f)) continue;
      const Vector3P n = FirstVertexNormal(level, f);
      if (!Finite(n)) continue;
      (Huge(n) ? _apart : ListOf(_table, _cells, Key(n, 0, 0, 0))).push_back(Entry{n, f});
    }
  }

  /// Calls match(k, f) for every living face f whose place k lies above i and is not
  /// taken, whose cell lies around the searchable normal n and whose normal passes
  /// close.
  template <class Close, class Match>
  void Take(const Vector3P &n, int i, const std::vector<char> &taken, const GroupMerges &merges, Close close,
            Match match)
  {
    Around(n, [&](uint64_t key) {
      if (std::vector<Entry> *cell = FindList(_table, _cells, key)) Sweep(*cell, i, taken, merges, close, match);
    });
    Sweep(_apart, i, taken, merges, close, match);
  }

private:
  struct Entry
  {
    Vector3P normal;
    int face;
  };

  template <class Close, class Match>
  static void Sweep(std::vector<Entry> &cell, int i, const std::vector<char> &taken, const GroupMerges &merges,
                    Close close, Match match)
  {
    size_t kept = 0;
    for (size_t e = 0; e < cell.size(); ++e)
    {
      const Entry entry = cell[e];
      if (close(entry.normal))
      {
        if (merges.Dead(entry.face)) continue;
        const int k = merges.PlaceOf(entry.face);
        if (k <= i) continue;
        if (!taken[size_t(k)]) match(k, entry.face);
      }
      cell[kept++] = entry;
    }
    cell.resize(kept);
  }

  CellTable _table;
  std::vector<std::vector<Entry>> _cells;
  std::vector<Entry> _apart;
};

/// The later faces for a face whose first-vertex normal no cell search serves (not
/// finite, or huge: NormalCells::Searchable), so that such a face does not test every
/// later face. Two normals are close when their distance, s * InvSqrt(s) of their
/// squared distance s, is below the tolerance; it is NaN when a coordinate is NaN or
/// infinities of one sign meet, and -inf (which passes) when s overflows. So a normal
/// with a NaN matches none; one with an infinity matches exactly the normals that meet
/// none of its infinities with the same sign, which only the infinities of the other
/// normal decide; a huge finite one matches every normal with an infinity, normals of
/// the searchable range only when the squared distance can overflow, and other huge
/// ones as the test says. The faces are kept in sets by where their normals hold which
/// infinities (those with a NaN in none: nothing matches them), the huge finite and the
/// searchable apart: a set that one normal of it decides is taken whole or passed over.
/// Faces are kept by number (they stay until a whole-level merge renumbers them) and
/// asked for their place as they are looked at; a face leaves once it has collapsed or
/// its place is at or below the face being merged. One on a taken place is set aside
/// until a group's merge collapses faces (a collapse may move it down onto a place that
/// is not taken), or leaves when no group's merge works (then only a whole-level merge
/// moves faces, and the sets are made again after it).
class ApartFaces : public NormalCells
{
public:
  /// The living faces after face (at place i), as merges has them when it works (else
  /// every face is living and its place is its number).
  void Build(const ObjectData &level, const GroupMerges &merges, int face)
  {
    for (std::vector<Entry> &set : _sets) set.clear();
    for (std::vector<Entry> &set : _aside) set.clear();
    _collapsed = merges.Active() ? merges.Collapsed() : 0;
    for (int f = face + 1; f < level.NFaces(); ++f)
    {
      if (merges.Active() && merges.Dead(f)) continue;
      const Vector3P n = FirstVertexNormal(level, f);
      const int set = SetOf(n);
      if (set >= 0) _sets[size_t(set)].push_back(Entry{n, f});
    }
  }

  /// Calls match(k, f) for every living face f whose place k lies above i and is not
  /// taken and whose normal passes close, for the normal n that Searchable refuses.
  template <class Close, class Match>
  void Take(const Vector3P &n, int i, const std::vector<char> &taken, const GroupMerges &merges, Close close,
            Match match)
  {
    const int own = SetOf(n);
    if (own < 0) return; // a NaN: nothing is close
    const bool infinite = own != HugeSet;
    if (merges.Active() && merges.Collapsed() != _collapsed)
    {
      _collapsed = merges.Collapsed();
      for (int set = 0; set < SetCount; ++set)
      {
        std::vector<Entry> &entries = _sets[size_t(set)], &aside = _aside[size_t(set)];
        entries.insert(entries.end(), aside.begin(), aside.end());
        aside.clear();
      }
    }
    for (int set = 0; set < SetCount; ++set)
    {
      std::vector<Entry> &entries = _sets[size_t(set)];
      if (entries.empty()) continue;
      const bool decided = infinite || (set != HugeSet && set != SearchableSet);
      if (decided && !close(entries[0].normal)) continue;
      if (set == SearchableSet && !infinite && !Reaches(n)) continue;
      Sweep(entries, _aside[size_t(set)], i, taken, merges, close, match);
    }
  }

private:
  struct Entry
  {
    Vector3P normal;
    int face;
  };
  // The sets: 3^3 patterns of (finite, +inf, -inf) per coordinate, the finite one (0)
  // holding the huge normals, and one more for the searchable normals.
  static constexpr int HugeSet = 0, SearchableSet = 27, SetCount = 28;

  /// The set of normal n; -1 when a coordinate is NaN.
  static int SetOf(const Vector3P &n)
  {
    int set = 0;
    for (int c = 2; c >= 0; --c)
    {
      const float v = n[c];
      if (std::isnan(v)) return -1;
      set = set * 3 + (std::isinf(v) ? v > 0 ? 1 : 2 : 0);
    }
    return set == HugeSet && Searchable(n) ? SearchableSet : set;
  }
  /// Whether the squared distance of the huge finite normal n to a searchable one can
  /// overflow: its largest value, from the largest difference in every coordinate (the
  /// rounding of each step only grows with its operands).
  static bool Reaches(const Vector3P &n)
  {
    float d[3];
    for (int c = 0; c < 3; ++c) d[c] = std::fabs(n[c]) + HugeCoordinate;
    return !std::isfinite(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  }

  template <class Close, class Match>
  static void Sweep(std::vector<Entry> &entries, std::vector<Entry> &aside, int i, const std::vector<char> &taken,
                    const GroupMerges &merges, Close close, Match match)
  {
    size_t kept = 0;
    for (size_t e = 0; e < entries.size(); ++e)
    {
      const Entry entry = entries[e];
      if (close(entry.normal))
      {
        if (merges.Active() && merges.Dead(entry.face)) continue;
        const int k = merges.Active() ? merges.PlaceOf(entry.face) : entry.face;
        if (k <= i) continue;
        if (!taken[size_t(k)]) match(k, entry.face);
        if (taken[size_t(k)])
        {
          if (merges.Active()) aside.push_back(entry);
          continue;
        }
      }
      entries[kept++] = entry;
    }
    entries.resize(kept);
  }

  std::vector<Entry> _sets[SetCount], _aside[SetCount]; // _aside: on taken places
  int _collapsed = 0; // the faces merges had collapsed when those aside were set aside
};

/// One merge pass over the open points of ShadowLodPointsName: for each face i not yet
/// taken by an earlier face, its open points and those of every later untaken face
/// with the same first-vertex normal (or the opposite one, when opposite) are merged
/// where closer than ShadowLodMergeDistance; those later faces are taken.
/// The later faces are found through a NormalIndex. A merge that can weld nothing
/// changes nothing once a merge of the pass has left the faces settled (FacesSettled;
/// it has brought every selection and UV set to the level's counts): such merges are
/// left out. Until then each merge is one of the whole level (MergePoints); after it,
/// with options.groupMerges, GroupMerges does them at the cost of the group. taken and i go by
/// the places of the faces (a merge that deletes faces moves the later ones down). The
/// index is built again after a merge of the whole level; after a group's merge that
/// collapsed faces it is built again too, and the places taken again from every face,
/// unless options.keptIndex: then from the first such merge on a KeptNormalIndex
/// follows the faces and GroupMerges tells their places. A face whose normal the index
/// cannot search finds the later faces through ApartFaces (made again after a merge of
/// the whole level), or with options.apartFaces false by testing every later face.
void MergeOpenPoints(ObjectData &level, bool opposite, const ShadowLodOptions &options)
{
  std::vector<char> taken(size_t(level.NFaces()), 0);
  std::vector<int> places; // the face at each place (while listed)
  bool listed = true;      // else GroupMerges tells the places
  auto inOrder = [&] {
    places.resize(size_t(level.NFaces()));
    for (size_t k = 0; k < places.size(); ++k) places[k] = int(k);
  };
  inOrder();
  NormalIndex index;
  KeptNormalIndex kept;
  ApartFaces apart;
  GroupMerges merges(level, options.weld);
  bool indexed = false, keptIndexed = false, apartIndexed = false, settled = false;
  std::vector<int> group, points;
  auto count = [&] { return listed ? int(places.size()) : merges.Living(); };
  for (int i = 0; i < count() && size_t(i) < taken.size(); ++i)
  {
    if (taken[size_t(i)]) continue;
    // Looked up again for every face: each merge renumbers the level's points.
    const NamedSelection *open = level.GetNamedSelectionByName(ShadowLodPointsName);
    if (!open) break;
    const int face = listed ? places[size_t(i)] : merges.FaceAt(i);
    // A face without open points does nothing: no selection of the level's size for it.
    if (!HasOpenPoint(level, face, *open)) continue;
    const Vector3P normal = FirstVertexNormal(level, face), reverse = normal * -1.f;
    auto close = [&](const Vector3P &other) {
      return other.Distance(normal) < ShadowLodNormalTolerance ||
             (opposite && other.Distance(reverse) < ShadowLodNormalTolerance);
    };
    auto match = [&](int k, int f) {
      if (!close(FirstVertexNormal(level, f))) return;
      taken[size_t(k)] = 1;
      group.push_back(f);
    };
    auto matchPlace = [&](int k) { match(k, places[size_t(k)]); };
    group.clear();
    group.push_back(face);
    // (until a group's merge collapses faces, NormalIndex serves: nothing moves)
    const bool keep = options.keptIndex && merges.Active() && merges.Collapsed() > 0;
    if (NormalIndex::Searchable(normal) && keep)
    {
      if (!keptIndexed) kept.Build(level, merges, i);
      keptIndexed = true;
      kept.Take(normal, i, taken, merges, close, match);
      if (opposite) kept.Take(reverse, i, taken, merges, close, match);
    }
    else if (NormalIndex::Searchable(normal))
    {
      if (!indexed) index.Build(level, places, i + 1, taken);
      indexed = true;
      index.Take(normal, i, taken, matchPlace);
      if (opposite) index.Take(reverse, i, taken, matchPlace);
    }
    else if (options.apartFaces)
    {
      if (!apartIndexed) apart.Build(level, merges, face);
      apartIndexed = true;
      apart.Take(normal, i, taken, merges, close, match);
    }
    else
    {
      if (!listed) merges.Places(places);
      listed = true;
      for (int k = i + 1; k < int(places.size()) && size_t(k) < taken.size(); ++k)
        if (!taken[size_t(k)]) matchPlace(k);
    }
    points.clear();
    for (int f : group)
    {
      const ObjFace &face = level.Face(f);
      for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
      {
        const int point = face.vs[k].point;
        if (point >= 0 && point < level.NPoints() && open->PointSelected(point)) points.push_back(point);
      }
    }
    if (settled && !AnyCloseOpenPoints(level, points)) continue;
    if (merges.Active())
    {
      if (merges.Merge(points)) continue;
      if (options.keptIndex) listed = false;
      else
      {
        merges.Places(places);
        indexed = false;
      }
      continue;
    }
    Selection work(&level);
    for (int f : group) WeighOpenPoints(level, f, *open, work);
    MergePoints(level, true, &work, ShadowLodMergeDistance, options.weld);
    inOrder();
    settled = FacesSettled(level);
    indexed = apartIndexed = false;
    if (settled && options.groupMerges && FacePointsInRange(level)) merges.Begin();
  }
  merges.Finish();
}

/// The current selection and ShadowLodPointsName become the points of the open edges.
void SaveOpenPoints(ObjectData &level)
{
  CheckClosed(level);
  level.SaveNamedSelection(ShadowLodPointsName);
}

} // namespace

void ShadowLod(ObjectData &level, bool split, const ShadowLodOptions &options)
{
  Selection all(&level);
  all.SelectAll();
  level.UseSelection(0, all);
  if (split) SplitPlanarComponents(level);
  Selection again(&level);
  again.SelectAll();
  level.UseSelection(0, again);
  MakeSharp(level);
  SaveOpenPoints(level);
  MergeOpenPoints(level, false, options);
  level.DeleteNamedSelection(ShadowLodPointsName);
  SaveOpenPoints(level);
  MergeOpenPoints(level, true, options);
  level.DeleteNamedSelection(ShadowLodPointsName);
}

} // namespace KorvaneLib
