// The shadow level: every edge sharp, then the open-edge points merged between faces
// that face the same way, then between faces that face the same or the opposite way.
// The open points are kept in a named selection so that each merge renumbers them.
#include "modellib/tools/Topology.hpp"
#include "modellib/tools/Welding.hpp"
#include "modeltools/CentringAndShadow.hpp"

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

/// One merge pass over the open points of ShadowLodPointsName: for each face i not yet
/// taken by an earlier face, its open points and those of every later untaken face
/// with the same first-vertex normal (or the opposite one, when opposite) are merged
/// where closer than ShadowLodMergeDistance; those later faces are taken.
void MergeOpenPoints(ObjectData &level, bool opposite)
{
  std::vector<char> taken(size_t(level.NFaces()), 0);
  for (int i = 0; i < level.NFaces() && size_t(i) < taken.size(); ++i)
  {
    if (taken[size_t(i)]) continue;
    // Looked up again for every face: each merge renumbers the level's points.
    const NamedSelection *open = level.GetNamedSelectionByName(ShadowLodPointsName);
    if (!open) return;
    // A face without open points does nothing: no selection of the level's size for it.
    if (!HasOpenPoint(level, i, *open)) continue;
    Selection work(&level);
    WeighOpenPoints(level, i, *open, work);
    const Vector3P normal = FirstVertexNormal(level, i), reverse = normal * -1.f;
    for (int k = i + 1; k < level.NFaces() && size_t(k) < taken.size(); ++k)
    {
      if (taken[size_t(k)]) continue;
      Vector3P other = FirstVertexNormal(level, k);
      if (!(other.Distance(normal) < ShadowLodNormalTolerance) &&
          !(opposite && other.Distance(reverse) < ShadowLodNormalTolerance))
        continue;
      taken[size_t(k)] = 1;
      WeighOpenPoints(level, k, *open, work);
    }
    MergePoints(level, true, &work, ShadowLodMergeDistance);
  }
}

/// The current selection and ShadowLodPointsName become the points of the open edges.
void SaveOpenPoints(ObjectData &level)
{
  CheckClosed(level);
  level.SaveNamedSelection(ShadowLodPointsName);
}

} // namespace

void shadowLod(ObjectData &level, bool split)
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
  MergeOpenPoints(level, false);
  level.DeleteNamedSelection(ShadowLodPointsName);
  SaveOpenPoints(level);
  MergeOpenPoints(level, true);
  level.DeleteNamedSelection(ShadowLodPointsName);
}

} // namespace KorvaneLib
