#pragma once
// Limits of the material-editor host, each with a test that goes past it.

namespace HostLimits
{

/// First buffer a string resource is loaded into (characters, terminator included).
constexpr int StringResFirstBuffer = 256;
/// The largest buffer a string resource is loaded into. A resource string holds at most
/// 65535 characters, so a loader that still fills this buffer is broken: the text is
/// taken as it stands.
constexpr int StringResMaxBuffer = 131072;

} // namespace HostLimits
