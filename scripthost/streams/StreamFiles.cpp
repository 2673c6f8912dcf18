// The file, folder and program commands of the group "KvScript:IOStream": each is one
// direct use of the platform layer, and none sets an evaluator error. Names go to the
// system as the script gives them (relative ones from the current folder).

#include "scripthost/streams/StreamLibrary.hpp"

#include "support/base/AppFrame.hpp"
#include "support/files/FileProblem.hpp"
#include "support/files/Pathname.hpp"
#include "support/platform/Files.hpp"
#include "support/platform/Folders.hpp"
#include "support/platform/Processes.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace StreamHandlers
{

GameValue DeleteFileNamed(GameState *, const GameValue &file)
{
  return GameValue(Platform::RemoveFile(file.GetString()));
}

// Renames the file to its name followed by ".bak", replacing an older backup. The
// backup's name, or "" when the file is read-only or cannot be moved; a file that does
// not exist needs no backup and gives the name as well.
GameValue BackupFile(GameState *, const GameValue &file)
{
  RString name = file.GetString();
  RString backup(name, ".bak");
  if (!FileAccess(name, 0)) return GameValue(backup);
  if (!FileAccess(name, 2)) return GameValue("");
  if (FileExists(backup) && !Platform::RemoveFile(backup)) return GameValue("");
  return GameValue(Platform::RenameFile(name, backup) ? backup : RString());
}

GameValue CreateFolder(GameState *, const GameValue &folder)
{
  return GameValue(Platform::MakeFolder(folder.GetString()));
}

// Makes every folder of the path, from its first component on: a drive or a folder that
// exists simply fails. True when the folder is there afterwards, made now or before;
// else false, and the debugger output says why (a file of that name in the way, say).
GameValue CreateFolderEx(GameState *, const GameValue &folder)
{
  std::string path = folder.GetString().Data();
  if (path.empty()) return GameValue(true);
  std::replace(path.begin(), path.end(), '/', '\\');
  std::vector<char> part(path.size() + 1);
  for (int n = 0; GetPathComponents(path.c_str(), n, part.data(), int(part.size()), -1); n++)
    Platform::MakeFolder(part.data());
  if (part[0]) Platform::MakeFolder(part.data());
  const uint32_t error = Platform::LastFileError();
  const uint32_t attributes = Platform::FileAttributes(path.c_str());
  if (attributes != Platform::InvalidAttributes && (attributes & Platform::AttributeDirectory))
    return GameValue(true);
  ErrorMessage("createFolderEx: cannot make \"%s\": %s", path.c_str(),
               attributes != Platform::InvalidAttributes ? "a file of that name is in the way"
                                                         : FileProblem(error, true));
  return GameValue(false);
}

// A copy onto a folder says so on the debugger output, as every writer does; the other
// failures (a target that exists, a source that does not) give false without a word.
GameValue CopyFileTo(GameState *, const GameValue &source, const GameValue &target)
{
  RString to = target.GetString();
  if (Platform::CopyFileNoReplace(source.GetString(), to)) return GameValue(true);
  if (const char *why = FolderProblem(to)) ErrorMessage("copyFileTo: cannot write \"%s\": %s", to.Data(), why);
  return GameValue(false);
}

GameValue RenameFileTo(GameState *, const GameValue &from, const GameValue &to)
{
  return GameValue(Platform::RenameFile(from.GetString(), to.GetString()));
}

GameValue Shell(GameState *, const GameValue &file, const GameValue &verb)
{
  return GameValue(Platform::OpenWithShell(file.GetString(), verb.GetString()));
}

// Runs a program without a shell and waits for it: its exit code read as an unsigned
// 32-bit number, or -1 when it could not start.
GameValue ShellCmd(GameState *, const GameValue &commandLine)
{
  Platform::ProcessHandle process = Platform::StartProgram(commandLine.GetString());
  uint32_t code = 0;
  if (!process || !Platform::WaitChildExitCode(process, code)) return GameValue(-1.0f);
  return GameValue(float(code));
}

GameValue ShellCmdNoWait(GameState *, const GameValue &commandLine)
{
  Platform::ProcessHandle process = Platform::StartProgram(commandLine.GetString());
  if (!process) return GameValue(-1.0f);
  Platform::ReleaseChildProcess(process);
  return GameValue(0.0f);
}

GameValue HomeFolder(GameState *)
{
  return GameValue(GetModulePathname().GetDirectory());
}

GameValue HostingApp(GameState *)
{
  return GameValue(GetModulePathname().GetFullPath());
}

GameValue GetCD(GameState *)
{
  uint32_t needed = Platform::CurrentFolder(nullptr, 0);
  if (needed == 0) return GameValue("");
  std::vector<char> folder(size_t(needed) + 1);
  uint32_t length = Platform::CurrentFolder(folder.data(), uint32_t(folder.size()));
  if (length == 0 || length >= folder.size()) return GameValue("");
  return GameValue(folder.data());
}

GameValue SetCD(GameState *, const GameValue &folder)
{
  return GameValue(Platform::SetCurrentFolder(folder.GetString()));
}

} // namespace StreamHandlers
