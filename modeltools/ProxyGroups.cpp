// Proxy groups stored as named selections, and each group replaced by one proxy of a
// model merged from the group's models.
#include "modellib/LODObject.hpp"
#include "modellib/tools/Checks.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyGrouping.hpp"
#include "modeltools/ProxyMerge.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"

#include <cstring>
#include <string>

namespace KorvaneLib
{

int createProxyGroups(ObjectData &level, const char *prefix, int minimum, int maximum)
{
  Divider::NodeList nodes;
  Divider::BuildProxyNodes(level, nodes);
  Divider::GroupLists groups;
  Divider::GroupProxyNodes(nodes, groups, minimum, maximum);
  for (int i = 0; i < groups.Size(); ++i)
  {
    Selection sel(&level);
    sel.Validate();
    for (int k = 0; k < groups[i].Size(); ++k)
    {
      int face = FindProxyFace(level, groups[i][k]);
      if (face >= 0) sel.SetFaceSelected(face, 1);
    }
    sel.SelectPointsFromFaces();
    char number[16];
    NumText::Format(number, sizeof(number), "%03d", i);
    std::string name = std::string(prefix ? prefix : "") + number;
    level.SaveNamedSelection(name.c_str(), &sel);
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
    if (model.Save(path) != 0)
    {
      // The group stays as it was: its proxies still stand for their models.
      ErrorMessage("Cannot save the model of the proxy group %s to %s", slotName, path.GetFullPath());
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
