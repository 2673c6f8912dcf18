/*
 * Answers installer calls from members that a test fills in beforehand, and keeps what was asked
 * in lists the test reads afterwards. Construction puts the object into GInstallerServices and
 * destruction puts the former pointer back, so nested instances must end in the reverse order of
 * their creation. Where a call is recorded, that happens before its answer is looked up, so failed
 * calls are listed too. Registry values written are kept apart from the values read, so a write is
 * not seen by a later ReadRegistryString.
 */
#pragma once
// A recording stand-in for the installer's services, current while it lives: resources
// of the program and of data modules from maps, a temporary folder of the test's
// choosing, message boxes recorded and answered, and a tree of windows with texts.

#include "setup/InstallerServices.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

class FakeInstallerServices : public IInstallerServices
{
public:
  // The field order matters, since ShowMessageBox fills a Box by position.
  struct Box
  {
    WString text;
    WString caption;
    uint32_t type;
    WindowHandle owner;
  };
  struct Window
  {
    WString text;
    std::vector<int> children;
    // 0 for a top window. AddWindow puts such a window in no children list, so NextSibling finds
    // nothing after it.
    int parent = 0;
    // Counts the calls of WriteWindowText, also those that repeat the same text; AddWindow does
    // not raise it.
    int setCount = 0;
  };

  // Served when the module pointer is null. Names must match exactly, case included.
  std::map<WString, std::string> ownResources;
  /// Modules that load, by path, with their resources.
  std::map<WString, std::map<WString, std::string>> modules;
  std::vector<WString> loadAttempts;
  std::vector<WString> lookups; ///< resource names asked for
  WString temp;
  bool tempAvailable = true;
  std::vector<Box> boxes;
  int answer = MessageBoxFlags::ResultOk;
  std::vector<std::string> deletedKeys;  ///< "root - 0x80000000:path"
  std::vector<std::string> removedGames; ///< "library:GUID bytes in hex"
  /// Registry texts by "root - 0x80000000:key:value name".
  std::map<std::string, WString> registry;
  std::map<WString, WString> environment;
  WString currentFolder;
  uint16_t language = 0x0409;
  std::vector<WString> bitmapsAsked;
  std::map<WString, std::pair<uint32_t, uint32_t>> directX; ///< library path -> version, revision
  /// Programs run ("program|arguments|folder|hidden") and their exit codes by path
  /// (a path not listed does not start; missing when its file is not there).
  std::vector<std::string> runs;
  std::map<WString, int> exitCodes;
  /// DirectX setup libraries that load, with their answers; calls as "library|folder|flags".
  std::map<WString, int> directXSetup;
  std::vector<std::string> directXCalls;
  std::map<int, WString> specialFolders;
  std::vector<std::string> shortcuts; ///< "link|target|description|arguments"
  std::map<std::string, WString> written; ///< registry values written, keyed as registry
  // RegistryKeyExists looks only here, so an entry in registry alone does not make its key exist.
  std::vector<std::string> existingKeys;  ///< "root - 0x80000000:key"
  std::vector<std::string> games;         ///< "library|binary|folder|scope" then the tasks
  bool gameAdds = true;
  uint8_t gameGuid[16] = {};
  std::vector<std::string> firewall;
  bool firewallAllows = true;
  std::map<int, Window> windows; ///< handle number -> window (0 is no window)
  std::vector<WString> lockedProducts; ///< product keys LockProduct was asked for
  bool productFree = true;             ///< no other installer holds the product

  FakeInstallerServices() : _previous(GInstallerServices) { GInstallerServices = this; }
  ~FakeInstallerServices() override { GInstallerServices = _previous; }

  // The number itself travels as the pointer value, through intptr_t to match its width. This
  // class never dereferences a handle; Id turns it back into the number.
  static WindowHandle Handle(int id) { return reinterpret_cast<WindowHandle>(intptr_t(id)); }
  static int Id(WindowHandle h) { return int(reinterpret_cast<intptr_t>(h)); }
  /// Adds a window below a parent (0: a top window).
  void AddWindow(int id, int parent, const WString &text)
  {
    windows[id].text = text;
    windows[id].parent = parent;
    // Children keep the order of the calls, which is the order FirstChild and NextSibling walk.
    // The parent may be added later: indexing creates its entry, and its own AddWindow call leaves
    // the children already listed.
    if (parent) windows[parent].children.push_back(id);
  }

  void *LoadDataModule(const WString &path) override
  {
    loadAttempts.push_back(path);
    auto it = modules.find(path);
    // The address of the map entry serves as the module handle. Map nodes stay in place as others
    // are added, so it holds until this entry is erased.
    return it == modules.end() ? nullptr : &it->second;
  }
  bool FindResourceData(void *module, const WString &name, const void *&data, uint32_t &size) override
  {
    lookups.push_back(name);
    // A module that is not null must come from LoadDataModule, as the cast checks nothing.
    auto &resources = module ? *static_cast<std::map<WString, std::string> *>(module) : ownResources;
    auto it = resources.find(name);
    if (it == resources.end()) return false;
    // Points into the stored string without a copy, so changing or removing the resource makes
    // data invalid.
    data = it->second.data();
    size = uint32_t(it->second.size());
    return true;
  }
  bool TempPath(WString &path) override
  {
    // The path is set even when the result is false.
    path = temp;
    return tempAvailable;
  }
  int ShowMessageBox(WindowHandle owner, const WString &text, const WString &caption, uint32_t type) override
  {
    boxes.push_back({text, caption, type, owner});
    return answer;
  }
  bool LockProduct(const WString &productKey) override
  {
    lockedProducts.push_back(productKey);
    return productFree;
  }
  void DeleteLeafKey(uint32_t root, const WString &path) override
  {
    // HKEY_LOCAL_MACHINE, 0x80000002, gives 2, so Software\X below it is recorded as 2:Software\X.
    deletedKeys.push_back(std::to_string(root - 0x80000000u) + ":" + WideToUtf8(path));
  }
  void RemoveGame(const std::string &library, const uint8_t (&guid)[16]) override
  {
    std::string text = library + ":";
    // The high half of a byte comes first: 0x3F adds 3, then F, and the 16 bytes give 32 digits.
    // The comma keeps both appends inside the loop.
    for (uint8_t b : guid) text += "0123456789ABCDEF"[b >> 4], text += "0123456789ABCDEF"[b & 15];
    removedGames.push_back(text);
  }
  std::vector<WString> DriveRoots() override { return {}; }
  WString VolumeLabel(const WString &) override { return WString(); }
  bool ReadRegistryString(uint32_t root, const WString &key, const WString &valueName, uint32_t bufferBytes,
                          WString &text) override
  {
    auto it = registry.find(std::to_string(root - 0x80000000u) + ":" + WideToUtf8(key) + ":" + WideToUtf8(valueName));
    // The size needed is two bytes a character, terminator included: a text of 4 characters needs
    // 10 bytes, so a buffer of 8 fails and text stays as it was.
    if (it == registry.end() || (it->second.size() + 1) * 2 > bufferBytes) return false;
    text = it->second;
    return true;
  }
  WString ExpandEnvironment(const WString &text) override
  {
    WString out = text;
    // Names are taken in map order and replaced in the result so far, so a value that holds a
    // later name between percent signs is expanded as well. Names not listed stay in the text.
    for (const auto &[name, value] : environment) out = ReplaceAll(out, u"%" + name + u"%", value);
    return out;
  }
  bool HasEnvironment(const WString &name) override { return environment.count(name) != 0; }
  WString CurrentFolder() override { return currentFolder; }
  uint16_t UserLanguage() override { return language; }
  void *LoadBitmapFile(const WString &path) override
  {
    bitmapsAsked.push_back(path);
    // No bitmap loads here; a test can only check which paths were asked for.
    return nullptr;
  }
  bool ProbeDirectX(const WString &library, uint32_t &version, uint32_t &revision) override
  {
    auto it = directX.find(library);
    if (it == directX.end()) return false;
    version = it->second.first;
    revision = it->second.second;
    return true;
  }
  bool RunAndWait(const WString &program, const WString &arguments, const WString &folder, bool hidden, int &exitCode,
                  bool &missing) override
  {
    runs.push_back(WideToUtf8(program) + "|" + WideToUtf8(arguments) + "|" + WideToUtf8(folder) + "|" +
                   (hidden ? "hidden" : "shown"));
    auto it = exitCodes.find(program);
    // A program not listed counts as missing, and exitCode is then left alone. A listed one is a
    // successful run whatever its code, so a test of a failing program lists it with a nonzero
    // code.
    missing = it == exitCodes.end();
    if (missing) return false;
    exitCode = it->second;
    return true;
  }
  // The parameter answer hides the member of that name, so the reply for message boxes is not
  // changed.
  bool DirectXSetup(const WString &library, const std::string &folder, uint32_t flags, int &answer) override
  {
    directXCalls.push_back(WideToUtf8(library) + "|" + folder + "|" + std::to_string(flags));
    auto it = directXSetup.find(library);
    if (it == directXSetup.end()) return false;
    answer = it->second;
    return true;
  }
  bool SpecialFolder(int folder, WString &path) override
  {
    auto it = specialFolders.find(folder);
    if (it == specialFolders.end()) return false;
    path = it->second;
    return true;
  }
  bool WriteShortcut(const WString &link, const WString &target, const WString &description,
                     const WString &arguments) override
  {
    shortcuts.push_back(WideToUtf8(link) + "|" + WideToUtf8(target) + "|" + WideToUtf8(description) + "|" +
                        WideToUtf8(arguments));
    return true;
  }
  bool RegistryKeyExists(uint32_t root, const WString &key) override
  {
    std::string name = std::to_string(root - 0x80000000u) + ":" + WideToUtf8(key);
    return std::find(existingKeys.begin(), existingKeys.end(), name) != existingKeys.end();
  }
  bool WriteRegistryText(uint32_t root, const WString &key, const WString &valueName, const WString &data) override
  {
    std::string name = std::to_string(root - 0x80000000u) + ":" + WideToUtf8(key);
    written[name + ":" + WideToUtf8(valueName)] = data;
    // The key exists from its first value on, as in the registry.
    if (std::find(existingKeys.begin(), existingKeys.end(), name) == existingKeys.end()) existingKeys.push_back(name);
    return true;
  }
  bool AddGame(const std::string &library, const std::string &binary, const std::string &folder, int scope,
               const std::vector<GameTask> &tasks, uint8_t (&guid)[16]) override
  {
    games.push_back(library + "|" + binary + "|" + folder + "|" + std::to_string(scope));
    // On a refusal the line of the game is already recorded, but its tasks are not, and guid keeps
    // its former bytes.
    if (!gameAdds) return false;
    for (const GameTask &task : tasks)
      games.push_back(std::to_string(task.kind) + "|" + std::to_string(task.number) + "|" + task.name + "|" +
                      task.path + "|" + task.arguments);
    std::copy(std::begin(gameGuid), std::end(gameGuid), guid);
    return true;
  }
  bool AddFirewallApplication(const WString &path, const WString &name) override
  {
    firewall.push_back(WideToUtf8(path) + "|" + WideToUtf8(name));
    return firewallAllows;
  }
  bool HasInstallRights() override { return true; }
  // Indexing adds an empty window for an unknown handle, so reading one gives an empty text
  // instead of failing.
  WString ReadWindowText(WindowHandle window) override { return windows[Id(window)].text; }
  void WriteWindowText(WindowHandle window, const WString &text) override
  {
    windows[Id(window)].text = text;
    windows[Id(window)].setCount++;
  }
  WindowHandle FirstChild(WindowHandle window) override
  {
    const Window &w = windows[Id(window)];
    return w.children.empty() ? nullptr : Handle(w.children.front());
  }
  WindowHandle NextSibling(WindowHandle window) override
  {
    const std::vector<int> &siblings = windows[windows[Id(window)].parent].children;
    // Comparing i + 1 keeps an empty list from wrapping below zero, as size() - 1 would, and
    // leaves out the last child, which has no successor. With children 5, 7 and 9, handle 7 gives
    // 9 and handle 9 gives null.
    for (size_t i = 0; i + 1 < siblings.size(); i++)
      if (siblings[i] == Id(window)) return Handle(siblings[i + 1]);
    return nullptr;
  }

private:
  // Not owned; kept only to be put back by the destructor.
  IInstallerServices *_previous;
};
