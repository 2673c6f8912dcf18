// The ZQANM skeleton in a level: a marker shape and a named selection per bone, and the
// poses written into animation phases.
#include "modellib/FaceT.hpp"
#include "modeltools/ZqAnm.hpp"
#include "support/base/NumberText.hpp"

#include <cmath>

namespace KorvaneLib
{

namespace
{

// Five points and five faces: a pyramid from the bone's base to its tip (L d).
void AddMarker(ObjectData &level, const Vector3P &d, float length)
{
  if (std::fabs(length) < 0.00001f) return;
  float w = length / 5;
  // A direction along Y has a zero cross product with Y, and one along X with X, so the larger of
  // the two is used: (0, 1, 0) gives a = 0 and b = (0, 0, -1).
  Vector3P a = d.CrossProduct(Vector3P(0, 1, 0)), b = d.CrossProduct(Vector3P(1, 0, 0));
  Vector3P u1 = (b.SquareSize() > a.SquareSize() ? b : a).Normalized();
  Vector3P u2 = d.CrossProduct(u1).Normalized();
  int first = level.ReservePoints(5);
  const Vector3P points[5] = {-u1 * w, d * length, u1 * w, u2 * w, -u2 * w};
  for (int i = 0; i < 5; ++i) level.Point(first + i).SetPosition(points[i]);
  static const int faces[5][4] = {{0, 1, 4, -1}, {1, 2, 4, -1}, {1, 3, 2, -1}, {0, 4, 2, 3}, {0, 3, 1, -1}};
  for (int f = 0; f < 5; ++f)
  {
    FaceT face;
    face.CreateNew(&level);
    int n = faces[f][3] < 0 ? 3 : 4;
    face.SetN(n);
    for (int j = 0; j < n; ++j)
    {
      face.SetPoint(j, first + faces[f][j]);
      face.SetNormal(j, 0);
    }
    face.SetFlags(0);
    if (f == 0) face.SetFlagBits(0xF000, 0x1000);
  }
}

} // namespace

void BuildSkeletonModel(const CZQANMImport &importer, ObjectData &level, float scale, bool invertX, bool invertZ)
{
  level.ClearSelection();
  // Each bone's selection starts at this point number, so points the level already had enter no
  // bone's selection.
  int done = level.NPoints();
  for (int b = 0; b < importer.BoneCount(); ++b)
  {
    // Children stand after their parent, so the search starts at b + 1. A bone gets a marker
    // towards each child that lies apart from it; a bone without children adds no points to its
    // selection.
    for (int c = b + 1; c < importer.BoneCount(); ++c)
    {
      if (importer.Bone(c).parent != b) continue;
      Vector3P v = importer.Bone(c).local.Position();
      float size2 = v.SquareSize();
      // Rejects a child at its parent's position, which gives no direction, and squares too small
      // for the inverse root. A child at (3, 4, 0) gives 25, then about 0.2, the direction (0.6,
      // 0.8, 0) and length 5.
      if (!(size2 > 0x1p-126f)) continue;
      float inv = InvSqrt(size2);
      AddMarker(level, v * inv, size2 * inv);
    }
    Selection &sel = level.GetSelection();
    sel.ValidatePoints();
    for (int i = done; i < level.NPoints(); ++i) sel.SetPointWeightByte(i, 255);
    done = level.NPoints();
    level.SelectFacesFromPoints();
    level.SaveNamedSelection(importer.Bone(b).name.Data());
    level.ClearSelection();
  }
  if (importer.HasSteps())
  {
    char text[64];
    double z = double(scale) * importer.ZStep(), x = double(scale) * importer.XStep();
    NumText::Format(text, sizeof(text), "%g", invertZ ? -z : z);
    level.SetNamedProperty("step", text);
    NumText::Format(text, sizeof(text), "%g", invertX ? -x : x);
    level.SetNamedProperty("Xstep", text);
  }
}

ZqanmBonePoints FindBonePoints(const ObjectData &level, const CZQANMImport &importer)
{
  ZqanmBonePoints bones(size_t(importer.BoneCount()));
  for (int b = 0; b < importer.BoneCount(); ++b)
  {
    const NamedSelection *sel = level.GetNamedSelectionByName(importer.Bone(b).name.Data());
    // Without a selection the bone keeps an empty list, so list positions still match bone
    // numbers.
    if (!sel) continue;
    for (int i = 0; i < level.NPoints(); ++i)
      if (sel->PointSelected(i)) bones[size_t(b)].push_back(i);
  }
  return bones;
}

void ApplyFrame(ObjectData &level, const CZQANMImport &importer, AnimationPhase &phase, float scale, bool invertX,
                bool invertY, bool invertZ)
{
  ApplyFrame(level, importer, FindBonePoints(level, importer), phase, scale, invertX, invertY, invertZ);
}

void ApplyFrame(ObjectData &level, const CZQANMImport &importer, const ZqanmBonePoints &bones, AnimationPhase &phase,
                float scale, bool invertX, bool invertY, bool invertZ)
{
  phase.ResizeToOwner();
  for (int b = 0; b < importer.BoneCount() && b < int(bones.size()); ++b)
  {
    const ZqanmBone &bone = importer.Bone(b);
    for (int i : bones[size_t(b)])
    {
      // The list is ascending, so the points after the first one out of range are out of range
      // too.
      if (i >= level.NPoints() || i >= phase.Size()) break;
      Vector3P p;
      // The level's own points are the source and stay unchanged, so frames do not build on each
      // other. A point in two bones' selections ends with the later bone's pose.
      p.SetFastTransform(bone.world, level.Point(i).Position());
      p = p * scale;
      phase[i] = Vector3P(invertX ? -p.X() : p.X(), invertY ? -p.Y() : p.Y(), invertZ ? -p.Z() : p.Z());
    }
  }
}

} // namespace KorvaneLib
