// Merging one level into another, and detaching selected faces from the rest.
#include "modellib/FaceT.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/PointFaces.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace KorvaneLib
{

// A name whose text after its last '.' is a whole decimal number (optional blanks and
// sign first, nothing after the digits) gives the text up to and including that '.' and
// the number. A number beyond the int range does not count as one.
static bool SplitNumberedName(const char *name, RString &base, int64_t &number)
{
  const char *dot = std::strrchr(name, '.');
  if (!dot) return false;
  const char *p = dot + 1;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
  {
    value = value * 10 + (*p - '0');
    if (value > int64_t(INT32_MAX) + 1) return false;
  }
  if (*p) return false;
  value = negative ? -value : value;
  if (value > INT32_MAX) return false;
  base = RString(name, int(dot - name + 1));
  number = value;
  return true;
}

// The name a merged named selection takes: numbered names move on to the first number
// that this level holds no non-empty selection of.
static RString MergedName(const ObjectData &level, const char *name)
{
  RString base;
  int64_t number;
  if (!SplitNumberedName(name, base, number)) return RString(name);
  for (;; ++number)
  {
    if (number > INT32_MAX) return RString(name); // no free number left to take
    RString candidate = RString::Format("%s%03d", base.Data(), int(number));
    const NamedSelection *held = level.GetNamedSelectionByName(candidate);
    if (!held || held->IsEmpty()) return candidate;
  }
}

bool ObjectData::Merge(const ObjectData &other, const char *name)
{
  if (&other == this)
  {
    ObjectData copy(other);
    return Merge(copy, name);
  }
  _sel.Clear();
  int p0 = ReservePoints(other.NPoints());
  int f0 = ReserveFaces(other.NFaces());
  for (int i = 0; i < other.NNormals(); ++i) _normals.Add(other.Normal(i));
  int n0 = NNormals() - other.NNormals();

  for (int i = 0; i < other.NPoints(); ++i) _points[p0 + i] = other.Point(i);
  for (Ref<AnimationPhase> &phase : _phases)
  {
    phase->ResizeToOwner();
    for (int i = 0; i < other.NPoints(); ++i) (*phase)[p0 + i] = other.Point(i).Position();
  }

  FaceT temp;
  temp.CreateTemp(this);
  for (int i = 0; i < other.NFaces(); ++i)
  {
    temp = FaceT(const_cast<ObjectData *>(&other), i);
    for (int j = 0; j < temp.N() && j < MaxFaceVertices; ++j)
    {
      temp.SetPoint(j, temp.GetPoint(j) + p0);
      temp.SetNormal(j, temp.GetNormal(j) + n0);
    }
    temp.CopyToFace(f0 + i);
  }

  if (other.Mass().Size() > 0)
  {
    _mass.ResizeToOwner();
    int n = other.Mass().Size() < other.NPoints() ? other.Mass().Size() : other.NPoints();
    for (int i = 0; i < n; ++i) _mass[p0 + i] = other.Mass()[i];
  }

  for (const SharpEdge &e : other.SharpEdges())
  {
    SharpEdge moved;
    moved.first = e.first + p0;
    moved.second = e.second + p0;
    _sharpEdges.Add(moved);
  }

  FinishMerge(other, p0, f0, other.NPoints(), other.NFaces(), name);
  return true;
}

void ObjectData::FinishMerge(const ObjectData &other, int p0, int f0, int np, int nf, const char *name)
{
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    const NamedSelection *s = other.GetNamedSelection(slot);
    if (!s || s->IsEmpty()) continue;
    RString merged = MergedName(*this, s->Name());
    if (!UseNamedSelection(merged)) _sel.Clear();
    _sel.Validate();
    for (int i = 0; i < np; ++i) _sel.SetPointWeightByte(p0 + i, s->PointWeight(i));
    for (int f = 0; f < nf; ++f) _sel.FaceFlagArray()[f0 + f] = uint8_t(s->FaceFlag(f));
    SaveNamedSelection(merged);
  }

  for (int slot = 0; slot < MaxNamedProperties; ++slot)
    if (other.GetNamedPropertyName(slot))
      SetNamedProperty(other.GetNamedPropertyName(slot), other.GetNamedPropertyValue(slot));

  _sel.Clear();
  for (int i = p0; i < NPoints(); ++i) _sel.Weights()[i] = 255;
  for (int f = f0; f < NFaces(); ++f) _sel.FaceFlagArray()[f] = 1;
  if (name) SaveNamedSelection(name);
  _dirty = true;
}

bool ObjectData::CanTakeTables(const ObjectData &other) const
{
  auto empty = [](const Selection &s) { return s.Weights().Size() == 0 && s.FaceFlagArray().Size() == 0; };
  return &other != this && NPoints() == 0 && NFaces() == 0 && NNormals() == 0 && NSharpEdges() == 0 &&
         _mass.Size() == 0 && _phases.Size() == 0 && empty(_hide) && empty(_lock) && NUVSets() == 1 &&
         _uvSets[0]->GetId() == 0 && _uvSets[0]->Coords().Size() == 0 && other.NUVSets() == 1 &&
         other.GetUVSetAt(0)->GetId() == 0;
}

bool ObjectData::Merge(ObjectData &&other, const char *name)
{
  if (!CanTakeTables(other)) return Merge(static_cast<const ObjectData &>(other), name);
  // What the copying merge gives into an empty level: other's points, normals, faces
  // and sharp edges as they are; the coordinates of the used vertices of every face
  // (four pairs a face, the others (0, 0)) once some face has a used vertex; the masses
  // sized to the points; the whole selections zeroed at the new counts.
  int np = other.NPoints(), nf = other.NFaces();
  _sel.Clear();
  _points = std::move(other._points);
  _normals = std::move(other._normals);
  _faces = std::move(other._faces);
  _sharpEdges = std::move(other._sharpEdges);
  ForEachWholeSelection([](Selection &s) { s.Validate(); });
  _mass.Values() = std::move(other._mass.Values());
  _mass.Resize(np);
  AutoArray<UVPair> &coords = _uvSets[0]->Coords();
  coords = std::move(other.GetUVSetAt(0)->Coords());
  bool used = false;
  for (int f = 0; f < nf && !used; ++f) used = UsedVertexCount(_faces[f]) > 0;
  int pairs = used ? nf * MaxFaceVertices : 0;
  int old = coords.Size() < pairs ? coords.Size() : pairs;
  coords.Resize(pairs);
  for (int i = old; i < pairs; ++i) coords[i] = UVPair();
  if (used)
    for (int f = 0; f < nf; ++f)
      for (int j = UsedVertexCount(_faces[f]); j < MaxFaceVertices; ++j) coords[f * MaxFaceVertices + j] = UVPair();
  FinishMerge(other, 0, 0, np, nf, name);
  return true;
}

bool ObjectData::DetachSelectedFaces()
{
  int np = NPoints();
  _sel.Validate();
  AutoArray<int> map;
  map.Resize(np);
  for (int i = 0; i < np; ++i) map[i] = i;
  int next = np;
  for (int f = 0; f < NFaces(); ++f)
  {
    if (_sel.FaceSelected(f)) continue;
    const ObjFace &face = _faces[f];
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
    {
      int p = face.vs[j].point;
      if (p >= 0 && p < np && _sel.PointSelected(p) && map[p] == p) map[p] = next++;
    }
  }
  if (next == np) return false;
  ReservePoints(next - np);
  for (int p = 0; p < np; ++p)
  {
    if (map[p] != p) CopyDetachedPoint(p, map[p]);
  }
  for (int f = 0; f < NFaces(); ++f)
  {
    if (!_sel.FaceSelected(f)) continue;
    ObjFace &face = _faces[f];
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
    {
      int p = face.vs[j].point;
      if (p >= 0 && p < np) face.vs[j].point = map[p];
    }
  }
  return true;
}

void ObjectData::CopyDetachedPoint(int p, int copy)
{
  _points[copy] = _points[p];
  for (Ref<AnimationPhase> &phase : _phases) (*phase)[copy] = (*phase)[p];
  _sel.Weights()[p] = 0;
  _sel.Weights()[copy] = 255;
  // the copy is a new point: unselected until it takes the weight of its original
  for (NamedSelection *s : _namedSel)
    if (s && s->PointSelected(p)) s->SetPointWeightByte(copy, s->PointWeight(p));
}

bool ObjectData::DetachFaces(const int *faces, int nFaces, const int *points, int nPoints, PointFaces &facesOfPoint)
{
  const int np = NPoints();
  _sel.Validate();
  // DetachSelectedFaces numbers the copies in the order in which its walk over the
  // unselected faces (ascending, then by corner) first meets their points: each point
  // is keyed by its first use in that walk.
  struct Use
  {
    int64_t key;
    int point;
  };
  std::vector<int> selected(points, points + nPoints);
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  std::vector<Use> uses;
  for (const int p : selected)
  {
    if (p < 0 || p >= np || !_sel.PointSelected(p)) continue;
    for (const int f : facesOfPoint.Of(p))
    {
      if (f < 0 || f >= NFaces() || _sel.FaceSelected(f)) continue;
      const ObjFace &face = _faces[f];
      int corner = -1;
      for (int j = 0; j < face.n && j < MaxFaceVertices && corner < 0; ++j)
        if (face.vs[j].point == p) corner = j;
      if (corner < 0) continue;
      uses.push_back({int64_t(f) * MaxFaceVertices + corner, p});
      break;
    }
  }
  if (uses.empty()) return false;
  std::sort(uses.begin(), uses.end(), [](const Use &a, const Use &b) { return a.key < b.key; });
  // The index takes the copies in their order, each with the selected faces of its point.
  if (facesOfPoint.NPoints() == np)
    for (const Use &use : uses) facesOfPoint.SplitOff(use.point, [&](int f) { return _sel.FaceSelected(f); });
  // point -> copy, by point
  std::vector<std::pair<int, int>> map;
  map.reserve(uses.size());
  for (size_t k = 0; k < uses.size(); ++k) map.emplace_back(uses[k].point, np + int(k));
  std::sort(map.begin(), map.end());
  ReservePoints(int(map.size()));
  for (const auto &[p, copy] : map) CopyDetachedPoint(p, copy);
  for (int k = 0; k < nFaces; ++k)
  {
    const int f = faces[k];
    if (f < 0 || f >= NFaces() || !_sel.FaceSelected(f)) continue;
    ObjFace &face = _faces[f];
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j)
    {
      const int p = face.vs[j].point;
      auto at = std::lower_bound(map.begin(), map.end(), std::pair<int, int>(p, -1));
      if (at != map.end() && at->first == p) face.vs[j].point = at->second;
    }
  }
  return true;
}

} // namespace KorvaneLib
