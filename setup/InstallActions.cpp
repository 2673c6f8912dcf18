// Install actions: the DirectX and OpenAL run times, the programs the script runs after
// the copy, shortcuts, registry entries and file types, Game Explorer and the firewall.
// What Windows does for them goes through the installer services.

#include "setup/Localize.hpp"
#include "setup/RegistryMacros.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"
#include "setup/SetupScript.hpp"
#include "support/platform/Files.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

namespace
{

/// DirectX core, DirectDraw and DirectSound drivers.
constexpr uint32_t DirectXSetupFlags = 0x10018;

constexpr char16_t UninstallKeys[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

/// Shell folders (CSIDL values).
constexpr int ProgramsFolder = 2, CommonProgramsFolder = 23, DesktopFolder = 16, CommonDesktopFolder = 25,
              SendToFolder = 9;

void RunnerThreadEntry(CSetupObject *setup) { RunnerThread(setup); }

/// Deletes a file, read-only or not; false when it stays.
bool DeleteFileForced(const WString &path)
{
  std::string ansi = WideToAnsi(path);
  Platform::SetFileReadOnly(ansi.c_str(), false);
  return Platform::RemoveFile(ansi.c_str());
}

} // namespace

int RunnerThread(CSetupObject *setup)
{
  setup->RunPrograms();
  return 0;
}

// Has the DirectX installer extracted, then tries dsetup.dll from the temporary folder and, when
// there is no such folder or that library does not load, from the DirectX folder below the source
// folder. Both calls pass the source DirectX folder, whichever library is used.
void CSetupObject::InstallDirectX()
{
  WString dxFolder = AddTrailingSlash(_sourceFolder) + u"DirectX";
  ExtractDirectXInstaller();
  std::string folder = WideToAnsi(dxFolder);
  WString temp = InstallerTempFolder(GProductName);
  int answer = 0;
  bool loaded =
      (!temp.empty() &&
       GInstallerServices->DirectXSetup(temp + u"\\DirectX\\dsetup.dll", folder, DirectXSetupFlags, answer)) ||
      GInstallerServices->DirectXSetup(dxFolder + u"\\dsetup.dll", folder, DirectXSetupFlags, answer);
  // A negative answer or no library is an error and overrides any earlier result. A positive
  // answer asks for a restart but replaces only ResultOk, so an error noted earlier is kept.
  if (!loaded || answer < 0) _resultCode = ResultDirectXError;
  else if (answer > 0 && _resultCode == ResultOk) _resultCode = ResultRestart;
}

// Prefers the OpenALwEAX.exe in the temporary folder and falls back on the one in the source
// folder. A failure to run it only shows a warning: _resultCode is left alone here.
void CSetupObject::InstallOpenAL()
{
  ExtractDataBlocks();
  WString temp = InstallerTempFolder(GProductName);
  WString program = temp + u"\\OpenALwEAX.exe";
  if (temp.empty() || !FileReadable(program)) program = AddTrailingSlash(_sourceFolder) + u"OpenALwEAX.exe";
  int code = -1;
  bool missing = false;
  // A program that did not start counts as -1, and missing then picks between the two error texts.
  // An exit code of 5, for example, matches no known case and is shown as a number.
  if (!GInstallerServices->RunAndWait(program, u"/s /r", WString(), false, code, missing)) code = -1;
  if (code == 0) return;
  WString text;
  if (code < 0) text = LocalizeText(missing ? u"SETUP_STR_OPEN_AL_ERROR_PATH" : u"SETUP_STR_OPEN_AL_ERROR");
  else if (code == 1) text = LocalizeText(u"SETUP_STR_OPEN_AL_REBOOT");
  else if (code == 2) text = LocalizeText(u"SETUP_STR_OPEN_AL_ACCESS_DENIED");
  else text = u"Unable to install OpenAL.\nReturned value was: " + Widen(std::to_string(code).c_str());
  ShowMessage(text, MessageBoxFlags::IconWarning);
}

// std::thread throws std::system_error when no thread can be made, which becomes false here. The
// thread works on this object, so the object has to stay alive until the thread is joined.
bool CSetupObject::StartRunnerThread()
{
  try
  {
    _runnerThread = std::thread(RunnerThreadEntry, this);
    return true;
  }
  catch (const std::system_error &)
  {
    return false;
  }
}

// Called repeatedly until it gives true, which means the step is over. The first call starts the
// runner and gives false; calls while it works see _runnerBusy and give false at once; the first
// call after RunPrograms has cleared the flag joins the thread and gives true. The flag stays set
// after that join, so callers should stop at the first true.
bool CSetupObject::RunProgramsStep()
{
  std::lock_guard<std::recursive_mutex> lock(_runnerLock);
  if (_runnerBusy) return false;
  _runnerBusy = true;
  if (_runnerThread.joinable())
  {
    // Joining with the lock held cannot deadlock: _runnerBusy is seen false only after RunPrograms
    // has released the lock, and the runner does not take it again.
    _runnerThread.join();
    return true;
  }
  if (!StartRunnerThread())
  {
    // Without a runner the programs are not run; the installation goes on.
    ShowMessage("Cannot create Thread.", MessageBoxFlags::IconError);
    _runnerBusy = false;
    return true;
  }
  return false;
}

// Must not be called while holding _runnerLock: the runner needs that lock to finish and would
// wait for it while this thread waits for the runner. Destroying a std::thread that is still
// joinable ends the process, so it has to be joined first.
void CSetupObject::WaitForRunner()
{
  if (_runnerThread.joinable()) _runnerThread.join();
}

// Runs on the runner thread. The programs run one after the other without the lock, which guards
// only the closing change of _runnerBusy, so _programsToRun and _installFolder must not be changed
// meanwhile.
void CSetupObject::RunPrograms()
{
  WString folder = AddTrailingSlash(_installFolder);
  for (const ProgramToRun &program : _programsToRun)
  {
    // The program goes to the system by its quoted path, so that a folder with blanks
    // never starts a shorter name; the file run is the file deleted.
    WString path = folder + program._program;
    int code = 0;
    bool missing = false;
    if (!GInstallerServices->RunAndWait(path, program._arguments, folder, true, code, missing)) continue;
    // The file may still be in use just after the program ends, so deletion is retried with a
    // pause. After MaxDeleteAttempts tries the file is left and the next program runs.
    for (int attempt = 0; attempt < MaxDeleteAttempts; attempt++)
    {
      if (DeleteFileForced(path)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(DeleteAttemptPauseMs));
    }
  }
  std::lock_guard<std::recursive_mutex> lock(_runnerLock);
  _runnerBusy = false;
  _runnerEnded.notify_all();
}

void CSetupObject::CreateShortcuts(const std::vector<std::unique_ptr<CSetupFileItem>> &items, int folderKind,
                                   const WString &subfolder)
{
  WString base;
  if (!GInstallerServices->SpecialFolder(folderKind, base)) return;
  base = AddTrailingSlash(base) + subfolder;
  WString installFolder = AddTrailingSlash(_installFolder);
  for (const std::unique_ptr<CSetupFileItem> &item : items)
  {
    // Windows allows no colon in a file name, so "Game: Manual" gives a link named "Game
    // Manual.lnk"; the description below keeps the original name.
    WString link = AddTrailingSlash(base) + ReplaceAll(item->_sourceName, u":", u" ") + u".lnk";
    // The folders are made (and recorded) for every log; an item without logs still
    // gets its folders.
    if (item->_logs.empty() && !CreatePathFor(WString(), link, true)) return;
    for (const WString &log : item->_logs)
      if (!CreatePathFor(log, link, true)) return;
    GInstallerServices->WriteShortcut(link, installFolder + item->_destinationName, item->_sourceName,
                                      item->_extraText);
    for (const WString &log : item->_logs) RecordUninstall(log, u'F', link);
  }
}

void CSetupObject::CreateStartMenuShortcuts()
{
  CreateShortcuts(_startMenuShortcuts, _allUsers ? CommonProgramsFolder : ProgramsFolder, _programGroup);
}

void CSetupObject::CreateDesktopShortcuts()
{
  CreateShortcuts(_desktopShortcuts, _allUsers ? CommonDesktopFolder : DesktopFolder, WString());
}

void CSetupObject::CreateSendToShortcuts() { CreateShortcuts(_sendToShortcuts, SendToFolder, WString()); }

bool CSetupObject::WriteRegistryValue(uint32_t root, const WString &key, const WString &valueName,
                                      const WString &data)
{
  // Keys that were there before the run are not the run's to remove: their uninstall
  // lines are written, but rollback passes them by. A key is judged at the run's first
  // value in it (its later values find the key the run made).
  char16_t kind = root == RegistryRoot::LocalMachine ? u'K' : root == RegistryRoot::ClassesRoot ? u'C' : 0;
  WString line = WString(1, kind) + u":" + key;
  if (kind && std::find(_keysWritten.begin(), _keysWritten.end(), line) == _keysWritten.end())
  {
    // Has to be asked before the write below, which creates the key and would make a new key look
    // old. Roots other than the two named have kind 0 and are not tracked.
    if (GInstallerServices->RegistryKeyExists(root, key)) _keysBefore.push_back(line);
    _keysWritten.push_back(line);
  }
  return GInstallerServices->WriteRegistryText(root, key, valueName, data);
}

void CSetupObject::WriteRegistry()
{
  WString installFolder = AddTrailingSlash(_installFolder);
  for (const std::unique_ptr<CSetupLogFileItem> &log : _logs)
  {
    WString key = UninstallKeys + log->_keyName;
    if (!WriteRegistryValue(RegistryRoot::LocalMachine, key, u"UninstallString",
                            (log->_uninstallerInInstallFolder ? installFolder : WString()) + log->_uninstaller))
      continue;
    WriteRegistryValue(RegistryRoot::LocalMachine, key, u"DisplayName", log->_displayName);
    for (const WString &parent : log->_parentLogs) RecordUninstall(parent, u'K', key);
  }
  WriteRegistryValue(RegistryRoot::LocalMachine, _productKey, u"MAIN", RemoveTrailingSlash(_installFolder));
  for (const WString &main : _mainLogs) RecordUninstall(main, u'K', _productKey);
  for (const WString &fileType : _fileTypes)
  {
    // Entries read extension:type:program:icon. With the install folder C:\Game\,
    // ".sav:GameSave:game.exe:1" ties .sav to GameSave, whose open command is "C:\Game\game.exe"
    // "%1" and whose icon is C:\Game\game.exe,1.
    WString extension, typeName, program, icon, rest;
    if (!SplitAtColon(fileType, extension, rest)) continue;
    if (!SplitAtColon(rest, typeName, rest)) typeName = rest, rest.clear();
    if (!SplitAtColon(rest, program, icon)) program = rest, icon.clear();
    WString programPath = installFolder + program;
    WString commandKey = typeName + u"\\shell\\open\\command", iconKey = typeName + u"\\DefaultIcon";
    WriteRegistryValue(RegistryRoot::ClassesRoot, extension, WString(), typeName);
    WriteRegistryValue(RegistryRoot::ClassesRoot, commandKey, WString(), u"\"" + programPath + u"\" \"%1\"");
    WriteRegistryValue(RegistryRoot::ClassesRoot, iconKey, WString(), programPath + u"," + icon);
    for (const WString &main : _mainLogs)
      for (const WString *key : {&extension, &commandKey, &iconKey}) RecordUninstall(main, u'C', *key);
  }
  for (RegistryValueItem &value : _registryValues)
  {
    if (value._type == 1) value._data = AnsiToWide(ExpandMacros(value._data, installFolder));
    WriteRegistryValue(value._rootKey, value._keyPath, value._valueName, value._data);
    // Under HKEY_LOCAL_MACHINE the key is recorded, under HKEY_CURRENT_USER the key with its value
    // name. Values under other roots get no uninstall line here.
    for (const WString &main : _mainLogs)
    {
      if (value._rootKey == RegistryRoot::LocalMachine) RecordUninstall(main, u'K', value._keyPath);
      else if (value._rootKey == RegistryRoot::CurrentUser)
        RecordUninstall(main, u'U', value._keyPath + u":" + value._valueName);
    }
  }
}

void CSetupObject::AddToGameExplorer()
{
  if (_gameDefinition.empty()) return;
  WString folder = AddTrailingSlash(_installFolder);
  std::vector<GameTask> tasks;
  for (int kind = 0; kind < 2; kind++)
  {
    const WStringList &list = kind == 0 ? _playTasks : _supportTasks;
    for (size_t number = 0; number < list.size(); number++)
    {
      WString name, rest, path, arguments;
      // An entry without a colon is skipped but still uses up its number: if the second of three
      // is malformed, the tasks are numbered 0 and 2.
      if (!SplitAtColon(list[number], name, rest)) continue;
      if (!SplitAtColon(rest, path, arguments)) path = rest, arguments.clear();
      tasks.push_back({kind, int(number), WideToAnsi(name), WideToAnsi(folder + path), WideToAnsi(arguments)});
    }
  }
  std::string library = WideToAnsi(folder + u"GameuxInstallHelper.dll");
  uint8_t guid[16] = {};
  // A failed registration makes the result an error and returns before an uninstall line is
  // written, since there is no registered game to remove later.
  if (!GInstallerServices->AddGame(library, WideToAnsi(folder + _gameDefinition), WideToAnsi(folder),
                                   _allUsers ? 3 : 2, tasks, guid))
  {
    _resultCode = ResultError;
    return;
  }
  // Reads a little-endian number out of the GUID, starting with its highest byte: bytes 34 12 at
  // offset 4 give 0x12 * 256 + 0x34 = 0x1234.
  auto part = [&guid](int at, int bytes) {
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; i--) value = value * 256 + guid[at + i];
    return value;
  };
  char text[64];
  snprintf(text, sizeof text, "{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}:", part(0, 4), part(4, 2), part(6, 2), guid[8],
           guid[9], guid[10], guid[11], guid[12], guid[13], guid[14], guid[15]);
  for (const WString &main : _mainLogs) RecordUninstall(main, u'G', Widen(text) + AnsiToWide(library));
}

void CSetupObject::AddFirewallExceptions()
{
  WString folder = AddTrailingSlash(_installFolder);
  for (const WString &entry : _firewallEntries)
  {
    WString name, program;
    if (!SplitAtColon(entry, name, program)) continue;
    WString path = folder + program;
    // Only programs actually allowed are recorded, so the uninstall log names no exception that
    // was refused.
    if (!GInstallerServices->AddFirewallApplication(path, name)) continue;
    for (const WString &main : _mainLogs) RecordUninstall(main, u'W', path);
  }
}
