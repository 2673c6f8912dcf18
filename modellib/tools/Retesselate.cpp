// Re-tesselation of planar regions: each region of the selection keeps its outline
// corners (and the outline points that faces outside it still use); every other point
// of its faces is removed by triangulating the ring of faces around it.
#include "modellib/FaceT.hpp"
#include "modellib/tools/Checks.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/RegionGrowth.hpp"

#include <map>

namespace KorvaneLib
{

namespace
{

const char *const TempFacesName = "temp_RetesellatePolygons_faces";
const char *const TempPointsName = "temp_RetesellatePolygons_points";

struct FanRecord
{
  int face;
  int next;
  int prev;
  int link;
};

// Fills the region for re-tesselation: every outline entry is a point; the nearly
// straight ones (while more than three remain in the loop) stop counting the region's
// uses of their point.
void BuildForRetesselation(PolygonRegion &region, const int *outline, int length, const Selection &faces,
                           const ObjectData &level, AutoArray<int> &useCount)
{
  std::map<int, int> local;
  for (int f = 0; f < level.NFaces(); ++f)
  {
    if (!faces.FaceSelected(f)) continue;
    region.faces.Add(f);
    const ObjFace &face = level.Face(f);
    for (int k = 0; k < UsedVertices(face); ++k) ++local[face.vs[k].point];
  }
  int r = 0;
  WalkOutline(
    level, outline, length, [&](int loopLength) { r = loopLength; },
    [&](int k, float straightness, int) {
      int point = outline[k];
      region.points.Add(point);
      if (straightness > 0.9999f && r > 3)
      {
        useCount[point] -= local[point];
        --r;
      }
    });
}

// Removes ring entries that repeat the entry two places before them.
void CleanRing(AutoArray<int> &ring)
{
  for (int i = 0; ring.Size() >= 3 && i < ring.Size();)
  {
    int n = ring.Size();
    if (ring[i] == ring[i >= 2 ? i - 2 : i + n - 2])
      ring.Delete(i);
    else
      ++i;
  }
}

} // namespace

void RetriangulateAroundPoints(ObjectData &level, const Selection &keep, const Selection &regionFaces,
                               Selection *faceMarks, Selection *pointMarks)
{
  Selection around(regionFaces);
  around.SelectPointsFromFaces();
  around -= keep;
  Selection &current = level.GetSelection();
  current.Validate();
  for (int f = 0; f < level.NFaces(); ++f) current.FaceFlagArray()[f] = uint8_t(regionFaces.FaceFlag(f));

  const int m = around.NPoints();
  int from = 0;
  for (int round = 0; round < m; ++round)
  {
    while (!around.PointSelected(from)) ++from;
    const int j = from;
    around.Weights()[j] = 0;
    if (pointMarks) pointMarks->SetPointWeightByte(j, 255);

    AutoArray<FanRecord> fan;
    for (int k = 0; k < level.NFaces(); ++k)
    {
      if (!current.FaceSelected(k)) continue;
      FaceT face(level, k);
      int l = face.FindPoint(j);
      if (l < 0) continue;
      int n = face.N();
      fan.Add(FanRecord{k, face.GetPoint((l + 1) % n), face.GetPoint((l + n - 1) % n), -1});
    }
    if (fan.Size() == 0) continue;
    int start = 0;
    for (int k = 0; k < fan.Size(); ++k)
    {
      int l = 0;
      while (l < fan.Size() && fan[l].prev != fan[k].next) ++l;
      if (l < fan.Size())
        fan[l].link = k;
      else
        start = k;
    }

    // The walk visits each record once at most: around a point that is not a manifold
    // the links may form a cycle that misses the start.
    PolygonRegion ring;
    int r = start;
    for (int steps = 0; steps < fan.Size(); ++steps)
    {
      const FanRecord &record = fan[r];
      ring.faces.Add(record.face);
      current.FaceFlagArray()[record.face] = 0;
      if (faceMarks) faceMarks->SetFaceSelected(record.face);
      FaceT face(level, record.face);
      int n = face.N(), l = face.FindPoint(j);
      for (int v = (l + 1) % n; v != (l + n - 1) % n; v = (v + 1) % n) ring.points.Add(face.GetPoint(v));
      if (record.link < 0)
      {
        ring.points.Add(record.prev);
        break;
      }
      r = record.link;
      if (r == start) break;
    }
    CleanRing(ring.points);
    ring.LoadMapping(level);
    if (ring.points.Size() >= 3)
      TriangulatePolygon(level, ring.points.Data(), ring.points.Size(), ring.mapping.Data(), ring.texture.Data(),
                         ring.material.Data());
  }
}

void RetesellatePolygons(ObjectData &level)
{
  AutoArray<int> useCount;
  useCount.Resize(level.NPoints());
  for (int &c : useCount) c = 0;
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < UsedVertices(face); ++k) ++useCount[face.vs[k].point];

  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  Selection pending(level.GetSelection()), done(&level);
  AutoArray<PolygonRegion> regions;
  AutoArray<int> outline;
  outline.Resize(RegionOutlineSize);
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!pending.FaceSelected(i) || done.FaceSelected(i)) continue;
    Selection region(&level);
    int length = FindPolygonRegion(level, i, graph, outline.Data(), RegionDefaultFlags, &region, &pending);
    done += region;
    pending -= region;
    BuildForRetesselation(regions.Append(), outline.Data(), length, region, level, useCount);
  }

  level.ClearSelection();
  level.SaveNamedSelection(TempFacesName);
  level.SaveNamedSelection(TempPointsName);
  // With every named slot taken, the marks live here for the call.
  Selection spareFaces(&level), sparePoints(&level);
  auto faceMarks = [&]() -> Selection & {
    Selection *named = level.GetNamedSelectionByName(TempFacesName);
    return named ? *named : spareFaces;
  };
  auto pointMarks = [&]() -> Selection & {
    Selection *named = level.GetNamedSelectionByName(TempPointsName);
    return named ? *named : sparePoints;
  };
  for (PolygonRegion &region : regions)
  {
    for (int k = region.points.Size() - 1; k >= 0; --k)
      if (useCount[region.points[k]] == 0) region.points.Delete(k);
    Selection keep(&level), faces(&level);
    for (int p : region.points) keep.SetPointWeightByte(p, 255);
    for (int f : region.faces) faces.SetFaceSelected(f);
    RetriangulateAroundPoints(level, keep, faces, &faceMarks(), &pointMarks());
  }
  level.DeleteSelectedFaces(&faceMarks());
  SelectIsolatedPoints(level);
  level.DeleteSelected();
  pointMarks() &= level.GetSelection();
}

} // namespace KorvaneLib
