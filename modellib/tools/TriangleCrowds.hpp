#pragma once
// The selected triangles that crowd an edge, for squarizing (SplitJoin.hpp): a triangle
// tries, from the highest down, every lower selected face that holds two of its points,
// so copies of a triangle, or a hinge of triangles on one edge, would make each try all
// the others. Where both points of an edge have more faces than a bound, the triangles on
// it are kept here instead, so that a triangle meets only those that its try may change
// or that may take it:
//   - a try changes nothing unless the two unit normals (FaceT::CalculateNormal) meet
//     within the join's 0.999, so the triangles are kept by the cell of their normal, and
//     a triangle looks at the cells within 0.05 of its own on each axis (outside them the
//     dot product stays below 0.99886);
//   - a triangle that starts at the first point the two share and runs their edge the
//     same way is neither turned nor taken, so those are passed over whole;
//   - its own copies (the same points from the same vertex) neither; the copies of a
//     vertex order that has many are kept apart from the others, so that the triangle
//     passes over its own at once.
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
  /// Calls use(s) for each set s (a number for FacesOf) on the kept edges of triangle a,
  /// of normal reach Cells or Infinite, as it stands now, that holds the faces that may
  /// take it or change in its try; each set once. The sets may hold its own copies too,
  /// which nothing changes: the caller passes them over, and walks the faces below a.
  template <class F>
  void Candidates(int a, const Vector3P &normal, F &&use);
  const Faces &FacesOf(int set) const
  {
    return set % 2 ? _copies[size_t(set / 2)].members : _buckets[size_t(set / 2)].faces;
  }
  /// Face f changed in a try: before holds its points as they were; it is now turned, or
  /// a quad.
  void Changed(int f, const std::array<int, 3> &before);

private:
  /// The copies of a vertex order that has more faces than this are kept apart.
  static constexpr size_t ManyCopies = 8;
  /// The faces of one vertex order of three points.
  struct Copies
  {
    std::array<int, 3> points;
    Reach reach;
    bool apart = false; // the faces are kept here, not in the faces of the buckets
    int buckets[3] = {-1, -1, -1};
    Faces members;
  };
  /// The triangles of one edge that run it one way, start at one of its points or at
  /// their third, and whose normal lies in one cell.
  struct Bucket
  {
    Faces faces;              // those of the vertex orders of few copies
    std::vector<int> apart;   // the vertex orders of many
  };
  struct PointsHash
  {
    KeyedMix mix;
    size_t operator()(const std::array<int, 3> &p) const
    {
      return size_t(mix(mix(uint64_t(uint32_t(p[0])), uint64_t(uint32_t(p[1]))), uint64_t(uint32_t(p[2]))));
    }
  };

  ObjectData &_level;
  const PointFaces &_selected;
  const size_t _above;
  std::vector<Copies> _copies;
  std::unordered_map<std::array<int, 3>, int, PointsHash> _copiesOf;
  NumberTable _edges;     // a kept edge's key to its number
  NumberTable _bucketOf;  // (edge, direction, first point, cell) to its bucket
  std::vector<Bucket> _buckets;
  RegionMarks _offered;   // the vertex orders this call of Candidates has offered

  /// The vertex order of face f's points, made and put in its buckets when new.
  int CopiesOf(int f, const std::array<int, 3> &points);
  /// Adds face f as it stands, when it is a triangle on a kept edge whose normal can
  /// meet another.
  void Add(int f);
  int EdgeOf(int a, int b) const;
  /// Cells of a tenth on each axis, numbered from -11 (a unit normal's components lie
  /// within 1.00005); the last number holds the normals that meet anything.
  static constexpr int WildCell = 23 * 23 * 23;
  static int Cell(int x, int y, int z) { return ((x + 11) * 23 + (y + 11)) * 23 + (z + 11); }
  /// The bucket of the triangles on the edge that run it from its lower point to its
  /// higher one (runs 1) or back, start at its lower point (first 0), its higher one (1)
  /// or their third (2), and whose normal lies in the cell.
  static uint64_t BucketKey(int edge, int runs, int first, int cell)
  {
    return uint64_t(uint32_t(edge)) << 32 | uint64_t(runs) << 31 | uint64_t(first) << 29 | uint64_t(cell);
  }
  /// Whether the triangle runs its edge from point low to high.
  static int RunsUp(const std::array<int, 3> &points, int low, int high)
  {
    for (int k = 0; k < 3; ++k)
      if (points[size_t(k)] == low && points[size_t((k + 1) % 3)] == high) return 1;
    return 0;
  }
  template <class F>
  void FromBucket(uint64_t key, int own, F &&use);
};

template <class F>
void TriangleCrowds::FromBucket(uint64_t key, int own, F &&use)
{
  const NumberSlot *slot = _bucketOf.Find(key);
  if (!slot) return;
  const Bucket &bucket = _buckets[size_t(slot->value)];
  if (!bucket.faces.empty()) use(2 * slot->value);
  for (const int c : bucket.apart)
  {
    if (c == own || _offered.Marked(c) || _copies[size_t(c)].members.empty()) continue;
    _offered.Mark(c);
    use(2 * c + 1);
  }
}

template <class F>
void TriangleCrowds::Candidates(int a, const Vector3P &normal, F &&use)
{
  const ObjFace &face = _level.Face(a);
  const std::array<int, 3> points = {face.vs[0].point, face.vs[1].point, face.vs[2].point};
  const Reach reach = ReachOf(normal);
  _offered.Start(int(_copies.size()));
  const auto own = _copiesOf.find(points);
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
    // share in the triangle's order
    const int i = k == 1 ? 1 : 0, j = k == 0 ? 1 : 2;
    const int edge = EdgeOf(points[size_t(i)], points[size_t(j)]);
    if (edge < 0) continue;
    const int low = std::min(points[size_t(i)], points[size_t(j)]), high = std::max(points[size_t(i)], points[size_t(j)]);
    const int runs = RunsUp(points, low, high), first = points[size_t(i)] == low ? 0 : 1;
    for (int way = 0; way < 2; ++way)
      for (int start = 0; start < 3; ++start)
      {
        // from the triangle's first vertex, run the same way: nothing changes
        if (i == 0 && way == runs && start == first) continue;
        FromBucket(BucketKey(edge, way, start, WildCell), ownCopies, use);
        for (int x = lows[0]; x <= highs[0]; ++x)
          for (int y = lows[1]; y <= highs[1]; ++y)
            for (int z = lows[2]; z <= highs[2]; ++z)
              FromBucket(BucketKey(edge, way, start, Cell(x, y, z)), ownCopies, use);
      }
  }
}

} // namespace KorvaneLib
