#pragma once
// The selected triangles that crowd an edge, for squarizing (SplitJoin.hpp): a triangle
// tries, from the highest down, every lower selected face that holds two of its points,
// so copies of a triangle, or a hinge of triangles on one edge, would make each try all
// the others. Where both points of an edge have more faces than a bound, the triangles on
// it are kept here instead, by what a try needs before it changes anything, so that a
// triangle meets only those that its try may change or that may take it:
//   - the two unit normals (FaceT::CalculateNormal) must meet within the join's 0.999:
//     the triangles are kept by the cell of their normal, and a triangle looks at the
//     cells within 0.05 of its own on each axis (outside them the dot product stays below
//     0.99886);
//   - the normal indices at the two shared points must be the same: they are kept by
//     those too (15 bits of a hash of them; a bucket may hold others, which are tried);
//   - the mapping must continue across the edge (u at the first shared point, v at the
//     second, within 0.001): they are kept by the cells of 1/450 of those coordinates,
//     once for each of the two points coming first, and a triangle looks at the cells
//     within 0.0011 of its own;
//   - where the trying triangle starts at a point of the edge, one that starts at the same
//     point and runs the edge the same way is neither turned nor taken: those are passed
//     over whole;
//   - the triangle's own copies (the same vertex order) neither; the copies of a vertex
//     order that has many are kept apart from the others, so that it passes over its own
//     at once.
// A normal that holds no number never meets the join; one without a length (a triangle
// without area, or with a repeated point) meets only one that holds an infinity, which
// is kept apart and looked at by every triangle; a triangle whose own normal holds an
// infinity must try every face as the plain walk does (Reach::Anything).

#include "modellib/FaceT.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/PointFaces.hpp"
#include "modellib/RegionMarks.hpp"

#include "Es/Containers/NumberHash.hpp"
#include "Es/Containers/OpenTable.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <set>
#include <unordered_map>
#include <vector>

namespace KorvaneLib
{

class TriangleCrowds
{
public:
  /// What a normal can meet within the join's tolerance: nothing (it holds a NaN), only a
  /// normal with an infinity (it has no length: finite, squared length below 0.5), those
  /// in the cells around it (a unit normal), or anything (an infinity, or a squared length
  /// above 1.0001).
  enum class Reach
  {
    Nothing,
    Infinite,
    Cells,
    Anything,
  };
  static Reach ReachOf(const Vector3P &normal);

  /// The triangles among the faces of selected (the faces squarizing may try) on the
  /// edges both of whose points have more than above faces in selected.
  TriangleCrowds(ObjectData &level, const PointFaces &selected, size_t above);

  /// No triangle is kept: no edge is crowded.
  bool Empty() const { return _copies.empty(); }
  /// Whether the triangles of the edge of points a and b are kept here: those that may
  /// take a triangle or change in its try are found through Candidates.
  bool Crowded(int a, int b) const;
  /// A set of faces in ascending order.
  using Faces = std::set<int>;
  /// Calls use(s) for each set s (a number for FacesOf) on the kept edges of triangle a
  /// (of normal reach Cells or Infinite, as it stands now) that holds the faces that may
  /// take it or change in its try; each set once. The sets may hold its own copies too,
  /// which nothing changes: the caller passes them over, and walks the faces below a.
  template <class F>
  void Candidates(int a, const Vector3P &normal, F &&use);
  const Faces &FacesOf(int set) const
  {
    return set % 2 ? _copies[size_t(set / 2)].members : _parts[size_t(set / 2)].faces;
  }

  /// A triangle's vertex order: its points, normal indices, and the bits of its u and v
  /// in the active set, vertex by vertex.
  using Order = std::array<uint32_t, 12>;
  Order OrderOf(int f) const;
  /// Face f changed in a try: before holds its vertex order as it was; it is now turned,
  /// or a quad.
  void Changed(int f, const Order &before);

private:
  /// The copies of a vertex order that has more faces than this are kept apart.
  static constexpr size_t ManyCopies = 8;
  /// The faces of one vertex order.
  struct Copies
  {
    Reach reach;
    bool apart = false; // the faces are kept here, not in the faces of the parts
    std::vector<int> parts;
    Faces members;
  };
  /// The triangles of one bucket (an edge that they run one way, from one of its points
  /// or from their third, with one hash of their normal indices at its points, and a
  /// normal in one cell) whose mapping lies in one cell, for one of the edge's points
  /// coming first.
  struct Part
  {
    Faces faces;            // those of the vertex orders of few copies
    std::vector<int> apart; // the vertex orders of many
  };
  struct OrderHash
  {
    KeyedMix mix;
    size_t operator()(const Order &o) const
    {
      uint64_t h = 0;
      for (size_t k = 0; k < o.size(); k += 2) h = mix(h ^ (uint64_t(o[k]) << 32 | o[k + 1]));
      return size_t(h);
    }
  };

  ObjectData &_level;
  const PointFaces &_selected;
  const size_t _above;
  KeyedMix _mix;
  std::vector<Copies> _copies;
  std::unordered_map<Order, int, OrderHash> _copiesOf;
  NumberTable _edges;    // a kept edge's key to its number
  NumberTable _buckets;  // a bucket's key (BucketKey) to its number
  NumberTable _partOf;   // a part's key (PartKey) to its number
  std::vector<Part> _parts;
  RegionMarks _offered;  // the vertex orders this call of Candidates has offered

  /// The entry of face f's vertex order, made and put in its parts when new.
  int CopiesOf(int f, const Order &order);
  /// Adds face f as it stands, when it is a triangle on a kept edge whose normal can
  /// meet another.
  void Add(int f);
  int EdgeOf(int a, int b) const;
  /// Cells of a tenth on each axis, numbered from -11 (a unit normal's components lie
  /// within 1.00005, so the numbers stay below 2^14); the last number holds the normals
  /// that meet anything.
  static constexpr int WildCell = 23 * 23 * 23;
  static int Cell(int x, int y, int z) { return ((x + 11) * 23 + (y + 11)) * 23 + (z + 11); }
  /// The key of the bucket of the triangles on the edge that run it from its lower point
  /// to its higher one (runs 1) or back, start at its lower point (first 0), its higher
  /// one (1) or their third (2), have the normal indices of the order at its points, and
  /// a normal in the cell.
  uint64_t BucketKey(int edge, int runs, int first, const Order &order, int low, int high, int cell) const
  {
    const uint64_t normals = _mix(At(order, low, 3), At(order, high, 3));
    return uint64_t(uint32_t(edge)) << 32 | uint64_t(runs) << 31 | uint64_t(first) << 29 | (normals & 0x7FFF) << 14 |
           uint64_t(cell);
  }
  /// The key of the part of bucket whose u at the edge's point z (its lower one: first 0)
  /// and v at the other lie in the cells of 1/450.
  uint64_t PartKey(int bucket, int first, double uCell, double vCell) const
  {
    return _mix(_mix(uint64_t(bucket) << 1 | uint64_t(first), std::bit_cast<uint64_t>(uCell)),
                std::bit_cast<uint64_t>(vCell));
  }
  /// The cell of a coordinate; 0 and -0 are one coordinate, and the cell -0 is the cell 0
  /// (the key takes the cell's bits).
  static double MappingCell(double x)
  {
    const double cell = std::floor(x * 450);
    return cell == 0 ? 0.0 : cell;
  }
  /// The field of the order at point p: 3 its normal index, 6 its u, 9 its v.
  static uint32_t At(const Order &order, int p, size_t field)
  {
    return order[(order[0] == uint32_t(p) ? 0 : order[1] == uint32_t(p) ? 1 : 2) + field];
  }
  static float FloatAt(const Order &order, int p, size_t field) { return std::bit_cast<float>(At(order, p, field)); }
  /// Whether the triangle runs its edge from point low to high.
  static int RunsUp(const Order &order, int low, int high)
  {
    for (size_t k = 0; k < 3; ++k)
      if (order[k] == uint32_t(low) && order[(k + 1) % 3] == uint32_t(high)) return 1;
    return 0;
  }
  template <class F>
  void FromPart(uint64_t key, int own, F &&use);
};

template <class F>
void TriangleCrowds::FromPart(uint64_t key, int own, F &&use)
{
  const NumberSlot *slot = _partOf.Find(key);
  if (!slot) return;
  const Part &part = _parts[size_t(slot->value)];
  if (!part.faces.empty()) use(2 * slot->value);
  for (const int c : part.apart)
  {
    if (c == own || _offered.Marked(c) || _copies[size_t(c)].members.empty()) continue;
    _offered.Mark(c);
    use(2 * c + 1);
  }
}

template <class F>
void TriangleCrowds::Candidates(int a, const Vector3P &normal, F &&use)
{
  const Order order = OrderOf(a);
  const Reach reach = ReachOf(normal);
  _offered.Start(int(_copies.size()));
  const auto own = _copiesOf.find(order);
  const int ownCopies = own == _copiesOf.end() ? -1 : own->second;
  // the cells within 0.05 of the normal on each axis: two at most on each
  int lows[3] = {0, 0, 0}, highs[3] = {-1, -1, -1};
  if (reach == Reach::Cells)
    for (int i = 0; i < 3; ++i)
    {
      lows[i] = int(std::floor((double(normal[i]) - 0.05) * 10));
      highs[i] = int(std::floor((double(normal[i]) + 0.05) * 10));
    }
  for (int k = 0; k < 3; ++k)
  {
    // the edge of vertices 0 and 1, 1 and 2, or 0 and 2: i is the first point the two
    // share in the triangle's order, j the second
    const int i = k == 1 ? 1 : 0, j = k == 0 ? 1 : 2;
    const int z = int(order[size_t(i)]), w = int(order[size_t(j)]);
    const int edge = EdgeOf(z, w);
    if (edge < 0) continue;
    const float u = FloatAt(order, z, 6), v = FloatAt(order, w, 9);
    if (!std::isfinite(u) || !std::isfinite(v)) continue; // the mapping never continues
    const int low = std::min(z, w), high = std::max(z, w);
    const int runs = RunsUp(order, low, high), first = z == low ? 0 : 1;
    // the cells of the mapping within 0.0011: one or two on each coordinate (the same
    // one twice where a coordinate is so large that 0.0011 is lost in it)
    const double uCells[2] = {MappingCell(double(u) - 0.0011), MappingCell(double(u) + 0.0011)};
    const double vCells[2] = {MappingCell(double(v) - 0.0011), MappingCell(double(v) + 0.0011)};
    auto fromBucket = [&](uint64_t bucketKey) {
      const NumberSlot *bucket = _buckets.Find(bucketKey);
      if (!bucket) return;
      for (int m = 0; m < 2; ++m)
        for (int n = 0; n < 2; ++n)
          if ((m == 0 || uCells[1] != uCells[0]) && (n == 0 || vCells[1] != vCells[0]))
            FromPart(PartKey(bucket->value, first, uCells[m], vCells[n]), ownCopies, use);
    };
    for (int way = 0; way < 2; ++way)
      for (int start = 0; start < 3; ++start)
      {
        // from the triangle's first vertex, run the same way: nothing changes
        if (i == 0 && way == runs && start == first) continue;
        fromBucket(BucketKey(edge, way, start, order, low, high, WildCell));
        for (int x = lows[0]; x <= highs[0]; ++x)
          for (int y = lows[1]; y <= highs[1]; ++y)
            for (int c = lows[2]; c <= highs[2]; ++c) fromBucket(BucketKey(edge, way, start, order, low, high, Cell(x, y, c)));
      }
  }
}

} // namespace KorvaneLib
