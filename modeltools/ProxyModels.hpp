#pragma once
// The model files that proxies stand for. A proxy selection is named "proxy:" + the
// model's path without extension + "." + a number ("proxy:\data\tree.001"); the model is
// that path under a project root folder, with the extension ".q3m".

#include "support/files/Pathname.hpp"

namespace KorvaneLib
{

/// Characters of the proxy prefix "proxy:" that a proxy name begins with.
constexpr int ProxyPrefixLength = 6;

/// The model file of a proxy selection name: the name after its first
/// ProxyPrefixLength characters, resolved against the root folder, its extension
/// (the proxy's number) replaced by ".q3m": "proxy:\model.01" under "P:\" is
/// "P:\model.q3m". An empty path for a name of no more than ProxyPrefixLength
/// characters.
Pathname ProxyModelPath(const char *proxyName, const char *projectRoot);

} // namespace KorvaneLib
