// Rebuilding the normals of a level from its geometry.
//
// Every ordinary face vertex gets the normal of its point shared with every face that
// can be reached from it through smooth neighbours that all hold the point; the
// normal is the sum of the corner vectors of those vertices, normalised. Midpoint,
// radial and flat faces get normals of their own, and a point with the fixed-normal flag
// keeps the vector it had. The spread over the neighbours runs on a heap stack, so no
// model is too large for it.
//
// The spread only asks which faces a face's neighbours are, never in what order: every
// face it reaches gets the same index, so the faces it reaches do not depend on the order
// of the lists. It goes over the grouped graph: the faces across a crowded edge (copies
// of a face run both ways, a hinge of faces on one edge) are one group, gone round once
// for each point however many faces name it (IndexAssigner). The graph written out, a
// list for every face, is the plain route (FaceGraphRoute::Plain).
#include "modellib/CEdges.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/ObjectData.hpp"
#include "support/base/ProgressBar.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <span>
#include <vector>

namespace KorvaneLib
{

namespace
{

// Squared length below which a corner vector cancels the sum gathered so far.
constexpr float CancelledNormal2 = 1e-12f;

// A face with a point outside the level (the readers and setVertices refuse one, but a
// level built in code may hold it: its vertex normals would read past the points) or a
// triangle with a repeated point has no normal.
bool IsFaceValidForNormals(const ObjectData &level, const ObjFace &face)
{
  for (int k = 0; k < UsedVertexCount(face); ++k)
    if (face.vs[k].point < 0 || face.vs[k].point >= level.NPoints()) return false;
  if (face.n != 3) return true;
  int a = face.vs[0].point, b = face.vs[1].point, c = face.vs[2].point;
  return a != b && b != c && a != c;
}

int FirstVertexOf(const ObjFace &face, int point)
{
  for (int k = 0; k < UsedVertexCount(face); ++k)
    if (face.vs[k].point == point) return k;
  return -1;
}

bool SharpInSortedList(const void *context, int a, int b)
{
  const AutoArray<SharpEdge> &edges = *static_cast<const AutoArray<SharpEdge> *>(context);
  SharpEdge e{a < b ? a : b, a < b ? b : a};
  return std::binary_search(edges.begin(), edges.end(), e);
}

// Index assignment over the graph. handled holds, per face, a bit per vertex slot: the
// point of that slot (its first slot in the face) has been spread from there.
//
// A spread gives every face it reaches the index it is about to append, and a later
// spread that reaches a face gives it its own, higher, index: what a face keeps is the
// highest index of the spreads that reached it. So the members of a group that hold the
// point are reached in full the first time any spread goes round that group (they are
// all handled from then on), and later spreads only note that they went round it; each
// member takes the highest noted index at the end. d faces on one edge cost d, not d^2.
class IndexAssigner
{
  ObjectData &_level;
  const GroupedFaceAdjacency &_graph;
  std::vector<int> _last; // per set of the members of a group that hold a point: the last spread's index, or -1
  AutoArray<uint8_t> _handled;
  AutoArray<int> _stack;

public:
  IndexAssigner(ObjectData &level, const GroupedFaceAdjacency &graph) : _level(level), _graph(graph)
  {
    _handled.Resize(level.NFaces());
    for (uint8_t &h : _handled) h = 0;
  }

  bool Handled(int face, int slot) const { return (_handled[face] >> slot) & 1; }

  // Every face reachable from f through neighbours that hold point p takes the index
  // at its first vertex of p.
  void Flood(int f, int slot, int point, int index)
  {
    _handled[f] |= uint8_t(1 << slot);
    _stack.Clear();
    _stack.Add(f);
    auto reach = [&](int c, int k) {
      if (Handled(c, k)) return;
      _handled[c] |= uint8_t(1 << k);
      _stack.Add(c);
    };
    while (_stack.Size() > 0)
    {
      int g = _stack[_stack.Size() - 1];
      _stack.Resize(_stack.Size() - 1);
      for (int e = _graph.Begin(g); e < _graph.End(g); ++e)
      {
        const int item = _graph.items[e];
        if (!GroupedFaceAdjacency::IsGroup(item))
        {
          ObjFace &face = _level.Face(item);
          int k = FirstVertexOf(face, point);
          if (k < 0) continue;
          reach(item, k);
          face.vs[k].normal = index;
          continue;
        }
        const GroupedFaceAdjacency::Holding members =
          _graph.MembersHolding(_level, GroupedFaceAdjacency::GroupOf(item), point);
        if (members.faces.empty()) continue;
        if (_last.size() < size_t(_graph.HoldingIds())) _last.resize(size_t(_graph.HoldingIds()), -1);
        int &last = _last[size_t(members.id)];
        if (last < 0)
          for (const int c : members.faces) reach(c, FirstVertexOf(_level.Face(c), point));
        last = index;
      }
    }
  }

  void Run()
  {
    ObjectData &level = _level;
    AutoArray<int> fixedIndex;
    fixedIndex.Resize(level.NPoints());
    for (int &i : fixedIndex) i = -1;
    ProgressBar<int> progress(level.NFaces());
    for (int f = 0; f < level.NFaces(); ++f)
    {
      progress.SetPos(f);
      ObjFace &face = level.Face(f);
      if (!IsFaceValidForNormals(level, face)) continue;
      const int n = UsedVertexCount(face);
      FaceFlags kind = face.flags & FaceKindMask;
      FaceT accessor(level, f);
      if (kind == FaceKindMidpointNormals)
        for (int i = 0; i < n; ++i)
        {
          Vector3P a = accessor.Position(i - 1), b = accessor.Position(i + 1), p = accessor.Position(i);
          face.vs[i].normal = level.AddNormal((a + b) * 0.5f - p);
        }
      else if (kind == FaceKindRadialNormals)
        for (int i = 0; i < n; ++i) face.vs[i].normal = level.AddNormal(accessor.Position(i).Normalized());
      else if (kind == FaceKindFlat)
      {
        int index = level.AddNormal(accessor.CalculateNormal());
        for (int i = 0; i < n; ++i) face.vs[i].normal = index;
      }
      else
        for (int i = 0; i < n; ++i)
        {
          int p = face.vs[i].point;
          if (p < 0 || p >= level.NPoints()) continue;
          if (level.Point(p).flags & PointFlagFixedNormal)
          {
            if (fixedIndex[p] < 0) fixedIndex[p] = level.AddNormal(Vector3P(0, 0, 0));
            face.vs[i].normal = fixedIndex[p];
            continue;
          }
          int slot = FirstVertexOf(face, p);
          if (Handled(f, slot)) continue;
          int index = level.NNormals();
          Flood(f, slot, p, index);
          face.vs[i].normal = index;
          level.AddNormal(Vector3P(0, 0, 0));
        }
    }
    // The members of the groups take the index of the last spread that reached them.
    for (int id = 0; id < int(_last.size()); ++id)
    {
      if (_last[size_t(id)] < 0) continue;
      const GroupedFaceAdjacency::Holding members = _graph.HoldingOf(level, id);
      for (const int c : members.faces)
      {
        ObjFace &face = level.Face(c);
        int &normal = face.vs[FirstVertexOf(face, members.point)].normal;
        normal = std::max(normal, _last[size_t(id)]);
      }
    }
  }
};

void AssignIndices(ObjectData &level, SharpEdgeTest sharp, const void *context, FaceGraphRoute route)
{
  GroupedFaceAdjacency graph;
  BuildGroupedFaceAdjacency(level, graph, sharp, context, NormalGraphFilter, route == FaceGraphRoute::Grouped);
  IndexAssigner(level, graph).Run();
}

} // namespace

void ObjectData::SaveFixedNormals(AutoArray<Vector3P> &normals) const
{
  normals.Resize(NPoints());
  for (Vector3P &n : normals) n = Vector3P(0, 0, 0);
  for (const ObjFace &face : _faces)
    for (int k = 0; k < UsedVertexCount(face); ++k)
    {
      int p = face.vs[k].point, i = face.vs[k].normal;
      if (p < 0 || p >= NPoints() || !(Point(p).flags & PointFlagFixedNormal)) continue;
      if (i >= 0 && i < NNormals()) normals[p] = Normal(i);
    }
}

void ObjectData::ResetNormalIndices()
{
  for (ObjFace &face : _faces)
    for (FaceVertex &v : face.vs) v.normal = 0;
}

void ObjectData::AssignNormalIndices(const CEdges &sharp)
{
  AssignIndices(*this, SharpEdgeInTable, &sharp, FaceGraphRoute::Grouped);
}

void ObjectData::AccumulateNormals(const AutoArray<Vector3P> &fixedNormals)
{
  for (int f = 0; f < NFaces(); ++f)
  {
    ObjFace &face = _faces[f];
    FaceFlags kind = face.flags & FaceKindMask;
    if (kind == FaceKindMidpointNormals || kind == FaceKindRadialNormals || kind == FaceKindFlat) continue;
    if (!IsFaceValidForNormals(*this, face)) continue;
    FaceT accessor(*this, f);
    int separate = -1;
    for (int j = 0; j < UsedVertexCount(face); ++j)
    {
      int p = face.vs[j].point, index = face.vs[j].normal;
      if (index < 0 || index >= NNormals()) continue;
      if (Point(p).flags & PointFlagFixedNormal)
      {
        _normals[index] = p < fixedNormals.Size() ? fixedNormals[p] : Vector3P(0, 0, 0);
        continue;
      }
      Vector3P c = accessor.VertexNormal(j);
      c = Vector3P(c.X() == FLT_MAX ? 0 : c.X(), c.Y() == FLT_MAX ? 0 : c.Y(), c.Z() == FLT_MAX ? 0 : c.Z());
      if (kind == FaceKindReversed) c = -c;
      Vector3P sum = _normals[index] + c;
      const Vector3P &gathered = _normals[index];
      bool zero = gathered.X() == 0 && gathered.Y() == 0 && gathered.Z() == 0;
      if (sum.SquareSize() < CancelledNormal2 && !zero)
      {
        if (separate < 0) separate = AddNormal(c);
        face.vs[j].normal = separate;
      }
      else
        _normals[index] = sum;
    }
  }
  for (Vector3P &n : _normals) n.Normalize();
}

void ObjectData::RecalcNormals(FaceGraphRoute route)
{
  AutoArray<Vector3P> fixedNormals;
  SaveFixedNormals(fixedNormals);
  _normals.Clear();
  ResetNormalIndices();
  // The list is ordered by the editing operations; a copy in order serves every list.
  AutoArray<SharpEdge> sharp;
  sharp.Resize(_sharpEdges.Size());
  for (int i = 0; i < sharp.Size(); ++i)
  {
    const SharpEdge &e = _sharpEdges[i];
    sharp[i] = SharpEdge{std::min(e.first, e.second), std::max(e.first, e.second)};
  }
  std::sort(sharp.begin(), sharp.end());
  AssignIndices(*this, SharpInSortedList, &sharp, route);
  AccumulateNormals(fixedNormals);
}

} // namespace KorvaneLib
