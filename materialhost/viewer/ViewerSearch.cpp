/*
 * Turns configured paths and command lines into the names the Windows side compares and tries, by
 * cutting them at blanks, full stops, quotes and the last backslash, without touching the file
 * system.
 */
#include "materialhost/viewer/ViewerSearch.hpp"

#include "support/files/PathText.hpp"

namespace KorvaneLib
{

std::vector<std::string> ViewerPathCandidates(const std::string &path)
{
  std::vector<std::string> out;
  if (path.empty()) return out;
  size_t slash = path.rfind('\\');
  // Starting at the last backslash keeps blanks and full stops in folder names from cutting the
  // path.
  for (size_t i = slash == std::string::npos ? 0 : slash; i <= path.size(); ++i)
  {
    if (i == path.size() || path[i] == ' ' || path[i] == '.') out.push_back(path.substr(0, i));
  }
  return out;
}

bool ModulePathMatches(const char *modulePath, const std::string &candidate)
{
  for (size_t i = 0; i < candidate.size(); ++i)
  {
    // The terminator test ends the comparison when the module path is shorter than the candidate,
    // before a read passes its end.
    if (!modulePath[i] || PathText::LowerAscii(modulePath[i]) != PathText::LowerAscii(candidate[i])) return false;
  }
  return true;
}

std::vector<std::string> LockFileCandidates(const std::string &path)
{
  static const std::string suffix = ".locked";
  std::vector<std::string> out;
  for (size_t i = path.size(); i >= 1; --i)
  {
    if (i < path.size() && path[i] != '.' && path[i] != ' ') continue;
    std::string name = path.substr(0, i) + suffix;
    if (name.size() + 1 <= ViewerPathBuffer) out.push_back(name);
  }
  return out;
}

std::string ViewerStartFolder(const std::string &workingFolder, const std::string &commandLine)
{
  if (!workingFolder.empty()) return workingFolder;
  std::string program;
  size_t quote = commandLine.size() > 0 && commandLine[0] == '"' ? commandLine.find('"', 1) : std::string::npos;
  // The command line "C:\A B\v.exe" -w has its second quote at 13, so the 12 characters between
  // the quotes are taken.
  if (quote != std::string::npos) program = commandLine.substr(1, quote - 1);
  else program = commandLine.substr(0, commandLine.find(' '));
  size_t slash = program.rfind('\\');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

} // namespace KorvaneLib
