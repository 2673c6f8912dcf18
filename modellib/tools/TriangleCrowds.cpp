/*
 * Files the triangles on crowded edges under hashed keys that the header's Candidates rebuilds to
 * find partners. The constructor passes the faces of crowded points to Add, which asks CopiesOf
 * for the entry of their vertex order; normal and parts are worked out once per order and reused
 * by its copies. A key built here must match the one Candidates asks for, or partners are missed.
 */
#include "modellib/tools/TriangleCrowds.hpp"

#include "modellib/tools/GeometryHelpers.hpp"

namespace KorvaneLib
{

// NaN is tested first because it is not finite either and would otherwise count as Anything. The
// bound 1.0001 keeps the components within the numbers Cell can hold: (0, 0, 0) gives Infinite,
// (0, 0, 1) gives Cells.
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
  // With no entry made, Empty holds and SquarizeSelection falls back to the plain lists.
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

// Also -1 for a crowded edge on which CopiesOf has filed nothing.
int TriangleCrowds::EdgeOf(int a, int b) const
{
  const NumberSlot *slot = a == b ? nullptr : _edges.Find(UndirectedEdgeKey(a, b));
  return slot ? slot->value : -1;
}

bool TriangleCrowds::Crowded(int a, int b) const
{
  return a != b && _selected.Of(a).size() > _above && _selected.Of(b).size() > _above;
}

TriangleCrowds::Order TriangleCrowds::OrderOf(int f) const
{
  const ObjFace &face = _level.Face(f);
  const FaceT accessor(_level, f);
  Order order;
  for (int k = 0; k < 3; ++k)
  {
    const UVPair uv = accessor.GetUV(k);
    order[size_t(k)] = uint32_t(face.vs[k].point);
    order[size_t(k) + 3] = uint32_t(face.vs[k].normal);
    // Compared as bits, a NaN equals itself, while 0 and -0 make different orders.
    order[size_t(k) + 6] = std::bit_cast<uint32_t>(uv.u);
    order[size_t(k) + 9] = std::bit_cast<uint32_t>(uv.v);
  }
  return order;
}

int TriangleCrowds::CopiesOf(int f, const Order &order)
{
  // The number stored is the index that the push_back at the end fills, so nothing in between may
  // grow _copies.
  const auto [at, added] = _copiesOf.try_emplace(order, int(_copies.size()));
  const int c = at->second;
  if (!added) return c;
  // the normal of every face of this vertex order, as the join computes it
  const Vector3P normal = FaceT(_level, f).CalculateNormal();
  Copies copies;
  copies.reach = ReachOf(normal);
  // The other reaches get an entry without parts, so Add drops their faces: a normal without
  // length meets only infinities, and triangles with those walk the plain lists.
  if (copies.reach == Reach::Cells || copies.reach == Reach::Anything)
  {
    int cell = WildCell;
    if (copies.reach == Reach::Cells)
      cell = Cell(int(std::floor(double(normal.X()) * 10)), int(std::floor(double(normal.Y()) * 10)),
                  int(std::floor(double(normal.Z()) * 10)));
    for (int k = 0; k < 3; ++k)
    {
      const int a = int(order[size_t(k)]), b = int(order[size_t((k + 1) % 3)]);
      if (!Crowded(a, b)) continue;
      bool added_;
      const uint64_t edgeKey = UndirectedEdgeKey(a, b);
      NumberSlot &edge = _edges.FindOrAdd(edgeKey, added_);
      if (added_) edge = NumberSlot{edgeKey, int(_edges.Count()) - 1};
      const int low = std::min(a, b), high = std::max(a, b);
      // For points (7, 9, 4) and the edge 9-4, low is 4 and high is 9; vertex 0 is neither, so
      // start is 2, and the edge runs down.
      const int start = int(order[0]) == low ? 0 : int(order[0]) == high ? 1 : 2;
      const uint64_t key = BucketKey(edge.value, RunsUp(order, low, high), start, order, low, high, cell);
      NumberSlot &bucket = _buckets.FindOrAdd(key, added_);
      if (added_) bucket = NumberSlot{key, int(_buckets.Count()) - 1};
      // once with each point of the edge first; a coordinate without a number never
      // continues a mapping
      for (int first = 0; first < 2; ++first)
      {
        const float u = FloatAt(order, first ? high : low, 6), v = FloatAt(order, first ? low : high, 9);
        if (!std::isfinite(u) || !std::isfinite(v)) continue;
        // A u of 0.5 is filed in cell 225; a triangle with the same u looks in cells 224 and 225.
        const uint64_t partKey = PartKey(bucket.value, first, MappingCell(u), MappingCell(v));
        NumberSlot &part = _partOf.FindOrAdd(partKey, added_);
        if (added_)
        {
          part = NumberSlot{partKey, int(_parts.size())};
          _parts.emplace_back();
        }
        copies.parts.push_back(part.value);
      }
    }
  }
  _copies.push_back(std::move(copies));
  return c;
}

void TriangleCrowds::Add(int f)
{
  const ObjFace &face = _level.Face(f);
  if (face.n != 3) return;
  const Order order = OrderOf(f);
  if (!Crowded(int(order[0]), int(order[1])) && !Crowded(int(order[1]), int(order[2])) &&
      !Crowded(int(order[2]), int(order[0])))
    return;
  const int c = CopiesOf(f, order);
  Copies &copies = _copies[size_t(c)];
  if (copies.parts.empty()) return;
  copies.members.insert(f);
  if (copies.apart) return;
  if (copies.members.size() <= ManyCopies)
  {
    for (const int p : copies.parts) _parts[size_t(p)].faces.insert(f);
    return;
  }
  // now many: their faces leave the parts' faces for an entry of their own
  copies.apart = true;
  // The ninth copy moves the eight before it out of each part; f itself was never put there. The
  // order stays apart even if its members dwindle later.
  for (const int p : copies.parts)
  {
    for (const int g : copies.members)
      if (g != f) _parts[size_t(p)].faces.erase(g);
    _parts[size_t(p)].apart.push_back(c);
  }
}

// Call it after the change, with the order from before: that order finds the old entry, and the
// face's present state decides the new one.
void TriangleCrowds::Changed(int f, const Order &before)
{
  const auto at = _copiesOf.find(before);
  if (at != _copiesOf.end())
  {
    Copies &copies = _copies[size_t(at->second)];
    if (copies.members.erase(f) && !copies.apart)
      for (const int p : copies.parts) _parts[size_t(p)].faces.erase(f);
  }
  // A quad is turned away here, so it just leaves the index.
  Add(f);
}

} // namespace KorvaneLib
