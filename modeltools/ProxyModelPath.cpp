// The model file path of a proxy selection name.
#include "modeltools/ProxyModels.hpp"

#include <cstring>

namespace KorvaneLib
{

Pathname ProxyModelPath(const char *proxyName, const char *projectRoot)
{
  if (!proxyName || std::strlen(proxyName) <= size_t(ProxyPrefixLength)) return Pathname(nullptr);
  Pathname path(proxyName + ProxyPrefixLength, Pathname(projectRoot));
  path.SetExtension(".q3m");
  return path;
}

} // namespace KorvaneLib
