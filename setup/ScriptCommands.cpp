// The commands of the setup script: one line at a time into the setup object, one
// member per kind of line, picked by the line's first letter.

#include "setup/Localize.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"
#include "setup/SetupScript.hpp"
#include "support/base/NumberText.hpp"

#include <cstdlib>

namespace
{

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

/// Upper-cased character i of a text, 0 past its end.
char16_t UpperAt(const WString &text, size_t i) { return i < text.size() ? Upper(text[i]) : 0; }

// Case matters here, unlike with EqualNoCase, and the part may stand anywhere in the text.
bool Contains(const WString &text, const char16_t *part) { return text.find(part) != WString::npos; }

/// "yes"/"no" (any case) into a flag; other values leave it.
void ReadYesNo(const WString &value, bool &flag)
{
  if (EqualNoCase(value, u"yes")) flag = true;
  else if (EqualNoCase(value, u"no")) flag = false;
}

/// A value among words (any case) into its index; other values leave it.
void ReadChoice(const WString &value, std::initializer_list<const char16_t *> words, int &setting)
{
  // The position in the list is the number stored, so the order of the words at the call is part
  // of the setting's meaning: with "dialog", "silent", "no", the value "no" stores 2.
  int index = 0;
  for (const char16_t *word : words)
  {
    if (EqualNoCase(value, word)) setting = index;
    index++;
  }
}

/// "value name:string:root:key path:data"; false when it does not parse.
bool ParseRegistryValue(const WString &text, RegistryValueItem &item)
{
  WString type, root, rest;
  // Each split takes the front field and leaves the remainder in rest. The item is filled before
  // the type and root are checked, so after false it may be half filled and must be dropped.
  if (!SplitAtColon(text, item._valueName, rest) || !SplitAtColon(rest, type, rest) ||
      !SplitAtColon(rest, root, rest) || !SplitAtColon(rest, item._keyPath, item._data))
    return false;
  if (!EqualNoCase(type, u"string")) return false;
  item._type = 1;
  if (EqualNoCase(root, u"hklm")) item._rootKey = RegistryRoot::LocalMachine;
  else if (EqualNoCase(root, u"hkcu")) item._rootKey = RegistryRoot::CurrentUser;
  else if (EqualNoCase(root, u"hkcr")) item._rootKey = RegistryRoot::ClassesRoot;
  else return false;
  return true;
}

/// A destination inside the install folder; "" is the folder itself when allowed.
bool Inside(const WString &path, bool emptyAllowed) { return (emptyAllowed && path.empty()) || StaysInside(path); }

/// A shortcut name or program group: a name below the shortcut folder ("" the folder
/// itself). A colon cannot lead out of it (shortcut names have blanks for colons).
bool StaysBelow(const WString &name) { return Inside(ReplaceAll(name, u":", u" "), true); }

/// The ends of the debug report of a line that leaves its folder.
const char16_t *const OutsideInstallFolder = u"a path outside the installation folder";
const char16_t *const OutsideShortcutFolder = u"a shortcut outside its folder";
const char16_t *const OutsideStartMenu = u"a program group outside the Start menu";

} // namespace

// Runs the lines in script order and stops at the first that returns false. CRCs are assigned only
// afterwards, when the file list holds the items of every line. The total starts at 0 and is
// tested at the end, so a script whose size line is absent or gives 0 fails too.
bool CSetupObject::ParseSetupScript()
{
  _totalSize = 0;
  for (size_t i = 0; i < _fieldLists.size(); i++)
    if (!ParseScriptLine(i)) return false;
  // Ends the last disc's section. The items keep their own pointers to the discs, which _discs
  // owns.
  _currentDisc = nullptr;
  ReadCrcList();
  AssignCrcs(0, int(_fileItems.size()));
  SetPictureThresholds();
  return _totalSize != 0;
}

WString CSetupObject::ScriptProductKey() const
{
  WString key = _productKey;
  // Looks at the first letter only and runs no command, so the key can be had without parsing the
  // script. The last "R" line wins, as it does with ParseProductKey. Every line must have at least
  // one field, even if empty, because fields[0] is read unchecked.
  for (const WStringList &fields : _fieldLists)
    if (!fields[0].empty() && Upper(fields[0][0]) == u'R') key = JoinFields(fields, 1);
  return key;
}

// Gives false in every case, so that a parser can return the call itself and thereby end the whole
// parse. The message shows in debug mode only.
bool CSetupObject::RefusePath(size_t line, const char16_t *outside)
{
  if (_debug)
    ShowMessage(u"Error: The following setup.dat line names " + WString(outside) + u"\n\n" +
                    JoinFields(_fieldLists[line], 0),
                MessageBoxFlags::Ok);
  return false;
}

// False ends the parse of the whole script, true goes on to the next line. Most lines with too few
// fields are passed over with true; a refused path, a disc line that is too short or a size
// without a number gives false.
bool CSetupObject::ParseScriptLine(size_t line)
{
  const WStringList &fields = _fieldLists[line];
  const WString &first = fields[0];
  if (first.empty()) return true;
  switch (Upper(first[0]))
  {
  case u';': return true;
  case u'/':
    if (first.size() > 1 && first[1] == u'/') return true;
    // A single slash is no comment and goes on to the warning below.
    break;
  case u'A': ParseProductName(fields); return true;
  case u'C': return ParseDisc(fields);
  case u'D': return ParseFolderCopy(line);
  case u'E':
  case u'O':
  case u'W': ParseResultAction(line); return true;
  case u'F':
  case u'X': return ParseFileCopy(line);
  case u'G': return ParseProgramGroup(line);
  case u'I': ParseInstallFolder(fields); return true;
  case u'J': ParseProductSubFolder(fields); return true;
  case u'L': return ParseTotalSize(fields);
  case u'P': ParsePicture(fields); return true;
  case u'Q':
    if (fields.size() < 3) return true;
    // Taken out before ParseOption because it adds a file to copy and can refuse its path, for
    // which it needs the line's index.
    if (EqualNoCase(fields[1], u"runapp")) return ParseProgramToRun(line);
    ParseOption(fields);
    return true;
  case u'R': ParseProductKey(fields); return true;
  case u'S': return ParseShortcut(line);
  case u'U': return ParseUninstallLine(fields) || RefusePath(line, OutsideInstallFolder);
  default: break;
  }
  if (_debug)
    ShowMessage(u"Warning: The following setup.dat line was not recognized as command\n\n" + JoinFields(fields, 0),
                MessageBoxFlags::Ok);
  return true;
}

void CSetupObject::ParseProductName(const WStringList &fields)
{
  GProductName = JoinFields(fields, 1);
  // Copies the names of the logs active at this point, so a log declared after the product line is
  // not among the main logs, to which the "P" uninstall lines write.
  _mainLogs.insert(_mainLogs.end(), _activeLogs.begin(), _activeLogs.end());
  // Needs the product name set above; the title is changed in place.
  GAppTitle = ReplaceAll(GAppTitle, u"%0", GProductName);
}

bool CSetupObject::ParseDisc(const WStringList &fields)
{
  if (fields.size() < 4) return false;
  _discs.push_back(std::make_unique<CCdRom>(CCdRom{fields[1], fields[2], JoinFields(fields, 3)}));
  // Applies to the copy lines that follow, until the next disc line. The pointer stays valid while
  // _discs grows, since each disc is allocated on its own.
  _currentDisc = _discs.back().get();
  return true;
}

bool CSetupObject::ParseFolderCopy(size_t line)
{
  const WStringList &fields = _fieldLists[line];
  if (fields.size() < 3) return true;
  WString destination = JoinFields(fields, 2);
  // An empty destination is accepted here and means the install folder itself.
  if (!Inside(destination, true)) return RefusePath(line, OutsideInstallFolder);
  const WString &first = fields[0];
  // An "N" directly after the first letter, in upper case only, hands on no logs, so the files are
  // not tied to an uninstall log.
  const WStringList *logs = first.size() > 1 && first[1] == u'N' ? nullptr : &_activeLogs;
  if (!_currentDisc)
  {
    // Without a disc the folder is scanned at once, with the current end of the list as the
    // position. With a disc only one item is stored below, marked as a folder to be expanded
    // later.
    int position = int(_fileItems.size());
    ScanFiles(logs, _sourceFolder, fields[1], destination, nullptr, position);
    return true;
  }
  auto item = std::make_unique<CSetupFileItem>(logs);
  item->_sourceName = fields[1];
  item->_destinationName = destination;
  item->_disc = _currentDisc;
  item->_folderToScan = true;
  _fileItems.push_back(std::move(item));
  return true;
}

void CSetupObject::ParseResultAction(size_t line)
{
  // Keeps the raw line instead of its fields, because ReadResultActionCaption and the result step
  // read it by character position. Lines past the limit are dropped without a message.
  if (_resultActions.size() < MaxResultActions) _resultActions.push_back(std::make_unique<WString>(_scriptLines[line]));
}

bool CSetupObject::ParseFileCopy(size_t line)
{
  const WStringList &fields = _fieldLists[line];
  if (fields.size() < 3) return true;
  WString destination = JoinFields(fields, 2);
  // A file needs a name, so unlike a folder copy an empty destination is refused.
  if (!Inside(destination, false)) return RefusePath(line, OutsideInstallFolder);
  // "F" ties the file to the logs active now; "X" copies it without any.
  auto item = std::make_unique<CSetupFileItem>(Upper(fields[0][0]) == u'F' ? &_activeLogs : nullptr);
  item->_sourceName = fields[1];
  item->_destinationName = destination;
  item->_volume = int8_t(FindFileVolume(fields[1]));
  item->_disc = _currentDisc;
  _fileItems.push_back(std::move(item));
  return true;
}

bool CSetupObject::ParseProgramGroup(size_t line)
{
  // The group is a folder below the Start menu's programs.
  _programGroup = JoinFields(_fieldLists[line], 1);
  // The group is already stored when it is checked, but a refusal ends the parse.
  return StaysBelow(_programGroup) || RefusePath(line, OutsideStartMenu);
}

void CSetupObject::ParseProductSubFolder(const WStringList &fields) { _productSubFolder = JoinFields(fields, 1); }

bool CSetupObject::ParseTotalSize(const WStringList &fields)
{
  std::string digits = WideToUtf8(FieldAt(fields, 1));
  char *end = nullptr;
  // Base 0 reads the prefixes of C: "0x100" gives 256 and "010" gives 8. Text after the number is
  // ignored, and a number too large becomes the largest long long.
  long long size = strtoll(digits.c_str(), &end, 0);
  if (end == digits.c_str()) return false;
  _totalSize = size;
  return true;
}

void CSetupObject::ParsePicture(const WStringList &fields)
{
  if (fields.size() < 3) return;
  // Comes before the loads below, which try the temporary folder first and the source folder
  // second.
  ExtractDataBlocks();
  auto picture = std::make_unique<CPictureItem>();
  picture->_fileName = _sourceFolder + fields[1];
  picture->_bitmap = GInstallerServices->LoadBitmapFile(InstallerTempFolder(GProductName) + u"\\" + fields[1]);
  if (!picture->_bitmap) picture->_bitmap = GInstallerServices->LoadBitmapFile(_sourceFolder + fields[1]);
  picture->_share = NumText::Atof(WideToUtf8(JoinFields(fields, 2)).c_str());
  // Added even when neither load gave a bitmap, so users of the list must allow for a null
  // _bitmap.
  _pictures.push_back(std::move(picture));
}

bool CSetupObject::ParseProgramToRun(size_t line)
{
  // The program is copied from the source into the install folder and run there.
  const WStringList &fields = _fieldLists[line];
  // The copy's destination and the run entry share this name, so the program started is the file
  // that was copied; the source keeps the name in the script. The caller has made sure that field
  // 2 exists.
  WString program = StripGzExtension(FieldAt(fields, 2));
  if (!Inside(program, false)) return RefusePath(line, OutsideInstallFolder);
  // Made without logs, as the program is deleted again after its run.
  auto item = std::make_unique<CSetupFileItem>();
  item->_sourceName = fields[2];
  item->_destinationName = program;
  item->_volume = int8_t(FindFileVolume(fields[2]));
  item->_disc = _currentDisc;
  _fileItems.push_back(std::move(item));
  _programsToRun.push_back({program, FieldAt(fields, 3)});
  return true;
}

void CSetupObject::ParseProductKey(const WStringList &fields) { _productKey = JoinFields(fields, 1); }

bool CSetupObject::ParseShortcut(size_t line)
{
  const WStringList &fields = _fieldLists[line];
  if (fields.size() < 3) return true;
  const WString &first = fields[0];
  // An "A" as second letter says that arguments are given and moves the kind one place on: "SD"
  // and "SAD" both mean the desktop, the second with arguments. Any kind but "D" and "T" goes to
  // the Start menu.
  bool withArguments = UpperAt(first, 1) == u'A';
  char16_t kind = UpperAt(first, withArguments ? 2 : 1);
  if (!StaysBelow(fields[1])) return RefusePath(line, OutsideShortcutFolder);
  auto item = std::make_unique<CSetupFileItem>(&_activeLogs);
  item->_sourceName = fields[1];
  item->_extraText = withArguments ? fields[2] : WString();
  // With arguments in field 2 the target starts one field later.
  item->_destinationName = JoinFields(fields, withArguments ? 3 : 2);
  (kind == u'D' ? _desktopShortcuts : kind == u'T' ? _sendToShortcuts : _startMenuShortcuts)
      .push_back(std::move(item));
  return true;
}

void CSetupObject::ParseInstallFolder(const WStringList &fields)
{
  WString kind = FieldAt(fields, 1);
  bool withDrive = EqualNoCase(kind, u"N");
  // Kind "N" spreads the path over two fields, drive and folder: "C" and "\Games" give "C:\Games".
  // The optional registry fields therefore start at 4 instead of 3.
  WString folder = withDrive ? FieldAt(fields, 2) + u":" + FieldAt(fields, 3) : FieldAt(fields, 2);
  size_t optional = withDrive ? 4 : 3;
  WString key = FieldAt(fields, optional), valueName = FieldAt(fields, optional + 1);
  WString known;
  if (!key.empty() && !valueName.empty() &&
      GInstallerServices->ReadRegistryString(RegistryRoot::LocalMachine, key, valueName, InstallFolderValueBytes, known))
  {
    // A folder found in the registry wins over the one the line names; only the field after the
    // value name is appended to it.
    _installFolder = RemoveTrailingSlash(AddTrailingSlash(known) + FieldAt(fields, optional + 2));
    return;
  }
  static const char16_t ShellFolders[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  WString base;
  if (EqualNoCase(kind, u"documents") || EqualNoCase(kind, u"desktop"))
  {
    bool documents = EqualNoCase(kind, u"documents");
    if (!GInstallerServices->ReadRegistryString(RegistryRoot::CurrentUser, ShellFolders,
                                                documents ? u"Personal" : u"Desktop", InstallFolderValueBytes, base))
      base = documents ? u"%userprofile%\\My Documents" : u"%userprofile%\\Desktop";
    base = AddTrailingSlash(base);
  }
  else if (EqualNoCase(kind, u"temp") || EqualNoCase(kind, u"tmp"))
    base = u"%temp%\\";
  else if (EqualNoCase(kind, u"S") || EqualNoCase(kind, u"programs") || EqualNoCase(kind, u"programfiles"))
    base = u"%ProgramFiles%\\";
  else if (EqualNoCase(kind, u"Sx86") || EqualNoCase(kind, u"programs(x86)") ||
           EqualNoCase(kind, u"programfiles(x86)"))
    base = GInstallerServices->HasEnvironment(u"ProgramFiles(x86)") ? u"%ProgramFiles(x86)%\\" : u"%ProgramFiles%\\";
  else
  {
    // Any other kind takes the folder without a base, and only the form with a drive has its
    // environment variables expanded.
    _installFolder = withDrive ? GInstallerServices->ExpandEnvironment(folder) : folder;
    return;
  }
  // The bases above still hold names such as "%temp%"; this one expansion resolves them together
  // with variables in the folder field.
  _installFolder = RemoveTrailingSlash(GInstallerServices->ExpandEnvironment(base + folder));
}

void CSetupObject::ParseOption(const WStringList &fields)
{
  // An unknown option name matches no branch and is ignored without a message.
  const WString &name = fields[1];
  WString value = JoinFields(fields, 2);
  auto is = [&name](const char16_t *option) { return EqualNoCase(name, option); };
  if (is(u"directx")) ReadChoice(value, {u"dialog", u"silent", u"no"}, _directXMode);
  else if (is(u"gameexplorer")) _gameDefinition = value;
  else if (is(u"geplaytask")) _playTasks.push_back(value);
  else if (is(u"gesupporttask")) _supportTasks.push_back(value);
  else if (is(u"filetype")) _fileTypes.push_back(value);
  else if (is(u"registry"))
  {
    RegistryValueItem item;
    // An entry that does not parse is left out and the script goes on.
    if (ParseRegistryValue(value, item)) _registryValues.push_back(item);
  }
  else if (is(u"testVolumeLabel")) ReadYesNo(value, GTestVolumeLabel);
  else if (is(u"openAL"))
  {
    if (EqualNoCase(value, u"silent")) _openAL = true;
    else if (EqualNoCase(value, u"no")) _openAL = false;
  }
  else if (is(u"firewall")) _firewallEntries.push_back(value);
  else if (is(u"harddest")) ReadYesNo(value, _fixedDestination);
  else if (is(u"license")) ReadYesNo(value, _licencePageWanted);
  else if (is(u"welcome")) ReadYesNo(value, _welcomePageWanted);
  else if (is(u"showresultok")) ReadYesNo(value, _showResult);
  else if (is(u"forceinstall")) ReadChoice(value, {u"no", u"yes", u"silent"}, _forceInstall);
  else if (is(u"info")) _infoPageWanted = Contains(value, u"yes");
  else if (is(u"allusers"))
  {
    // Can only clear the flag; no value sets it again.
    if (Contains(value, u"no")) _allUsersOffered = false;
  }
}

bool CSetupObject::ParseUninstallLine(const WStringList &fields)
{
  char16_t kind = UpperAt(FieldAt(fields, 1), 0);
  WString rest = JoinFields(fields, 2);
  if (kind == u'S' || kind == u'F')
  {
    // The empty path is refused, since it would name the install folder itself for removal.
    if (!Inside(rest, false)) return false;
    (kind == u'S' ? _foldersToRemove : _filesToRemove).push_back(rest);
    return true;
  }
  // Searches the whole text after the first field, so a line with "protect" in it is never read as
  // one of the kinds below.
  if (Contains(JoinFields(fields, 1), u"protect"))
  {
    for (const WString &log : _activeLogs) RecordUninstall(log, u'Q', u"protect");
    return true;
  }
  if (kind == u'N')
  {
    // Closes the log declared last. Its entry in _logs stays, and items made before hold their own
    // copy of the names.
    if (!_activeLogs.empty()) _activeLogs.pop_back();
    return true;
  }
  if (kind == u'P')
  {
    for (const WString &log : _mainLogs)
    {
      RecordUninstall(log, u'P', rest);
      // Records the install folder as it is at this line, so the line that sets the folder has to
      // come earlier.
      if (UpperAt(FieldAt(fields, 2), 0) == u'P') RecordUninstall(log, u'P', u"M:" + _installFolder);
    }
    return true;
  }
  // Every other kind declares a new log and needs five fields; shorter lines are passed over.
  if (fields.size() < 5) return true;
  WString uninstaller = fields[2];
  size_t dot = uninstaller.rfind(u'.');
  // "uninst.exe" gives "uninst.log". A name without a dot, or with its only dot in front, keeps
  // its full text: ".x" gives ".x.log".
  WString logName = (dot != WString::npos && dot > 0 ? uninstaller.substr(0, dot) : uninstaller) + u".log";
  if (!Inside(logName, false)) return false;
  _activeLogs.push_back(logName);
  auto log = std::make_unique<CSetupLogFileItem>();
  // Taken after the new log became active, so its name stands twice at the end: with "a.log"
  // active, declaring "b.log" gives a.log, b.log, b.log.
  log->_parentLogs = _activeLogs;
  log->_parentLogs.push_back(logName);
  log->_logFileName = logName;
  log->_uninstallerInInstallFolder = kind == u'D';
  log->_uninstaller = uninstaller;
  log->_keyName = fields[3];
  log->_displayName = JoinFields(fields, 4);
  _logs.push_back(std::move(log));
  return true;
}
