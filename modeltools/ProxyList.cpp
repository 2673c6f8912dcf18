// Proxies of a level: the model name a proxy names, and the proxies that a selection
// touches, one for each flagged face that a proxy owns.
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyMerge.hpp"

#include <cstdint>
#include <cstring>
#include <optional>

namespace KorvaneLib
{

const char *AfterProxyPrefix(const char *proxyName)
{
  if (!proxyName) return "";
  size_t length = std::strlen(proxyName);
  return proxyName + (size_t(ProxyPrefixLength) < length ? size_t(ProxyPrefixLength) : length);
}

int getProxies(ObjectData &level, const Selection &sel, AutoArray<NamedSelection *> *out)
{
  AutoArray<NamedSelection *> proxies;
  EnumProxySelections(level, &proxies);
  int selected = 0;
  for (int face = 0; face < level.NFaces(); ++face) selected += sel.FaceSelected(face) ? 1 : 0;
  // Each selected face asks the proxies in turn; with many faces selected (a whole
  // level), one walk over the proxies' face flags answers every face at once.
  bool indexed = int64_t(selected) * proxies.Size() > int64_t(level.NFaces()) + proxies.Size();
  std::optional<ProxyFaceIndex> index;
  if (indexed) index.emplace(level);
  int count = 0;
  for (int face = 0; face < level.NFaces(); ++face)
  {
    if (!sel.FaceSelected(face)) continue;
    NamedSelection *owner = nullptr;
    if (index)
    {
      int slot = index->ProxyOfFace(face);
      owner = slot >= 0 ? level.GetNamedSelection(slot) : nullptr;
    }
    else
      for (int i = 0; i < proxies.Size() && !owner; ++i)
        if (proxies[i]->FaceSelected(face)) owner = proxies[i];
    if (!owner) continue;
    if (out) out->Add(owner);
    ++count;
  }
  return count;
}

} // namespace KorvaneLib
