// The breakable form of a house: one part model per distinct part, and a proxy of it
// for every part.
#include "modeltools/BreakableHouse.hpp"

#include "El/ParamFile/ParamFile.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/InstanceEntries.hpp"
#include "modeltools/ModelToolsLimits.hpp"
#include "modeltools/ProxyMerge.hpp"
#include "support/base/AppFrame.hpp"

namespace KorvaneLib
{

namespace
{

/// Drops the pieces whose instance the file does not hold.
void DropUnboundPieces(AutoArray<PartRecord> &parts)
{
  // Pieces are walked from the last to the first, so a deletion does not shift one that is still
  // to be tested. A part may end up without pieces; breakableHouse skips such parts.
  for (PartRecord &part : parts)
    for (int k = part.pieces.Size() - 1; k >= 0; --k)
      if (part.pieces[k].instance < 0) part.pieces.Delete(k);
}

/// The path of the n-th distinct part model.
RString PartModelPath(const char *partFolder, int n)
{
  // Each model gets a folder of its own: folder "out" and n = 2 give out\part2\part2.q3m.
  return RString(partFolder) + NumberedName("\\part", n) + NumberedName("\\part", n) + ".q3m";
}

} // namespace

bool BuildPartModel(const char *root, PartRecord &part, const AutoArray<XRefInstanceRecord> &instances,
                    const char *path)
{
  Matrix4P masterInverse;
  // Placing each piece relative to the master takes the part's position in the house out of the
  // model, which lets equal parts at different places share one file.
  masterInverse.SetInverseRotation(instances[part.pieces[part.master].instance].transform);
  AutoArray<ModelPlacement> placements;
  for (int k = 0; k < part.pieces.Size(); ++k)
  {
    const PartPiece &piece = part.pieces[k];
    const XRefInstanceRecord &instance = instances[piece.instance];
    ModelPlacement &placement = placements.Append();
    placement.modelPath = ModelPathUnderRoot(instance.model.Data(), root);
    placement.transform.SetMultiply(masterInverse, instance.transform);
    placement.keepSelection = piece.selection;
    placement.mergeSelection = NumberedName("SubPart", k);
    placement.textureSet = instance.textures.GetRef();
  }
  LODObject model(0);
  MergeModelPlacements(placements, model, false);
  // Levels with a resolution of 0 or more go, and the index stays put after a deletion because the
  // next level slides into its place. The count test keeps at least one level.
  for (int i = 0; i < model.NLevels() && model.NLevels() > 1;)
    if (model.Resolution(i) >= 0)
      model.DeleteLevel(i);
    else
      ++i;
  // From the last level on: each negated level moves past the ones already positive.
  for (int i = model.NLevels() - 1; i >= 0; --i) model.ChangeResolution(i, 0.0f - model.Resolution(i));
  const Vector3P centre = model.CenterAll();
  Pathname file(path);
  file.CreateFolder();
  RString why;
  if (model.Save(file, &why) != 0)
  {
    // No proxy may stand for a model that is not there.
    ErrorMessage("breakableHouse: cannot write the part model \"%s\": %s; the part is left out", path, why.Data());
    return false;
  }
  // Set only after a successful save, since breakableHouse inserts proxies just for parts with a
  // model path.
  part.model = path;
  part.offset = centre;
  return true;
}

void breakableHouse(ObjectData &level, AutoArray<RString> &written, const char *fileName, const char *partFolder,
                    const char *root)
{
  ParamFile file;
  if (file.Parse(fileName) != 0) return;
  AutoArray<XRefInstanceRecord> instances;
  ReadXRefInstancies(file, instances);
  AutoArray<PartRecord> parts;
  ReadPartInstancies(file, parts, instances);
  DropUnboundPieces(parts);

  AutoArray<int> distinct;
  for (int p = 0; p < parts.Size(); ++p)
  {
    PartRecord &part = parts[p];
    if (part.pieces.Size() == 0) continue;
    bool shared = false;
    // On a match PartsEqual also gives this part the model, offset and master it needs for its
    // proxy.
    for (int d = 0; d < distinct.Size() && !shared; ++d) shared = PartsEqual(part, parts[distinct[d]], instances);
    if (shared) continue;
    // A part refused for its path length is not added to distinct, so its number is free for the
    // next one.
    RString path = PartModelPath(partFolder, distinct.Size() + 1);
    if (path.GetLength() > PartPathMaxLength)
    {
      ErrorMessage("The part model path %s is longer than %d characters; the part is left out", path.Data(),
                   PartPathMaxLength);
      continue;
    }
    // Added before the build, so when the save fails, equal parts later on take over the empty
    // model path and get no proxy, without a second attempt.
    distinct.Add(p);
    if (BuildPartModel(root, part, instances, path.Data())) written.Add(path);
  }

  for (const PartRecord &part : parts)
  {
    if (part.model.GetLength() == 0) continue;
    const Matrix4P &m = instances[part.pieces[part.master].instance].transform;
    Matrix4P placed = m;
    // The offset removed by centring is put back through the master's transform. With no rotation,
    // position (10, 0, 0) and offset (0, 2, 0) place the proxy at (10, 2, 0).
    placed.SetPosition(m.TransformPoint(part.offset));
    InsertProxyByMatrix(placed, level, PathBelowRoot(part.model.Data(), root).Data());
  }
}

} // namespace KorvaneLib
