// Proxy groups stored as named selections, and each group replaced by one proxy of a
// model merged from the group's models.
#include "Es/Containers/NameHash.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/tools/Checks.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyGrouping.hpp"
#include "modeltools/ProxyMerge.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace KorvaneLib
{

int createProxyGroups(ObjectData &level, const char *prefix, int minimum, int maximum)
{
  Divider::NodeList nodes;
  Divider::BuildProxyNodes(level, nodes);
  Divider::GroupLists groups;
  Divider::GroupProxyNodes(nodes, groups, minimum, maximum);
  std::vector<std::string> names;
  std::unordered_set<std::string, NameHasher> proxies;
  for (int i = 0; i < groups.Size(); ++i)
  {
    char number[16];
    NumText::Format(number, sizeof(number), "%03d", i);
    names.push_back(std::string(prefix ? prefix : "") + number);
    for (int k = 0; k < groups[i].Size(); ++k) proxies.insert(groups[i][k].Data());
  }
  // The proxies' faces are found through one index of the level, unless a group is to
  // be stored under a proxy's own name, which would change what that name finds.
  bool indexed = true;
  for (const std::string &name : names) indexed = indexed && !proxies.count(name);
  std::optional<ProxyFaceIndex> index;
  if (indexed) index.emplace(level);
  int stored = 0;
  for (int i = 0; i < groups.Size(); ++i)
  {
    Selection sel(&level);
    sel.Validate();
    for (int k = 0; k < groups[i].Size(); ++k)
    {
      int face = index ? index->FindProxyFace(groups[i][k]) : FindProxyFace(level, groups[i][k]);
      if (face >= 0) sel.SetFaceSelected(face, 1);
    }
    sel.SelectPointsFromFaces();
    level.SaveNamedSelection(names[size_t(i)].c_str(), &sel);
    // false both when an old selection of the name was replaced and when no slot was free
    if (level.FindNamedSelection(names[size_t(i)].c_str()) >= 0) ++stored;
  }
  if (stored < groups.Size())
  {
    // Every slot for named selections is taken: the groups not stored do not exist.
    ErrorMessage("createProxyGroups: %d of %d groups stored; the level has no free slot for the others "
                 "(%d named selections at most)",
                 stored, groups.Size(), MaxNamedSelections);
    return -1;
  }
  return groups.Size();
}

void createProxiesFromGroups(ObjectData &level, AutoArray<RString> &out, const char *prefix, const char *root)
{
  if (!prefix) prefix = "";
  size_t prefixLength = std::strlen(prefix);
  Pathname base(root);
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    const char *slotName = level.NamedSelectionName(slot);
    if (!slotName || std::strncmp(slotName, prefix, prefixLength) != 0) continue;
    RString modelName(slotName + prefixLength);
    AutoArray<NamedSelection *> found;
    if (getProxies(level, *level.GetNamedSelection(slot), &found) == 0) continue;
    // By name from here on: the level's selections change below.
    AutoArray<RString> proxies;
    for (int i = 0; i < found.Size(); ++i) proxies.Add(found[i]->Name());

    if (modelName.IsEmpty())
    {
      // The name is the prefix alone: there is no file to write, and the group stays.
      ErrorMessage("The proxy group %s names no model file", slotName);
      continue;
    }
    Pathname path(modelName, base);
    path.SetExtension(".q3m");
    path.CreateFolder();
    LODObject model;
    Matrix4P reference;
    createLODObject(level, model, found.Data(), found.Size(), reference, root, true, false);
    RString why;
    if (model.Save(path, &why) != 0)
    {
      // The group stays as it was: its proxies still stand for their models.
      ErrorMessage("Cannot save the model of the proxy group %s to %s: %s", slotName, path.GetFullPath(), why.Data());
      continue;
    }
    out.Add(RString(path.GetFullPath()));
    InsertProxyByMatrix(reference, level, modelName);
    for (int i = 0; i < proxies.Size(); ++i)
    {
      const NamedSelection *proxy = level.GetNamedSelectionByName(proxies[i]);
      if (!proxy) continue; // a proxy listed twice is gone already
      level.DeleteSelectedFaces(proxy);
      SelectIsolatedPoints(level);
      level.DeleteSelected(&level.GetSelection());
      level.DeleteNamedSelection(proxies[i]);
    }
  }
}

} // namespace KorvaneLib
