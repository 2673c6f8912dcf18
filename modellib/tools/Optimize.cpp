// "optimize": a canonical form of a level for export. Normals are rebuilt, faces with
// repeated points repaired, points sorted by position, faces started at their lowest
// point, repeated faces dropped, and broken sharp edges, normals and texture
// coordinates cleaned.
#include "modellib/FaceT.hpp"
#include "modellib/TotalOrder.hpp"
#include "modellib/tools/Checks.hpp"
#include "modellib/tools/weld/Welding.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace KorvaneLib
{

namespace
{

// Descending y, then x, then z; NaN coordinates after all numbers.
bool PointBefore(const ObjPoint &a, const ObjPoint &b)
{
  if (int c = CompareTotal(b.y, a.y)) return c < 0;
  if (int c = CompareTotal(b.x, a.x)) return c < 0;
  return CompareTotal(b.z, a.z) < 0;
}

void SortPoints(ObjectData &level)
{
  const int np = level.NPoints();
  std::vector<int> order(static_cast<size_t>(np));
  for (int i = 0; i < np; ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return PointBefore(level.Point(a), level.Point(b)); });
  AutoArray<int> map;
  map.Resize(np);
  for (int pos = 0; pos < np; ++pos) map[order[size_t(pos)]] = pos;
  level.PermutePoints(map.Data(), np);
}

// Rotates the face so that its vertex with the lowest point index comes first.
void StartAtLowestPoint(ObjectData &level, int f)
{
  FaceT face(level, f);
  int n = face.N() < 0 ? 0 : face.N() > MaxFaceVertices ? MaxFaceVertices : face.N();
  int low = 0;
  for (int k = 1; k < n; ++k)
    if (face.GetPoint(k) < face.GetPoint(low)) low = k;
  if (low == 0) return;
  FaceT copy(face);
  for (int k = 0; k < n; ++k) copy.CopyVertexTo(face, k, (k + low) % n);
}

bool SameFace(const ObjFace &a, const ObjFace &b)
{
  if (a.n != b.n) return false;
  for (int k = 0; k < a.n && k < MaxFaceVertices; ++k)
    if (a.vs[k].point != b.vs[k].point) return false;
  return true;
}

// Faces with fewer than three vertices and every face equal to a lower-numbered one.
void DeleteRepeatedFaces(ObjectData &level)
{
  const int nf = level.NFaces();
  std::vector<int> order(static_cast<size_t>(nf));
  for (int i = 0; i < nf; ++i) order[size_t(i)] = i;
  auto key = [&](int f) {
    const ObjFace &face = level.Face(f);
    std::vector<int> k{face.n};
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j) k.push_back(face.vs[j].point);
    return k;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  Selection drop(&level);
  drop.Validate();
  for (size_t i = 0; i < order.size(); ++i)
  {
    int f = order[i];
    bool repeated = i > 0 && SameFace(level.Face(order[i - 1]), level.Face(f));
    if (level.Face(f).n < 3 || repeated) drop.FaceFlagArray()[f] = 1;
  }
  if (drop.NFaces() > 0) level.DeleteSelectedFaces(&drop);
}

void CleanSharpEdges(ObjectData &level)
{
  AutoArray<SharpEdge> &edges = level.SharpEdges();
  const int np = level.NPoints();
  for (int i = edges.Size() - 1; i >= 0; --i)
  {
    const SharpEdge &e = edges[i];
    if (e.first == e.second || e.first < 0 || e.first >= np || e.second < 0 || e.second >= np) edges.Delete(i);
  }
  for (int i = edges.Size() - 1; i > 0; --i)
    if (edges[i] == edges[i - 1]) edges.Delete(i);
}

} // namespace

void Optimize(ObjectData &level)
{
  level.RecalcNormals();
  MergePoints(level, false, nullptr, 0);
  SortPoints(level);
  for (int f = 0; f < level.NFaces(); ++f) StartAtLowestPoint(level, f);
  DeleteRepeatedFaces(level);
  CleanSharpEdges(level);
  for (Vector3P &n : level.Normals())
    if (!n.IsFinite()) n = Vector3P(0, 0, 0);
  if (ObjUVSet *set = level.GetActiveUVSet())
    for (UVPair &uv : set->Coords())
      if (!(std::fabs(uv.u) < 100000.0f) || !(std::fabs(uv.v) < 100000.0f)) uv = UVPair{0, 0};
}

} // namespace KorvaneLib
