// Point and face selection helpers of the level's current selection, and the flood fill
// over a neighbour table.
#include "modellib/CEdges.hpp"
#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

void ObjectData::SelectFacesFromPoints()
{
  _sel.Validate();
  for (int f = 0; f < NFaces(); ++f)
  {
    const ObjFace &face = _faces[f];
    bool all = true;
    for (int j = 0; j < face.n && j < MaxFaceVertices && all; ++j) all = _sel.PointSelected(face.vs[j].point);
    _sel.FaceFlagArray()[f] = all ? 1 : 0;
  }
}

// Sets the weight of every vertex of the faces whose selection state is `selected`.
static void WeightVerticesOf(ObjectData &level, bool selected, int weight)
{
  Selection &sel = level.GetSelection();
  sel.Validate();
  for (int f = 0; f < level.NFaces(); ++f)
  {
    if (sel.FaceSelected(f) != selected) continue;
    const ObjFace &face = level.Face(f);
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j) sel.SetPointWeightByte(face.vs[j].point, weight);
  }
}

void ObjectData::SelectPointsOfSelectedFaces()
{
  WeightVerticesOf(*this, true, 255);
}

void ObjectData::UnselectPointsOfUnselectedFaces()
{
  WeightVerticesOf(*this, false, 0);
}

void ObjectData::SyncPointsToFaces()
{
  UnselectPointsOfUnselectedFaces();
  SelectPointsOfSelectedFaces();
}

// The flood fill reaches every point connected to p through points not yet visited,
// whatever the order of the walk: an explicit stack on the heap takes the place of
// recursion, and the table's lists in both directions give each point's neighbours
// without scanning every point.
void ObjectData::FloodSelectPoints(uint8_t *visited, const CEdges &table, int p, bool select)
{
  int np = NPoints();
  if (p < 0 || p >= np) return;
  _sel.Validate();
  AutoArray<int> stack;
  stack.Add(p);
  while (stack.Size() > 0)
  {
    int x = stack.Last();
    stack.Resize(stack.Size() - 1);
    const int *list;
    int count = table.BothWays(x, list);
    for (int l = 0; l < count; ++l)
    {
      int i = list[l];
      if (i >= np || visited[i]) continue;
      visited[i] = 1;
      _sel.Weights()[i] = select ? 255 : 0;
      stack.Add(i);
    }
  }
}

} // namespace KorvaneLib
