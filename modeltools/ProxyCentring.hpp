#pragma once
// Centring the models that proxies stand for: each model's bounding box centred on its
// origin and saved back, its proxies moved so that it shows where it was.

#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

/// For each proxy in order (null entries and proxies that flag no face are skipped): the
/// model of its name under the root (ProxyModelPath) is loaded, centred
/// (LODObject::CenterAll) and saved back once per call, the centre c kept for the
/// model's later proxies; then every point of the proxy's first face moves by c turned
/// into the proxy's axes (aside * c.x + up * c.y + direction * c.z). A model that cannot
/// be loaded or saved is left alone, its proxies do not move, and that is reported;
/// false then (after the other proxies were done).
bool centerProxies(ObjectData &level, const NamedSelection *const *proxies, int count, const char *projectRoot);

} // namespace KorvaneLib
