// "cropsel": the level keeps only the selected faces and points.
#include "modellib/tools/Checks.hpp"

namespace KorvaneLib
{

// Crops by deleting the complement: what is not to be kept is marked in a second selection and
// removed in one call. A null sel stands for the level's current selection.
void CropSelection(ObjectData &level, const Selection *sel)
{
  Selection keep(sel ? *sel : level.GetSelection());
  Selection drop(&level);
  drop.Validate();
  for (int f = 0; f < level.NFaces(); ++f) drop.FaceFlagArray()[f] = keep.FaceSelected(f) ? 0 : 1;
  for (int i = 0; i < level.NPoints(); ++i) drop.Weights()[i] = keep.PointSelected(i) ? 0 : 255;
  // A selected face may use points that are not selected; clearing their marks after the weights
  // are set keeps the deletion from taking a kept face's corners.
  for (int f = 0; f < level.NFaces(); ++f)
  {
    if (!keep.FaceSelected(f)) continue;
    const ObjFace &face = level.Face(f);
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j) drop.SetPointWeightByte(face.vs[j].point, 0);
  }
  level.DeleteSelected(&drop);
  level.RecalcNormals();
  for (int s = 0; s < MaxNamedSelections; ++s)
  {
    const NamedSelection *named = level.GetNamedSelection(s);
    if (named && named->IsEmpty()) level.DeleteNamedSelection(named->Name());
  }
}

} // namespace KorvaneLib
