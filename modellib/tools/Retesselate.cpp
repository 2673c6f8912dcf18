// Re-tesselation of planar regions: each region of the selection keeps its outline
// corners (and the outline points that faces outside it still use); every other point
// of its faces is removed by triangulating the ring of faces around it.
#include "Es/Containers/NumberHash.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/Checks.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modellib/tools/RegionGrowth.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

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

// The regions of the selection, stored flat: region r has the points
// points[pointStart[r]] to points[pointStart[r + 1] - 1] (its outline, in order) and the
// faces faces[faceStart[r]] to faces[faceStart[r + 1] - 1] (ascending).
struct RegionList
{
  AutoArray<int> points, faces, pointStart, faceStart;
  AutoArray<int> uses;    // per point: the uses by the faces of the region being added
  AutoArray<int> touched; // the points whose uses are counted

  explicit RegionList(int np)
  {
    uses.Resize(np);
    for (int &u : uses) u = 0;
    pointStart.Add(0);
    faceStart.Add(0);
  }
  int Size() const { return pointStart.Size() - 1; }

  // Adds the region for re-tesselation (faces: its faces in ascending order): every
  // outline entry is a point; the nearly straight ones (while more than three remain in
  // the loop) stop counting the region's uses of their point.
  void Add(const int *outline, int length, const AutoArray<int> &regionFaces, const ObjectData &level,
           AutoArray<int> &useCount)
  {
    for (int f : regionFaces)
    {
      faces.Add(f);
      const ObjFace &face = level.Face(f);
      for (int k = 0; k < UsedVertices(face); ++k)
      {
        const int p = face.vs[k].point;
        if (uses[p]++ == 0) touched.Add(p);
      }
    }
    int r = 0;
    WalkOutline(
      level, outline, length, [&](int loopLength) { r = loopLength; },
      [&](int k, float straightness, int) {
        int point = outline[k];
        points.Add(point);
        if (straightness > 0.9999f && r > 3)
        {
          useCount[point] -= uses[point];
          --r;
        }
      });
    for (int p : touched) uses[p] = 0;
    touched.Resize(0);
    pointStart.Add(points.Size());
    faceStart.Add(faces.Size());
  }
};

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

  // faces: count faces in ascending order; kept(point) tells the region's kept outline
  // points.
  template <class Kept>
  void Region(const int *faces, int count, Kept kept, Selection &faceMarks, Selection &pointMarks)
  {
    Selection &current = _level.GetSelection();
    current.Validate();
    for (int f : _flagged)
      if (f < current.FaceFlagArray().Size()) current.FaceFlagArray()[f] = 0;
    _flagged.Resize(0);
    _around.Resize(0);
    ForgetUsers();
    for (int i = 0; i < count; ++i)
    {
      current.FaceFlagArray()[faces[i]] = 1;
      Use(faces[i], true);
    }
    std::sort(_around.begin(), _around.end());
    _around.Resize(int(std::unique(_around.begin(), _around.end()) - _around.begin()));

    for (int j : _around)
    {
      if (kept(j)) continue;
      pointMarks.SetPointWeightByte(j, 255);
      if (!_userMarks.Marked(j)) continue;
      _fan.Resize(0);
      for (int u = _firstUser[j]; u >= 0; u = _users[u].next)
      {
        const int k = _users[u].face;
        if (!current.FaceSelected(k)) continue;
        FaceT face(_level, k);
        int l = face.FindPoint(j);
        if (l < 0) continue;
        int n = face.N();
        _fan.Add(FanRecord{k, face.GetPoint((l + 1) % n), face.GetPoint((l + n - 1) % n), -1});
      }
      if (_fan.Size() == 0) continue;
      Ring(j, _fan, current, faceMarks);
    }
  }

private:
  struct User
  {
    int face;
    int next;
  };

  // Starts the lists of users afresh (for the level's present point count).
  void ForgetUsers()
  {
    const int np = _level.NPoints();
    if (_firstUser.Size() < np)
    {
      _firstUser.Resize(np);
      _lastUser.Resize(np);
    }
    _users.Resize(0);
    _userMarks.Start(np);
  }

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
      if (!_userMarks.Marked(p))
      {
        _userMarks.Mark(p);
        _firstUser[p] = _lastUser[p] = _users.Add(User{f, -1});
      }
      else if (_users[_lastUser[p]].face != f)
      {
        const int u = _users.Add(User{f, -1});
        _users[_lastUser[p]].next = u;
        _lastUser[p] = u;
      }
    }
  }

  void Ring(int j, AutoArray<FanRecord> &fan, Selection &current, Selection &faceMarks)
  {
    int start = 0;
    // each record is linked from the first record whose prev is its next
    if (fan.Size() <= SmallFan)
      for (int k = 0; k < fan.Size(); ++k)
      {
        int at = 0;
        while (at < fan.Size() && fan[at].prev != fan[k].next) ++at;
        if (at < fan.Size())
          fan[at].link = k;
        else
          start = k;
      }
    else
    {
      std::unordered_map<int, int, NumberHasher> byPrev; // the first record whose prev is the point
      for (int k = fan.Size() - 1; k >= 0; --k) byPrev[fan[k].prev] = k;
      for (int k = 0; k < fan.Size(); ++k)
      {
        auto at = byPrev.find(fan[k].next);
        if (at != byPrev.end())
          fan[at->second].link = k;
        else
          start = k;
      }
    }

    // The walk visits each record once at most: around a point that is not a manifold
    // the links may form a cycle that misses the start.
    PolygonRegion &ring = _ring;
    ring.points.Resize(0);
    ring.faces.Resize(0);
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

  // Fans up to this size are linked by a plain search.
  static constexpr int SmallFan = 16;

  ObjectData &_level;
  AutoArray<int> _flagged; // faces flagged in the current selection for the region
  AutoArray<int> _around;  // the points of the region's faces
  // The faces that use each point, in the order they were recorded, as linked lists:
  // valid for the points marked since the lists were last forgotten.
  AutoArray<User> _users;
  AutoArray<int> _firstUser, _lastUser;
  RegionMarks _userMarks;
  AutoArray<FanRecord> _fan;
  PolygonRegion _ring;
};

} // namespace

void RetesellatePolygons(ObjectData &level, FaceGraphRoute route)
{
  AutoArray<int> useCount;
  useCount.Resize(level.NPoints());
  for (int &c : useCount) c = 0;
  for (const ObjFace &face : level.Faces())
    for (int k = 0; k < UsedVertices(face); ++k) ++useCount[face.vs[k].point];

  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph, route);
  // A region grows over pending faces only, and its faces leave them. The regions are all
  // found before the level changes: each face's normal and edges are taken once.
  Selection pending(level.GetSelection());
  PolygonRegionFinder finder(true);
  RegionList regions(level.NPoints());
  AutoArray<int> outline, faces;
  outline.Resize(RegionOutlineSize);
  for (int i = 0; i < level.NFaces(); ++i)
  {
    if (!pending.FaceSelected(i)) continue;
    faces.Resize(0);
    int length = finder.Find(level, i, graph, outline.Data(), RegionDefaultFlags, nullptr, &pending, &faces);
    for (int f : faces) pending.FaceFlagArray()[f] = 0;
    std::sort(faces.begin(), faces.end());
    regions.Add(outline.Data(), length, faces, level, useCount);
  }
  // The triangles that replace the regions' faces come after them: room for some two
  // per face, so that the faces are not moved again and again.
  level.ReserveFaceRoom(int(std::min<int64_t>(level.NFaces() + 2 * int64_t(regions.faces.Size()), INT_MAX)));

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
  const int np = level.NPoints();
  RegionMarks kept; // the kept points of the region worked on
  for (int r = 0; r < regions.Size(); ++r)
  {
    // the outline points that some face still uses are kept
    kept.Start(np);
    for (int k = regions.pointStart[r]; k < regions.pointStart[r + 1]; ++k)
    {
      const int p = regions.points[k];
      if (useCount[p] != 0 && p >= 0 && p < np) kept.Mark(p);
    }
    const int first = regions.faceStart[r];
    retriangulation.Region(
      regions.faces.Data() + first, regions.faceStart[r + 1] - first,
      [&](int p) { return p >= 0 && p < np && kept.Marked(p); }, faceMarks(), pointMarks());
  }
  level.DeleteSelectedFaces(&faceMarks());
  SelectIsolatedPoints(level);
  level.DeleteSelected();
  pointMarks() &= level.GetSelection();
}

} // namespace KorvaneLib
