// "triangulatesel": selected quads split along their 0-2 diagonal.
#include "modellib/FaceT.hpp"
#include "modellib/tools/SplitJoin.hpp"

namespace KorvaneLib
{

// Each selected quad keeps its index and corners 0, 1, 2, while a new face copied from it takes
// corners 0, 2, 3 and is selected too.
void TriangulateSelection(ObjectData &level)
{
  // Counted before any face is added, so the loop covers only the faces present at the start.
  const int m = level.NFaces();
  for (int i = 0; i < m; ++i)
  {
    if (!level.GetSelection().FaceSelected(i) || level.Face(i).n <= 3) continue;
    int f = level.NewFace();
    FaceT quad(level, i), added(level, f);
    quad.CopyTo(added);
    quad.CopyVertexTo(added, 1, 2);
    quad.CopyVertexTo(added, 2, 3);
    added.SetN(3);
    quad.SetN(3);
    level.SetDirty();
    level.GetSelection().SetFaceSelected(f);
    // A named selection that holds the quad also gets the new half, so it still covers the same
    // area.
    for (int s = 0; s < MaxNamedSelections; ++s)
    {
      NamedSelection *named = level.GetNamedSelection(s);
      if (!named) continue;
      named->Validate();
      if (named->FaceSelected(i)) named->SetFaceSelected(f);
    }
  }
}

} // namespace KorvaneLib
