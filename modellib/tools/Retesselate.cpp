// Re-tesselation of planar regions: each region of the selection keeps its outline
// corners (and the outline points that faces outside it still use); every other point
// of its faces is removed by triangulating the ring of faces around it.
#include "modellib/FaceT.hpp"
#include "modellib/tools/Checks.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/RegionGrowth.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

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

// Fills the region for re-tesselation (faces: its faces in ascending order): every
// outline entry is a point; the nearly straight ones (while more than three remain in
// the loop) stop counting the region's uses of their point.
void BuildForRetesselation(PolygonRegion &region, const int *outline, int length, const AutoArray<int> &faces,
                           const ObjectData &level, AutoArray<int> &useCount)
{
  std::map<int, int> local;
  for (int f : faces)
  {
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

// Replaces, region by region, the faces around every point of the region's faces that
// the region does not keep by a triangulation of the ring around the point. While a
// region is worked on, the current selection holds exactly its faces that are still
// there and the triangles made for it; the faces around a point are those of them that
// use it, in face order. The marks of removed faces and points go to the named
// selections that the caller gives.
class Retriangulation
{
public:
  explicit Retriangulation(ObjectData &level) : _level(level) {}

  // regionFaces: ascending; kept(point) tells the region's kept outline points.
  template <class Kept>
  void Region(const AutoArray<int> &regionFaces, Kept kept, Selection &faceMarks, Selection &pointMarks)
  {
    Selection &current = _level.GetSelection();
    current.Validate();
    for (int f : _flagged)
      if (f < current.FaceFlagArray().Size()) current.FaceFlagArray()[f] = 0;
    _flagged.Resize(0);
    _around.Resize(0);
    _using.clear();
    for (int f : regionFaces)
    {
      current.FaceFlagArray()[f] = 1;
      Use(f, true);
    }
    std::sort(_around.begin(), _around.end());
    _around.Resize(int(std::unique(_around.begin(), _around.end()) - _around.begin()));

    for (int j : _around)
    {
      if (kept(j)) continue;
      pointMarks.SetPointWeightByte(j, 255);
      AutoArray<FanRecord> fan;
      auto users = _using.find(j);
      if (users == _using.end()) continue;
      for (int k : users->second)
      {
        if (!current.FaceSelected(k)) continue;
        FaceT face(_level, k);
        int l = face.FindPoint(j);
        if (l < 0) continue;
        int n = face.N();
        fan.Add(FanRecord{k, face.GetPoint((l + 1) % n), face.GetPoint((l + n - 1) % n), -1});
      }
      if (fan.Size() == 0) continue;
      Ring(j, fan, current, faceMarks);
    }
  }

private:
  // Records the face among the users of its points (and its points among those around
  // the region for a face of the region itself).
  void Use(int f, bool ofRegion)
  {
    _flagged.Add(f);
    const ObjFace &face = _level.Face(f);
    for (int k = 0; k < face.n && k < MaxFaceVertices; ++k)
    {
      const int p = face.vs[k].point;
      if (p < 0 || p >= _level.NPoints()) continue;
      if (ofRegion) _around.Add(p);
      std::vector<int> &users = _using[p];
      if (users.empty() || users.back() != f) users.push_back(f);
    }
  }

  void Ring(int j, AutoArray<FanRecord> &fan, Selection &current, Selection &faceMarks)
  {
    int start = 0;
    std::unordered_map<int, int> byPrev; // the first record whose prev is the point
    for (int k = fan.Size() - 1; k >= 0; --k) byPrev[fan[k].prev] = k;
    for (int k = 0; k < fan.Size(); ++k)
    {
      auto at = byPrev.find(fan[k].next);
      if (at != byPrev.end())
        fan[at->second].link = k;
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
      faceMarks.SetFaceSelected(record.face);
      FaceT face(_level, record.face);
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
    ring.LoadMapping(_level);
    if (ring.points.Size() >= 3)
    {
      const int before = _level.NFaces();
      TriangulatePolygon(_level, ring.points.Data(), ring.points.Size(), ring.mapping.Data(), ring.texture.Data(),
                         ring.material.Data());
      for (int f = before; f < _level.NFaces(); ++f) Use(f, false);
    }
  }

  ObjectData &_level;
  AutoArray<int> _flagged; // faces flagged in the current selection for the region
  AutoArray<int> _around;  // the points of the region's faces
  std::unordered_map<int, std::vector<int>> _using;
};

} // namespace

void RetesellatePolygons(ObjectData &level)
{
  AutoArray<int> useCount;
  useCount.Resize(level.NPoints());
  for (int &c : useCount) c = 0;
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < UsedVertices(face); ++k) ++useCount[face.vs[k].point];

  FaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  // A region grows over pending faces only, and its faces leave them.
  Selection pending(level.GetSelection());
  AutoArray<PolygonRegion> regions;
  AutoArray<int> outline, faces;
  outline.Resize(RegionOutlineSize);
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!pending.FaceSelected(i)) continue;
    faces.Resize(0);
    int length = FindPolygonRegion(level, i, graph, outline.Data(), RegionDefaultFlags, nullptr, &pending, &faces);
    for (int f : faces) pending.FaceFlagArray()[f] = 0;
    std::sort(faces.begin(), faces.end());
    BuildForRetesselation(regions.Append(), outline.Data(), length, faces, level, useCount);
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
  Retriangulation retriangulation(level);
  AutoArray<int> keptStamp; // region index + 1 for the kept points of the region
  keptStamp.Resize(level.NPoints());
  for (int &k : keptStamp) k = 0;
  for (int r = 0; r < regions.Size(); ++r)
  {
    PolygonRegion &region = regions[r];
    for (int k = region.points.Size() - 1; k >= 0; --k)
      if (useCount[region.points[k]] == 0) region.points.Delete(k);
    for (int p : region.points)
      if (p >= 0 && p < keptStamp.Size()) keptStamp[p] = r + 1;
    retriangulation.Region(
      region.faces, [&](int p) { return p < keptStamp.Size() && keptStamp[p] == r + 1; }, faceMarks(), pointMarks());
  }
  level.DeleteSelectedFaces(&faceMarks());
  SelectIsolatedPoints(level);
  level.DeleteSelected();
  pointMarks() &= level.GetSelection();
}

} // namespace KorvaneLib
