// The unbreakable form of a house: every instance's whole model merged into one.
#include "El/ParamFile/ParamFile.hpp"
#include "modeltools/BreakableHouse.hpp"
#include "modeltools/InstanceEntries.hpp"
#include "modeltools/ProxyMerge.hpp"

namespace KorvaneLib
{

// Parses an instance parameter file, turns each instance into a placement of its model with
// transform and texture set, and merges all placements into the target in one call. A file that
// does not parse leaves the target untouched.
void unbreakableHouse(LODObject &target, const char *fileName, const char *root)
{
  ParamFile file;
  if (file.Parse(fileName) != 0) return;
  AutoArray<XRefInstanceRecord> instances;
  ReadXRefInstancies(file, instances);
  AutoArray<ModelPlacement> placements;
  for (const XRefInstanceRecord &instance : instances)
  {
    ModelPlacement &placement = placements.Append();
    placement.modelPath = ModelPathUnderRoot(instance.model.Data(), root);
    placement.transform = instance.transform;
    placement.textureSet = instance.textures.GetRef();
  }
  MergeModelPlacements(placements, target, true);
  // The index stays put after a deletion because the next level moves into its place; the loop
  // keeps the last remaining level whatever its resolution.
  for (int i = 0; i < target.NLevels() && target.NLevels() > 1;)
    if (target.Resolution(i) <= 0)
      target.DeleteLevel(i);
    else
      ++i;
  const int textured = target.FindLevelExact(InstanceTextureLevel);
  if (textured >= 0) target.DeleteLevel(textured);
}

} // namespace KorvaneLib
