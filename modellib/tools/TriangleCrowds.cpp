#include "modellib/tools/TriangleCrowds.hpp"

#include "modellib/tools/GeometryHelpers.hpp"

namespace KorvaneLib
{

TriangleCrowds::Reach TriangleCrowds::ReachOf(const Vector3P &normal)
{
  const double x = normal.X(), y = normal.Y(), z = normal.Z();
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return Reach::Nothing;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return Reach::Anything;
  const double size2 = x * x + y * y + z * z;
  return size2 < 0.5 ? Reach::Infinite : size2 <= 1.0001 ? Reach::Cells : Reach::Anything;
}

TriangleCrowds::TriangleCrowds(ObjectData &level, const PointFaces &selected, size_t above)
  : _level(level), _selected(selected), _above(above)
{
  // the faces of the points of many faces, each once; an edge needs two such points
  int crowded = 0;
  for (int p = 0; p < selected.NPoints() && crowded < 2; ++p) crowded += selected.Of(p).size() > above;
  if (crowded < 2) return;
  RegionMarks seen;
  seen.Start(level.NFaces());
  for (int p = 0; p < selected.NPoints(); ++p)
    if (selected.Of(p).size() > above)
      for (const int f : selected.Of(p))
      {
        if (seen.Marked(f)) continue;
        seen.Mark(f);
        Add(f);
      }
}

int TriangleCrowds::EdgeOf(int a, int b) const
{
  const NumberSlot *slot = a == b ? nullptr : _edges.Find(UndirectedEdgeKey(a, b));
  return slot ? slot->value : -1;
}

bool TriangleCrowds::Crowded(int a, int b) const
{
  return a != b && _selected.Of(a).size() > _above && _selected.Of(b).size() > _above;
}

int TriangleCrowds::CopiesOf(int f, const std::array<int, 3> &points)
{
  const auto [at, added] = _copiesOf.try_emplace(points, int(_copies.size()));
  const int c = at->second;
  if (!added) return c;
  // the normal of every face of these points in this order, as the join computes it
  const Vector3P normal = FaceT(_level, f).CalculateNormal();
  Copies copies;
  copies.points = points;
  copies.reach = ReachOf(normal);
  if (copies.reach == Reach::Cells || copies.reach == Reach::Anything)
  {
    int cell = WildCell;
    if (copies.reach == Reach::Cells)
      cell = Cell(int(std::floor(double(normal.X()) * 10)), int(std::floor(double(normal.Y()) * 10)),
                  int(std::floor(double(normal.Z()) * 10)));
    for (int k = 0; k < 3; ++k)
    {
      const int a = points[size_t(k)], b = points[size_t((k + 1) % 3)];
      if (!Crowded(a, b)) continue;
      const uint64_t edgeKey = UndirectedEdgeKey(a, b);
      bool new_;
      NumberSlot &edge = _edges.FindOrAdd(edgeKey, new_);
      if (new_)
      {
        edge.key = edgeKey;
        edge.value = int(_edges.Count()) - 1;
      }
      const int low = std::min(a, b), high = std::max(a, b);
      const int first = points[0] == low ? 0 : points[0] == high ? 1 : 2;
      const uint64_t key = BucketKey(edge.value, RunsUp(points, low, high), first, cell);
      NumberSlot &bucket = _bucketOf.FindOrAdd(key, new_);
      if (new_)
      {
        bucket.key = key;
        bucket.value = int(_buckets.size());
        _buckets.emplace_back();
      }
      copies.buckets[k] = bucket.value;
    }
  }
  _copies.push_back(std::move(copies));
  return c;
}

void TriangleCrowds::Add(int f)
{
  const ObjFace &face = _level.Face(f);
  if (face.n != 3) return;
  const std::array<int, 3> points = {face.vs[0].point, face.vs[1].point, face.vs[2].point};
  if (!Crowded(points[0], points[1]) && !Crowded(points[1], points[2]) && !Crowded(points[2], points[0])) return;
  const int c = CopiesOf(f, points);
  Copies &copies = _copies[size_t(c)];
  if (copies.reach != Reach::Cells && copies.reach != Reach::Anything) return;
  copies.members.insert(f);
  if (copies.apart) return;
  if (copies.members.size() <= ManyCopies)
  {
    for (const int b : copies.buckets)
      if (b >= 0) _buckets[size_t(b)].faces.insert(f);
    return;
  }
  // now many: their faces leave the buckets' faces for an entry of their own
  copies.apart = true;
  for (const int b : copies.buckets)
  {
    if (b < 0) continue;
    for (const int g : copies.members)
      if (g != f) _buckets[size_t(b)].faces.erase(g);
    _buckets[size_t(b)].apart.push_back(c);
  }
}

void TriangleCrowds::Changed(int f, const std::array<int, 3> &before)
{
  const auto at = _copiesOf.find(before);
  if (at != _copiesOf.end())
  {
    Copies &copies = _copies[size_t(at->second)];
    if (copies.members.erase(f) && !copies.apart)
      for (const int b : copies.buckets)
        if (b >= 0) _buckets[size_t(b)].faces.erase(f);
  }
  Add(f);
}

} // namespace KorvaneLib
