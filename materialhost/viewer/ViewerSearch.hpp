#pragma once
// The texts the viewer client derives when it looks for a viewer or starts one. Pure
// functions: the Windows side tries the candidates in the order given here.

#include <string>
#include <vector>

namespace KorvaneLib
{

/// The longest path the lock-file search writes, terminator included.
constexpr size_t ViewerPathBuffer = 260;

/// The module paths a viewer process may have for a configured program path, in the
/// order searched: walking from the last "\" (the start without one) to the end, the
/// text before every blank, full stop and the end. "C:\Tools\Viewer.exe -window" gives
/// "C:\Tools\Viewer", "C:\Tools\Viewer.exe", then the whole text. Empty for an empty
/// path.
std::vector<std::string> ViewerPathCandidates(const std::string &path);

/// Whether a module's full path, cut to the candidate's length, equals the candidate
/// (letters A-Z compared without case): "C:\Tools\ViewerX.exe" matches
/// "C:\Tools\Viewer".
bool ModulePathMatches(const char *modulePath, const std::string &candidate);

/// The lock files that mark a program started through a launcher, in the order tried:
/// the whole path with ".locked", then the path cut at every full stop or blank from
/// the end back to its second character, each with ".locked". Candidates that do not
/// fit ViewerPathBuffer characters with their terminator are left out.
std::vector<std::string> LockFileCandidates(const std::string &path);

/// The folder a viewer is started in: the configured folder when not empty; else the
/// folder of the program at the start of the command line (between the first two double
/// quotes when it starts with one and a second follows, else up to the first blank),
/// with its last "\" kept; "" when that program has no "\".
std::string ViewerStartFolder(const std::string &workingFolder, const std::string &commandLine);

} // namespace KorvaneLib
