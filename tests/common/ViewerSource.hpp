#pragma once
// The model the viewer-client tests send: its copy is the golden data/viewer/default-copy.bin.

#include "modellib/FaceT.hpp"
#include "modellib/LODObject.hpp"

namespace KorvaneLib
{

inline void AddViewerSourceFace(ObjectData &level, int a, int b, int c, const char *texture, const char *material)
{
  FaceT face;
  face.CreateNew(&level);
  face.SetN(3);
  face.SetPoint(0, a);
  face.SetPoint(1, b);
  face.SetPoint(2, c);
  face.SetTexture(texture);
  face.SetMaterial(material);
}

inline void AddViewerSourceLevel(LODObject &model, float resolution)
{
  ObjectData level;
  level.NewPoint();
  model.AddLevel(level, resolution);
}

/// The source: level 1.0 (active) with
///   p0 (-1,0,0)  p1 (1,0,0)  p2 (0,1,0)  p3 (0,-1,0)  p4 (0,0,2) loose  p5 (0,-2,0)
///   f0 p0 p1 p2 "a.vta"/"m.kgmat", f1 p0 p3 p1 bare, f2 p3 p5 p1 "b.png"/"c.rvmat";
/// f0 and f1 and p0..p3 selected; named selections "wheel" (f0), ".dot", "-dash"; phases
/// at 0 (the points) and 0.5 (z + 1), none current; further levels of one point at 10000
/// and 1e15.
inline void MakeViewerSource(LODObject &model)
{
  ObjectData &s = *model.Active();
  const float points[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 2}, {0, -2, 0}};
  for (const auto &p : points) s.NewPoint().SetPosition(Vector3P(p[0], p[1], p[2]));
  AddViewerSourceFace(s, 0, 1, 2, "a.vta", "m.kgmat");
  AddViewerSourceFace(s, 0, 3, 1, "", "");
  AddViewerSourceFace(s, 3, 5, 1, "b.png", "c.rvmat");
  Selection &sel = s.GetSelection();
  sel.Validate();
  sel.SetFaceSelected(0);
  sel.SetFaceSelected(1);
  for (int i = 0; i < 4; ++i) sel.SetPointWeightByte(i, 255);
  Selection wheel(&s);
  wheel.SetFaceSelected(0);
  s.SaveNamedSelection("wheel", &wheel);
  s.SaveNamedSelection(".dot", &wheel);
  s.SaveNamedSelection("-dash", &wheel);
  for (int k = 0; k < 2; ++k)
  {
    AnimationPhase phase(&s);
    phase.SetTime(0.5f * k);
    phase.TakePositions(s);
    for (int i = 0; i < phase.Size(); ++i) phase[i][2] += float(k);
    s.AddAnimation(phase);
  }
  AddViewerSourceLevel(model, 10000);
  AddViewerSourceLevel(model, 1e15f);
}

} // namespace KorvaneLib
