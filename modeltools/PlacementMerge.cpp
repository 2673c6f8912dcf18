// The merge engine of placed models: the resolutions the target gets, the source level
// that feeds each of them, and the preparation of a source level (kept part, texture
// set, transform) done once however many target levels it feeds.
#include "modeltools/ProxyMerge.hpp"

#include <cstring>
#include <memory>
#include <vector>

namespace KorvaneLib
{

int MatchSourceLevel(const LODObject &model, float r)
{
  int best = -1;
  for (int i = 0; i < model.NLevels(); ++i)
  {
    float res = model.Resolution(i);
    if (r >= SpecialLevelResolution || r <= -SpecialLevelResolution)
    {
      if (res == r) return i;
    }
    else if (r < 0)
    {
      if (r <= res && res < 0 && (best < 0 || res < model.Resolution(best))) best = i;
    }
    else if (0 < res && res <= r && (best < 0 || res > model.Resolution(best)))
      best = i;
  }
  return best;
}

namespace
{

/// The models of the placements, each file read once per merge. A placement gets its
/// own copy, which its preparation changes.
class ModelCache
{
  struct Entry
  {
    RString path;
    std::unique_ptr<LODObject> model; // null: the file did not load
  };
  std::vector<Entry> _entries;

public:
  const LODObject *Get(const Pathname &path)
  {
    for (const Entry &entry : _entries)
      if (std::strcmp(entry.path.Data(), path.GetFullPath()) == 0) return entry.model.get();
    auto model = std::make_unique<LODObject>();
    if (model->Load(path) != 0 || model->NLevels() == 0) model.reset();
    _entries.push_back(Entry{RString(path.GetFullPath()), std::move(model)});
    return _entries.back().model.get();
  }
};

bool Wanted(float resolution, bool positiveLevels)
{
  return positiveLevels ? resolution > 0 : resolution < 0;
}

void PrepareSourceLevel(ObjectData &level, const ModelPlacement &placement)
{
  NamedSelection *keep = nullptr;
  if (!placement.keepSelection.IsEmpty()) keep = level.GetNamedSelectionByName(placement.keepSelection);
  if (keep)
  {
    keep->Invert();
    level.DeleteSelected(keep);
    keep->Invert();
  }
  if (placement.textureSet)
    ApplyTextureSet(level, placement.textureSet->from, placement.textureSet->to, keep);
  for (int i = 0; i < level.NPoints(); ++i)
  {
    ObjPoint &point = level.Point(i);
    point.SetPosition(placement.transform.TransformPoint(point.Position()));
  }
  level.RecalcNormals();
}

} // namespace

void MergeModelPlacements(const AutoArray<ModelPlacement> &placements, LODObject &target, bool positiveLevels)
{
  ModelCache cache;
  AutoArray<float> resolutions;
  for (int p = 0; p < placements.Size(); ++p)
  {
    const LODObject *model = cache.Get(placements[p].modelPath);
    if (!model) continue;
    for (int i = 0; i < model->NLevels(); ++i)
    {
      float r = model->Resolution(i);
      if (!Wanted(r, positiveLevels)) continue;
      bool known = false;
      for (int k = 0; k < resolutions.Size() && !known; ++k) known = resolutions[k] == r;
      if (!known) resolutions.Add(r);
    }
  }

  for (int p = 0; p < placements.Size(); ++p)
  {
    const ModelPlacement &placement = placements[p];
    const LODObject *loaded = cache.Get(placement.modelPath);
    if (!loaded) continue;
    LODObject model(*loaded);
    std::vector<bool> used(size_t(model.NLevels()), false);
    const char *selectionName = placement.mergeSelection.IsEmpty() ? nullptr : placement.mergeSelection.Data();
    for (int k = 0; k < resolutions.Size(); ++k)
    {
      float r = resolutions[k];
      int source = MatchSourceLevel(model, r);
      if (source < 0) continue;
      int level = target.FindLevelExact(r);
      if (level < 0) level = target.AddLevel(ObjectData(), r);
      if (level < 0) continue;
      if (!used[size_t(source)])
      {
        used[size_t(source)] = true;
        PrepareSourceLevel(*model.Level(source), placement);
      }
      target.Level(level)->Merge(*model.Level(source), selectionName);
    }
  }
}

} // namespace KorvaneLib
