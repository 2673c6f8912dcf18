// Proxies of a level: the model name a proxy names, and the proxies that a selection
// touches, one for each flagged face that a proxy owns.
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyMerge.hpp"

#include <cstring>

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
  int count = 0;
  for (int face = 0; face < level.NFaces(); ++face)
  {
    if (!sel.FaceSelected(face)) continue;
    for (int i = 0; i < proxies.Size(); ++i)
    {
      if (!proxies[i]->FaceSelected(face)) continue;
      if (out) out->Add(proxies[i]);
      ++count;
      break;
    }
  }
  return count;
}

} // namespace KorvaneLib
