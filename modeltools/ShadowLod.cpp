// The shadow level: every edge sharp, then the open-edge points merged between faces
// that face the same way, then between faces that face the same or the opposite way.
// The open points are kept in a named selection so that each merge renumbers them.
// The pieces of a pass live beside this file: the test of two normals and the index of
// the later faces by normal (ShadowLodNormalIndex), the tests on open points
// (ShadowLodOpenPoints) and the merges at the cost of a group (ShadowLodGroupMerges).
#include "modellib/tools/Topology.hpp"
#include "modellib/tools/weld/Welding.hpp"
#include "modeltools/ShadowLod.hpp"
#include "modeltools/ShadowLodGroupMerges.hpp"
#include "modeltools/ShadowLodNormalIndex.hpp"
#include "modeltools/ShadowLodOpenPoints.hpp"
#include "modeltools/SplitPlanarComponents.hpp"

#include <vector>

namespace KorvaneLib
{

namespace
{
using namespace ShadowLodMerge;

/// One merge pass over the open points of ShadowLodPointsName: for each face i not yet
/// taken by an earlier face, its open points and those of every later untaken face
/// whose first-vertex normal matches its own (or its reverse, when opposite: NormalsMatch,
/// so a face whose normal is not finite takes no other face and no face takes it) are
/// merged where closer than ShadowLodMergeDistance; those later faces are taken.
/// The later faces are found through the NormalIndex (with options.normalIndex false by
/// testing every later face). A merge that can weld nothing changes nothing once a merge
/// of the pass has left the faces settled (FacesSettled; it has brought every selection
/// and UV set to the level's counts): such merges are left out. Until then each merge is
/// one of the whole level (MergePoints); after it, with options.groupMerges, GroupMerges
/// does them at the cost of the group. taken and i go by the places of the faces (a merge
/// that deletes faces moves the later ones down). The index is built again after a merge
/// of the whole level; after a group's merge that collapsed faces it is built again too,
/// and the places taken again from every face, unless options.keptIndex: then the index
/// follows the faces and GroupMerges tells their places.
void MergeOpenPoints(ObjectData &level, bool opposite, const ShadowLodOptions &options)
{
  std::vector<char> taken(size_t(level.NFaces()), 0);
  std::vector<int> places; // the face at each place (while listed)
  bool listed = true;      // else GroupMerges tells the places
  auto inOrder = [&] {
    places.resize(size_t(level.NFaces()));
    for (size_t k = 0; k < places.size(); ++k) places[k] = int(k);
  };
  inOrder();
  NormalIndex index;
  GroupMerges merges(level, options.weld);
  bool indexed = false, settled = false;
  std::vector<int> group, points;
  auto count = [&] { return listed ? int(places.size()) : merges.Living(); };
  for (int i = 0; i < count() && size_t(i) < taken.size(); ++i)
  {
    if (taken[size_t(i)]) continue;
    // Looked up again for every face: each merge renumbers the level's points.
    const NamedSelection *open = level.GetNamedSelectionByName(ShadowLodPointsName);
    if (!open) break;
    const int face = listed ? places[size_t(i)] : merges.FaceAt(i);
    // A face without open points does nothing: no selection of the level's size for it.
    if (!HasOpenPoint(level, face, *open)) continue;
    const Vector3P normal = FirstVertexNormal(level, face), reverse = normal * -1.f;
    auto close = [&](const Vector3P &other) {
      return NormalsMatch(other, normal) || (opposite && NormalsMatch(other, reverse));
    };
    auto match = [&](int k, int f) {
      taken[size_t(k)] = 1;
      group.push_back(f);
    };
    group.clear();
    group.push_back(face);
    if (!NormalCells::Finite(normal))
    {
      // (it matches no normal: the face merges its own open points)
    }
    else if (options.normalIndex)
    {
      if (!indexed) index.Build(level, merges, face);
      indexed = true;
      index.Take(normal, opposite, i, taken, merges, close, match);
    }
    else
    {
      if (!listed) merges.Places(places);
      listed = true;
      for (int k = i + 1; k < int(places.size()) && size_t(k) < taken.size(); ++k)
        if (!taken[size_t(k)] && close(FirstVertexNormal(level, places[size_t(k)]))) match(k, places[size_t(k)]);
    }
    points.clear();
    for (int f : group)
    {
      const ObjFace &face = level.Face(f);
      for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
      {
        const int point = face.vs[k].point;
        if (point >= 0 && point < level.NPoints() && open->PointSelected(point)) points.push_back(point);
      }
    }
    if (settled && !AnyCloseOpenPoints(level, points)) continue;
    if (merges.Active())
    {
      if (merges.Merge(points)) continue;
      if (options.keptIndex) listed = false;
      else
      {
        merges.Places(places);
        indexed = false;
      }
      continue;
    }
    Selection work(&level);
    for (int f : group) WeighOpenPoints(level, f, *open, work);
    MergePoints(level, true, &work, ShadowLodMergeDistance, options.weld);
    inOrder();
    settled = FacesSettled(level);
    indexed = false;
    if (settled && options.groupMerges && FacePointsInRange(level)) merges.Begin();
  }
  merges.Finish();
}

/// The current selection and ShadowLodPointsName become the points of the open edges.
void SaveOpenPoints(ObjectData &level)
{
  CheckClosed(level);
  level.SaveNamedSelection(ShadowLodPointsName);
}

} // namespace

void ShadowLod(ObjectData &level, bool split, const ShadowLodOptions &options)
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
  MergeOpenPoints(level, false, options);
  level.DeleteNamedSelection(ShadowLodPointsName);
  SaveOpenPoints(level);
  MergeOpenPoints(level, true, options);
  level.DeleteNamedSelection(ShadowLodPointsName);
}

} // namespace KorvaneLib

