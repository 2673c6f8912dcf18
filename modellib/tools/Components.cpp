// Connected components: points joined through face edges, found by a flood fill over
// the point-neighbour table (on the heap, for any size of model), saved as numbered
// named selections.
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/Topology.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

namespace KorvaneLib
{

namespace
{

void ComponentName(char (&name)[32], int n)
{
  std::snprintf(name, sizeof name, "Component%02d", n);
}

} // namespace

void RemoveComponents(ObjectData &level)
{
  for (int s = 0; s < MaxNamedSelections; ++s)
  {
    const char *name = level.NamedSelectionName(s);
    if (name && (std::strncmp(name, "Component", 9) == 0 || std::strncmp(name, "cc_", 3) == 0))
      level.DeleteNamedSelection(name);
  }
}

int CreateComponents(ObjectData &level, const Selection *filter)
{
  Selection saved(level.GetSelection());
  const int np = level.NPoints();
  AutoArray<uint8_t> visited;
  visited.Resize(np);
  for (uint8_t &v : visited) v = 0;
  CEdges table(np);
  for (const ObjFace &face : level.Faces())
  {
    int n = UsedVertices(face);
    for (int k = 0; k < n; ++k) table.SetEdge(face.vs[k].point, face.vs[(k + 1) % n].point);
  }
  RemoveComponents(level);
  int count = 0;
  for (int i = 0; i < np; ++i)
  {
    if (visited[i]) continue;
    level.ClearSelection();
    level.GetSelection().SetPointWeightByte(i, 255);
    visited[i] = 1;
    level.FloodSelectPoints(visited.Data(), table, i, true);
    level.SelectFacesFromPoints();
    if (filter) level.UseSelection(2, *filter);
    if (level.GetSelection().IsEmpty()) continue;
    char name[32];
    ComponentName(name, ++count);
    level.SaveNamedSelection(name);
  }
  level.UseSelection(0, saved);
  return count;
}

void SelectNonConvexPoints(ObjectData &level)
{
  const Selection &sel = level.GetSelection();
  Selection marked(&level);
  marked.Validate();
  struct Plane
  {
    Vector3P n, q;
  };
  std::vector<Plane> planes;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    const ObjFace &face = level.Face(f);
    if (UsedVertices(face) == 0) continue;
    FaceT accessor(level, f);
    planes.push_back(Plane{accessor.NormalSum(), accessor.Position(0)});
  }
  // A point is marked by the first plane found that it lies behind. The search starts
  // at the plane that marked the point before: neighbouring points tend to lie behind
  // the same planes, so on a bent surface a point costs a few tests. A point in front
  // of every plane (a convex component) is tested against all of them.
  const size_t count = planes.size();
  size_t last = 0;
  for (int i = 0; i < level.NPoints() && count > 0; ++i)
  {
    if (!sel.PointSelected(i)) continue;
    const Vector3P p = PointPos(level, i);
    for (size_t t = 0; t < count; ++t)
    {
      const size_t at = last + t < count ? last + t : last + t - count;
      if (PassesPlane(p, planes[at].n, planes[at].q)) continue;
      marked.Weights()[i] = 255;
      last = at;
      break;
    }
  }
  if (marked.NPoints() == 0)
  {
    marked = sel;
    SelectDuplicateFaces(level, &marked);
  }
  level.UseSelection(0, marked);
}

// Runs work with each saved component in turn loaded as the current selection.
template <class F>
static void ForEachComponent(ObjectData &level, F work)
{
  char name[32];
  for (int n = 1;; ++n)
  {
    ComponentName(name, n);
    if (!level.UseNamedSelection(name)) break;
    work();
  }
}

void CheckConvexComponents(ObjectData &level)
{
  Selection result(&level);
  CreateComponents(level, nullptr);
  ForEachComponent(level, [&] {
    SelectNonConvexPoints(level);
    result += level.GetSelection();
  });
  level.UseSelection(0, result);
}

void ComponentsConvexHull(ObjectData &level)
{
  CreateComponents(level, nullptr);
  ForEachComponent(level, [&] {
    level.DeleteSelectedFaces();
    ComponentConvexHull(level);
  });
  CreateComponents(level, nullptr);
  level.ClearSelection();
}

} // namespace KorvaneLib
