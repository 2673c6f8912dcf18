/*
 * Builds the level a viewer is sent from the active level of a source model. One CopyState serves
 * one copy and carries both levels, the marks of dropped faces and used points, and the maps from
 * source to copy indices. Cropping marks faces, copying faces and loose points fills the maps, and
 * named selections and phases then translate their indices through them, where -1 means not
 * copied. Markers, further levels and the centring point come last, because they measure or extend
 * what the earlier steps built.
 */
#include "materialhost/viewer/ViewerCopy.hpp"

#include "modellib/FaceT.hpp"
#include "modellib/tools/Proxies.hpp"
#include "support/files/Pathname.hpp"

#include <cmath>
#include <vector>

namespace KorvaneLib
{

namespace
{

bool ExtensionIs(const char *name, const char *extension)
{
  return EqualNoCaseAscii(GetFileExtension(name), extension);
}

/// The state of one copy: the source level S, the copy's level D and the maps between.
struct CopyState
{
  const ExternalViewerConfig &config;
  ObjectData &s;
  ObjectData &d;
  int polarity;
  std::vector<int> pointMap; // one per source point and a spare entry
  std::vector<int> faceMap;  // one per source face and a spare entry
  std::vector<char> dropped; // one per source face
  std::vector<char> used;    // source points used by a face, dropped or not

  CopyState(const ExternalViewerConfig &c, ObjectData &source, ObjectData &dest)
    : config(c), s(source), d(dest), polarity(c.flags & ViewerFlags::InvertSelection ? 0 : 1),
      pointMap(source.NPoints() + 1, -1), faceMap(source.NFaces() + 1, -1), dropped(source.NFaces(), 0),
      used(source.NPoints() + 1, 0)
  {
  }

  /// A face's point index as the copy reads it: indices outside the points count as 0.
  int SourcePoint(int index) const { return index >= 0 && index < s.NPoints() ? index : 0; }

  void Crop();
  void CopyFaces();
  int MapFacePoint(int index);
  void Retexture(FaceT &face, bool unselected);
  void CopyLoosePoints();
  void CopyNamedSelections();
  void CopyNormals();
  void CopyPhases();
  void PlaceMarkers(LODObject &source);
};

// Marks the faces to leave out without touching either level; a face marked by one test stays out
// whatever the others find.
void CopyState::Crop()
{
  bool hasSelection = s.GetSelection().NFaces() > 0;
  if (config.selectionMode == 4 && hasSelection)
  {
    // With polarity 1 a face whose flag is 0 gives true == true and is dropped; with polarity 0
    // the selected faces go instead.
    for (int i = 0; i < s.NFaces(); ++i)
      if ((s.GetSelection().FaceFlag(i) == 0) == (polarity != 0)) dropped[i] = 1;
  }
  if ((config.flags & ViewerFlags::NoHiddenFaces) && !s.GetHidden().IsEmpty())
  {
    for (int i = 0; i < s.NFaces(); ++i)
      if ((s.GetHidden().FaceFlag(i) != 0) == (polarity != 0)) dropped[i] = 1;
  }
  if (config.flags & ViewerFlags::NoProxies)
  {
    for (int slot = 0; slot < MaxNamedSelections; ++slot)
    {
      const char *name = s.NamedSelectionName(slot);
      if (!name || !IsProxySelectionName(name)) continue;
      int face = FindProxyFace(s, name);
      if (face >= 0) dropped[face] = 1;
    }
  }
}

// Makes the copy's point on first use, so that faces sharing a corner go on sharing it. Without
// source points, index 0 falls on the map's spare entry.
int CopyState::MapFacePoint(int index)
{
  int i = SourcePoint(index);
  if (pointMap[i] >= 0) return pointMap[i];
  ObjPoint point; // a source without points gives the origin, unread
  if (i < s.NPoints()) point = s.Point(i);
  if (config.selectionMode == 2)
  {
    // With polarity 1, flags 0x00120013 of an unselected point become 0x23 here and 0x20 once the
    // low four bits are cleared below; a selected point ends with 0x10. Polarity 0 swaps the two.
    if ((s.GetSelection().PointWeight(i) == 0) == (polarity != 0))
      point.flags = (point.flags & int32_t(0xFF00FF2F)) | 0x20;
    else point.flags = (point.flags & int32_t(0xFF00FF1F)) | 0x10;
  }
  point.flags &= ~0xF;
  int at = d.ReservePoints(1);
  d.Point(at) = point;
  pointMap[i] = at;
  return at;
}

void SetMappedCorners(FaceT &face)
{
  static const UVPair corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int j = 0; j < MaxFaceVertices; ++j) face.SetUV(j, corners[j].u, corners[j].v);
}

// The order decides which setting wins: grey replaces the mapped texture, and the selection mode
// comes after the filters, so its configured texture or material is not tested against the known
// kinds.
void CopyState::Retexture(FaceT &face, bool unselected)
{
  const uint32_t flags = config.flags;
  if (flags & ViewerFlags::MappedTexture)
  {
    face.SetTexture(config.mappedTexture);
    SetMappedCorners(face);
    face.SetMaterial("");
  }
  if (flags & ViewerFlags::GreyTextures) face.SetTexture(ViewerGreyTexture);
  else if ((flags & ViewerFlags::KnownKindsOnly) && !IsKnownViewerTexture(face.GetTexture())) face.SetTexture("");
  if (flags & ViewerFlags::NoMaterials) face.SetMaterial("");
  else if ((flags & ViewerFlags::KnownKindsOnly) && !IsKnownViewerMaterial(face.GetMaterial())) face.SetMaterial("");

  if (unselected)
  {
    switch (config.selectionMode)
    {
    case 0: face.SetTexture(config.faceTexture); break;
    case 1: face.SetMaterial(config.faceMaterial); break;
    case 5:
      face.SetTexture(config.mappedTexture);
      face.SetMaterial("");
      SetMappedCorners(face);
      break;
    default: break;
    }
  }
  // Tested last, since the filters can blank both names: under KnownKindsOnly a face with texture
  // a.png and no material arrives here empty and turns grey.
  if (face.GetTexture()[0] == 0 && face.GetMaterial()[0] == 0) face.SetTexture(ViewerGreyTexture);
}

void CopyState::CopyFaces()
{
  // Without a selected face no face counts as unselected, so the selection modes leave textures
  // and materials alone.
  bool hasSelection = s.GetSelection().NFaces() > 0;
  // Dropped faces mark their points too. Otherwise CopyLoosePoints would take the corners of a
  // cropped face for loose points and send them.
  for (int i = 0; i < s.NFaces(); ++i)
  {
    const ObjFace &src = s.Face(i);
    for (int j = 0; j < UsedVertexCount(src); ++j) used[SourcePoint(src.vs[j].point)] = 1;
  }
  for (int i = 0; i < s.NFaces(); ++i)
  {
    if (dropped[i]) continue;
    int at = d.NewFace();
    faceMap[i] = at;
    d.Face(at) = s.Face(i);
    for (int k = 0; k < s.NUVSets(); ++k)
    {
      const ObjUVSet *from = s.GetUVSetAt(k);
      // Sets are matched by id and not by position; one that cannot be added is skipped and the
      // face is still copied.
      ObjUVSet *to = d.GetUVSet(from->GetId());
      if (!to) to = d.AddUVSet(from->GetId());
      if (!to) continue;
      for (int j = 0; j < MaxFaceVertices; ++j) to->Set(j, at, from->Get(j, i));
    }
    ObjFace &face = d.Face(at);
    for (int j = 0; j < UsedVertexCount(face); ++j) face.vs[j].point = MapFacePoint(face.vs[j].point);
    FaceT accessor(d, at);
    Retexture(accessor, hasSelection && (s.GetSelection().FaceFlag(i) == 0) == (polarity != 0));
  }
}

// Appends the points no face uses, with their flags unchanged. Points used only by dropped faces
// stay at -1 in the map, so the later steps pass over them.
void CopyState::CopyLoosePoints()
{
  for (int i = 0; i < s.NPoints(); ++i)
  {
    if (used[i] || pointMap[i] >= 0) continue;
    int at = d.ReservePoints(1);
    d.Point(at) = s.Point(i);
    pointMap[i] = at;
  }
}

void CopyState::CopyNamedSelections()
{
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    const NamedSelection *from = s.GetNamedSelection(slot);
    if (!from) continue;
    const char *name = from->Name();
    if (name[0] == '.' || name[0] == '-') continue;
    Selection sel(&d);
    for (size_t i = 0; i < pointMap.size(); ++i)
      if (pointMap[i] >= 0) sel.SetPointWeightByte(pointMap[i], from->PointWeight(int(i)) ? 255 : 0);
    for (size_t i = 0; i < faceMap.size(); ++i)
      if (faceMap[i] >= 0) sel.SetFaceSelected(faceMap[i], from->FaceFlag(int(i)));
    d.SaveNamedSelection(name, &sel);
  }
}

// Recalculation needs the copied faces and points, so this must follow them. Existing normals are
// all copied in order, since CopyFaces renumbers only the points of a face.
void CopyState::CopyNormals()
{
  if (s.NNormals() == 0)
  {
    d.RecalcNormals();
    return;
  }
  for (int i = 0; i < s.NNormals(); ++i) d.NewNormal() = s.Normal(i);
}

void CopyState::CopyPhases()
{
  int chosen = config.animationPhase;
  // A chosen phase becomes the positions of the copy's points, and no phases are added. With two
  // source phases, 1 takes this branch, while -1 and 5 go on to send both.
  if (chosen >= 0 && chosen < s.NAnimations())
  {
    const AnimationPhase &phase = *s.GetAnimation(chosen);
    for (int i = 0; i < s.NPoints(); ++i)
      if (pointMap[i] >= 0 && i < phase.Size()) d.Point(pointMap[i]).SetPosition(phase[i]);
    return;
  }
  for (int k = 0; k < s.NAnimations(); ++k)
  {
    const AnimationPhase &from = *s.GetAnimation(k);
    AnimationPhase phase(&d);
    phase.SetTime(from.GetTime());
    phase.ResizeToOwner();
    for (int i = 0; i < s.NPoints(); ++i)
      if (pointMap[i] >= 0 && i < from.Size()) phase[pointMap[i]] = from[i];
    d.AddAnimation(phase);
  }
  int current = s.CurrentAnimation();
  // Phases of equal times are taken once, so the copy may hold fewer.
  if (current >= 0 && current < d.NAnimations())
  {
    d.RedefineAnimation(current);
    d.UseAnimation(current);
  }
}

/// The box of a level's points from its first point; all zero without points.
void PointBox(const ObjectData &level, Vector3P &min, Vector3P &max)
{
  // Starts from a point and not from the origin, so a level lying between x 4 and 6 has its box
  // centre at 5.
  min = max = level.NPoints() > 0 ? level.Point(0).Position() : Vector3P(0, 0, 0);
  for (int i = 1; i < level.NPoints(); ++i)
  {
    Vector3P p = level.Point(i).Position();
    for (int a = 0; a < 3; ++a)
    {
      if (p[a] < min[a]) min[a] = p[a];
      if (p[a] > max[a]) max[a] = p[a];
    }
  }
}

void InsertMarker(ObjectData &level, const char *model, const Vector3P &at)
{
  Matrix4P axes;
  axes.SetScale(0.1f, 0.1f, 0.1f);
  axes.SetPosition(at);
  InsertProxy(level, model, &at, &axes);
}

void CopyState::PlaceMarkers(LODObject &source)
{
  const int mode = config.centreMarkerMode;
  Vector3P boxMin, boxMax;
  // Measured before a marker is inserted, as the markers would otherwise count towards the box.
  if (mode == 2 || mode == 3) PointBox(d, boxMin, boxMax);

  if ((config.flags & ViewerFlags::LooseMarkers) && config.looseMarkerName.GetLength() > 0)
  {
    for (int i = 0; i < s.NPoints(); ++i)
      if (!used[i] && s.GetHidden().PointWeight(i) == 0)
        InsertMarker(d, config.looseMarkerName, s.Point(i).Position());
  }

  if (mode == 4 || config.centreMarkerName.GetLength() == 0) return;
  Vector3P at(0, 0, 0);
  if (mode == 0)
  {
    // Searched in the source, since further levels join the copy later. Points at y -1.2 and -0.9
    // put the marker at (0, -1.2, 0); without the level or its points it stays at the origin.
    int ground = source.FindLevelExact(LandContactResolution);
    if (ground >= 0)
    {
      const ObjectData &level = *source.Level(ground);
      if (level.NPoints() > 0)
      {
        float y = level.Point(0).y;
        for (int i = 1; i < level.NPoints(); ++i)
          if (level.Point(i).y < y) y = level.Point(i).y;
        at[1] = y;
      }
    }
  }
  else if (mode == 2) at = (boxMin + boxMax) * 0.5f;
  else if (mode == 3) at[1] = boxMin[1];
  InsertMarker(d, config.centreMarkerName, at);
}

void AddLevels(const ExternalViewerConfig &config, LODObject &source, LODObject &copy)
{
  const int active = source.ActiveLevel();
  if (config.flags & ViewerFlags::AllLevels)
  {
    for (int i = 0; i < source.NLevels(); ++i)
      if (i != active) copy.AddLevel(*source.Level(i), source.Resolution(i));
    return;
  }
  if (config.flags & ViewerFlags::ShadowLevel)
  {
    int shadow = source.FindLevel(ShadowVolumeBase);
    float r = shadow >= 0 ? source.Resolution(shadow) : 0;
    if (shadow > 0 && shadow != active && r >= ShadowVolumeBase && r < ShadowVolumeBase + NumberedLevelRange)
      copy.AddLevel(*source.Level(shadow), r);
  }
  if (source.Resolution(active) != MemoryResolution)
  {
    int view = source.FindLevelExact(MemoryResolution);
    if (view >= 0) copy.AddLevel(*source.Level(view), MemoryResolution);
  }
}

// Adds one point that makes the target the middle of the box over all the copy's levels. The box
// starts at zero, so it contains the origin.
void Centre(const ExternalViewerConfig &config, const Selection &sourceSelection, LODObject &copy)
{
  Vector3P min(0, 0, 0), max(0, 0, 0);
  for (int l = 0; l < copy.NLevels(); ++l)
  {
    const ObjectData &level = *copy.Level(l);
    for (int i = 0; i < level.NPoints(); ++i)
    {
      Vector3P p = level.Point(i).Position();
      for (int a = 0; a < 3; ++a)
      {
        if (p[a] < min[a]) min[a] = p[a];
        if (p[a] > max[a]) max[a] = p[a];
      }
    }
  }
  Vector3P c = (min + max) * 0.5f;
  Vector3P t = config.centring == 2 ? sourceSelection.GetCenter() : config.centrePoint;
  Vector3P extra;
  for (int a = 0; a < 3; ++a)
  {
    float d = std::isnan(t[a]) ? 0.0f : t[a] - c[a];
    // For a box from -1 to 3 with centre 1, target 5 gives d = 4 and a point at 11, and -1 to 11
    // has centre 5. Target 0 gives d = -1 and a point at -3. NaN gives d = 0 and the maximum,
    // which leaves the box as it is.
    extra[a] = d < 0 ? 2 * d + min[a] : 2 * d + max[a];
  }
  ObjectData &first = *copy.Level(0);
  first.Point(first.ReservePoints(1)).SetPosition(extra);
}

} // namespace

bool IsKnownViewerTexture(const char *name)
{
  return name[0] == '#' || ExtensionIs(name, ".vta") || ExtensionIs(name, ".tga") || ExtensionIs(name, ".vtc");
}

bool IsKnownViewerMaterial(const char *name) { return ExtensionIs(name, ".kgmat"); }

// The maps must be complete before selections and phases use them, a chosen phase must have moved
// the points before PlaceMarkers measures them, and Centre needs all levels and markers in place.
void MakeViewerCopy(const ExternalViewerConfig &config, LODObject &source, LODObject &copy)
{
  ObjectData *s = source.Active();
  ObjectData *d = copy.Active();
  if (!s || !d) return;
  if (config.flags & ViewerFlags::AllLevels) copy.ChangeResolution(copy.ActiveLevel(), source.Resolution(source.ActiveLevel()));

  CopyState state(config, *s, *d);
  state.Crop();
  state.CopyFaces();
  state.CopyLoosePoints();
  state.CopyNamedSelections();
  state.CopyNormals();
  state.CopyPhases();
  state.PlaceMarkers(source);
  AddLevels(config, source, copy);
  if (config.centring != 0) Centre(config, s->GetSelection(), copy);
}

} // namespace KorvaneLib
