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
// whatever the order of the walk; an explicit stack on the heap takes the place of
// recursion, and the table is first turned into lists in both directions so that each
// point's neighbours are found without scanning every point.
void ObjectData::FloodSelectPoints(uint8_t *visited, const CEdges &table, int p, bool select)
{
  int np = NPoints();
  if (p < 0 || p >= np) return;
  _sel.Validate();
  int columns = table.NVertices() < np ? table.NVertices() : np;

  // neighbours of x in both directions: starts[x] .. starts[x + 1] in links
  AutoArray<int> starts, links;
  starts.Resize(np + 1);
  for (int i = 0; i <= np; ++i) starts[i] = 0;
  auto forEachEdge = [&](auto &&visit) {
    for (int v = 0; v < columns; ++v)
      for (int k = 0;; ++k)
      {
        int a = table.GetEdge(v, k);
        if (a < 0) break;
        if (a < np) visit(v, a);
      }
  };
  forEachEdge([&](int v, int a) {
    ++starts[v + 1];
    ++starts[a + 1];
  });
  for (int i = 0; i < np; ++i) starts[i + 1] += starts[i];
  links.Resize(starts[np]);
  AutoArray<int> fill(starts);
  forEachEdge([&](int v, int a) {
    links[fill[v]++] = a;
    links[fill[a]++] = v;
  });

  AutoArray<int> stack;
  stack.Add(p);
  while (stack.Size() > 0)
  {
    int x = stack.Last();
    stack.Resize(stack.Size() - 1);
    for (int l = starts[x]; l < starts[x + 1]; ++l)
    {
      int i = links[l];
      if (visited[i]) continue;
      visited[i] = 1;
      _sel.Weights()[i] = select ? 255 : 0;
      stack.Add(i);
    }
  }
}

} // namespace KorvaneLib
