// Uninstall logs: recording lines, creating the folders of a path with their lines,
// writing the log files, and undoing lines after a failed or cancelled run.

#include "setup/UninstallLog.hpp"

#include "setup/InstallerServices.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"
#include "support/base/AppFrame.hpp"
#include "support/platform/Files.hpp"

#include <algorithm>
#include <vector>

namespace
{

// The values Windows gives its predefined handles HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE.
constexpr uint32_t ClassesRoot = 0x80000000u;
constexpr uint32_t LocalMachine = 0x80000002u;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

int HexDigit(char c)
{
  if (c == ' ') return 0; // the writer pads with blanks
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// A run of hex digits (or blanks) as a number; false when a character is neither.
bool Field(const std::string &text, size_t at, size_t length, uint32_t &value)
{
  // The caller must make sure that the whole field lies inside the text; ParseGameGuid does so
  // with its length check. "    1234" gives 0x1234, and eight digits just fill the 32 bits.
  value = 0;
  for (size_t i = at; i < at + length; i++)
  {
    int d = HexDigit(text[i]);
    if (d < 0) return false;
    value = value << 4 | uint32_t(d);
  }
  return true;
}

// Depth counts the levels below the starting folder and bounds the recursion. A folder left in
// place at the limit also keeps its parents, since a folder that is not empty cannot be removed.
void DeleteFolderTree(const std::string &path, bool removeSelf, int depth)
{
  if (depth > MaxDeleteFolderDepth)
  {
    ErrorMessage("Folder %s is nested too deeply: left in place", path.c_str());
    return;
  }
  {
    // The search lives only in this block, so it has ended before the folder itself is removed
    // below; on Windows an open search can hold a folder.
    Platform::FolderSearch search((path + "\\*.*").c_str());
    while (search.Next())
    {
      std::string name = search.Name();
      // Without this the recursion would enter the same folder again and climb into its parent.
      if (name == "." || name == "..") continue;
      std::string item = path + "\\" + name;
      // Tested before IsFolder, because a link to a folder can count as a folder too, and
      // recursing into it would empty the link's target.
      if (search.IsLink())
      {
        // A link goes itself; what it points to is not part of the tree.
        if (!Platform::RemoveFolder(item.c_str())) Platform::RemoveFile(item.c_str());
      }
      else if (search.IsFolder()) DeleteFolderTree(item, true, depth + 1);
      else
      {
        // Windows refuses to delete a read-only file, so the attribute is cleared first.
        Platform::SetFileReadOnly(item.c_str(), false);
        Platform::RemoveFile(item.c_str());
      }
    }
  }
  if (removeSelf)
  {
    Platform::SetFileReadOnly(path.c_str(), false);
    Platform::RemoveFolder(path.c_str());
  }
}

} // namespace

// When this returns false, part of the array may already be written, so the caller must not use
// it.
bool ParseGameGuid(const std::string &text, uint8_t (&guid)[16])
{
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", each field of fixed width.
  static const char shape[] = "{________-____-____-____-____________}";
  // The exact length of 38 characters makes the fixed offsets below valid.
  if (text.size() != sizeof shape - 1) return false;
  for (size_t i = 0; i < text.size(); i++)
    if (shape[i] != '_' && text[i] != shape[i]) return false;
  uint32_t data1 = 0, data2 = 0, data3 = 0;
  if (!Field(text, 1, 8, data1) || !Field(text, 10, 4, data2) || !Field(text, 15, 4, data3)) return false;
  // The first three fields are stored low byte first: 12345678 becomes the bytes 78 56 34 12. The
  // last eight bytes keep the order of the text.
  for (int i = 0; i < 4; i++) guid[i] = uint8_t(data1 >> (8 * i));
  for (int i = 0; i < 2; i++) guid[4 + i] = uint8_t(data2 >> (8 * i)), guid[6 + i] = uint8_t(data3 >> (8 * i));
  // Offsets of the digit pairs in the last two groups; 24 is missing as it holds the dash.
  static const size_t bytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; i++)
  {
    uint32_t b = 0;
    if (!Field(text, bytes[i], 2, b)) return false;
    guid[8 + i] = uint8_t(b);
  }
  return true;
}

void UndoUninstallLine(const std::string &line)
{
  // A line is a letter, a colon and a text that is not empty: "D:C:\Games" undoes the folder
  // "C:\Games".
  if (line.size() <= 2 || line[1] != ':') return;
  std::string text = line.substr(2);
  if (text.size() > size_t(MaxUndoTextLength))
  {
    ErrorMessage("Uninstall line of %zu bytes is longer than %d: not undone", text.size(), MaxUndoTextLength);
    return;
  }
  // Setting bit 0x20 turns a capital letter into a small one, so both cases are accepted.
  switch (line[0] | 0x20)
  {
  case 'c': GInstallerServices->DeleteLeafKey(ClassesRoot, AnsiToWide(text)); break;
  case 'k': GInstallerServices->DeleteLeafKey(LocalMachine, AnsiToWide(text)); break;
  case 'd':
    // CreatePathFor never moves the current folder, so nothing holds the folder.
    Platform::RemoveFolder(text.c_str());
    break;
  case 'f':
    if (Platform::PathExists(text.c_str())) Platform::RemoveFile(text.c_str());
    break;
  case 'g':
  {
    // The first colon ends the GUID. Later ones, as in "C:\", belong to the library path.
    size_t colon = text.find(':');
    if (colon == std::string::npos) return;
    if (colon > size_t(MaxUndoGuidLength))
    {
      ErrorMessage("Game Explorer line with a GUID text of %zu bytes: not undone", colon);
      return;
    }
    uint8_t guid[16];
    if (!ParseGameGuid(text.substr(0, colon), guid))
    {
      ErrorMessage("Game Explorer line with a malformed GUID %s: not undone", text.substr(0, colon).c_str());
      return;
    }
    GInstallerServices->RemoveGame(text.substr(colon + 1), guid);
    break;
  }
  default: break;
  }
}

void DeleteFolderTree(const std::string &path, bool removeSelf)
{
  // An empty path would make the search pattern "\*.*", which is the root of the current drive.
  if (path.empty()) return;
  if (path.size() > size_t(MaxSetupPathLength))
  {
    ErrorMessage("Folder path of %zu characters is longer than %d: not deleted", path.size(), MaxSetupPathLength);
    return;
  }
  DeleteFolderTree(path, removeSelf, 0);
}

// A line the log already holds is not added again, so it keeps its first position and callers may
// record it repeatedly. A name that matches no log is ignored.
void CSetupObject::RecordUninstall(const WString &logName, char16_t kind, const WString &text)
{
  for (const std::unique_ptr<CSetupLogFileItem> &log : _logs)
  {
    if (log->_logFileName != logName) continue;
    WString line = WString(1, kind) + u":" + text;
    if (std::find(log->_lines.begin(), log->_lines.end(), line) == log->_lines.end()) log->_lines.push_back(line);
    return;
  }
}

// Makes the path absolute, then creates and records each folder from the top down. For the file
// "C:\Games\A\x.dat" the lines are "D:C:\Games" and "D:C:\Games\A", which Rollback undoes in the
// opposite order.
bool CSetupObject::CreatePathFor(const WString &logName, const WString &path, bool isFile)
{
  std::string ansi = WideToAnsi(path);
  char buffer[MaxSetupPathLength + 1];
  uint32_t length = Platform::FullPathName(ansi.c_str(), buffer, sizeof buffer);
  if (length == 0 || length > uint32_t(MaxSetupPathLength))
  {
    ErrorMessage("Path %s is longer than %d characters: no folders made", ansi.c_str(), MaxSetupPathLength);
    return false;
  }
  WString full = AnsiToWide(std::string(buffer, length));
  if (isFile)
  {
    size_t cut = full.find_last_of(u"\\/");
    full.resize(cut == WString::npos ? 0 : cut);
  }
  // The first separator (after "C:", or the first of "\\" and the one behind it) is
  // only copied.
  size_t first = full.find_first_of(u"\\/");
  if (first == WString::npos) return true;
  size_t from = first + 1;
  if (from < full.size() && IsSeparator(full[from])) from++;
  // Runs one past the last character, so that the end of the text closes the last folder as a
  // separator would.
  for (size_t i = from; i <= full.size(); i++)
  {
    if (i < full.size() && !IsSeparator(full[i])) continue;
    if (i == from) continue; // nothing between two separators
    WString prefix = full.substr(0, i);
    std::string folder = WideToAnsi(prefix);
    uint32_t attributes = Platform::FileAttributes(folder.c_str());
    bool exists = attributes != Platform::InvalidAttributes && (attributes & Platform::AttributeDirectory);
    // Only a missing parent path ends the walk; after other failures the folder is still recorded
    // and the walk goes on.
    if (!exists && !Platform::MakeFolder(folder.c_str()) && Platform::LastFileError() == Platform::ErrorPathNotFound)
      return false;
    // Folders that existed before are recorded too; undoing the line removes a folder only when it
    // is empty.
    RecordUninstall(logName, u'D', prefix);
    from = i + 1;
  }
  return true;
}

void CSetupObject::WriteUninstallLogs()
{
  WString folder = AddTrailingSlash(_installFolder);
  // A pass of its own, because a parent log may stand earlier in the list than its child and must
  // hold the child's line before it is written. A second call adds no duplicates, as
  // RecordUninstall drops them.
  for (const std::unique_ptr<CSetupLogFileItem> &log : _logs)
    for (const WString &parent : log->_parentLogs) RecordUninstall(parent, u'F', folder + log->_logFileName);
  for (const std::unique_ptr<CSetupLogFileItem> &log : _logs)
  {
    std::string path = WideToAnsi(folder + log->_logFileName);
    Platform::FileHandle file = Platform::OpenFileReplace(path.c_str());
    if (!Platform::IsValidFileHandle(file))
    {
      ErrorMessage("Cannot create the uninstall log %s", path.c_str());
      // One log that cannot be created does not keep the others from being written.
      continue;
    }
    std::string text = WideToUtf8(log->_keyName) + "\r\n";
    for (const WString &line : log->_lines)
      if (!line.empty()) text += WideToUtf8(line) + "\r\n";
    if (!Platform::WriteFileData(file, text.data(), int32_t(text.size())))
    {
      ErrorMessage("Cannot write the uninstall log %s", path.c_str());
      Platform::DiscardFile(file);
    }
    else if (!Platform::CloseFile(file)) ErrorMessage("Cannot write the uninstall log %s", path.c_str());
  }
}

// Undoes each log from its last line to its first, so the contents of a folder go before the
// folder. Lines found in _keysBefore are left alone.
void CSetupObject::Rollback()
{
  for (const std::unique_ptr<CSetupLogFileItem> &log : _logs)
    for (size_t i = log->_lines.size(); i-- > 0;)
      if (std::find(_keysBefore.begin(), _keysBefore.end(), log->_lines[i]) == _keysBefore.end())
        UndoUninstallLine(WideToAnsi(log->_lines[i]));
}
