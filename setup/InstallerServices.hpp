#pragma once
// What the installer's portable code needs of Windows, behind one interface: the
// program's resources and the data module, the temporary folder, message boxes and the
// texts of windows. The Win32 object is current in the Windows builds; elsewhere a
// plain one (no resources, boxes on standard error) is, and tests install a recording
// fake. Windows are opaque handles.

#include "setup/WideText.hpp"

#include <cstdint>
#include <string>
#include <vector>

using WindowHandle = void *;

/// Registry roots as the installer names them.
namespace RegistryRoot
{
constexpr uint32_t ClassesRoot = 0x80000000u;
constexpr uint32_t CurrentUser = 0x80000001u;
constexpr uint32_t LocalMachine = 0x80000002u;
} // namespace RegistryRoot

/// MessageBoxW type flags and results used by the installer.
namespace MessageBoxFlags
{
constexpr uint32_t Ok = 0x0;
constexpr uint32_t YesNo = 0x4;
constexpr uint32_t IconError = 0x10;
constexpr uint32_t IconQuestion = 0x20;
constexpr uint32_t IconWarning = 0x30;
constexpr uint32_t IconInformation = 0x40;
constexpr int ResultOk = 1;
constexpr int ResultYes = 6;
constexpr int ResultNo = 7;
} // namespace MessageBoxFlags

/// A task of a game in Game Explorer: play (kind 0) or support (kind 1), numbered in
/// its list; texts in the ANSI code page.
struct GameTask
{
  int kind;
  int number;
  std::string name, path, arguments;
};

class IInstallerServices
{
public:
  virtual ~IInstallerServices() {}

  /// Loads a module as a data file (its code never runs); null when it cannot be loaded.
  virtual void *LoadDataModule(const WString &path) = 0;
  /// The bytes of the RCDATA resource of a name in a module (null: the installer's
  /// own), in place; false when there is none.
  virtual bool FindResourceData(void *module, const WString &name, const void *&data, uint32_t &size) = 0;

  /// The temporary folder with its trailing backslash; false when it cannot be had.
  virtual bool TempPath(WString &path) = 0;

  /// A message box over its owner window (null: none); the identifier of the button
  /// pressed.
  virtual int ShowMessageBox(WindowHandle owner, const WString &text, const WString &caption, uint32_t type) = 0;

  /// Takes the lock that lets one installer of a product run at a time (a named mutex
  /// of the product key, any case) for the rest of the run. False when another
  /// installer of the product holds it; that one's front window is then brought to the
  /// front.
  virtual bool LockProduct(const WString &productKey) = 0;

  /// Deletes a registry key below a root (HKEY_CLASSES_ROOT 0x80000000,
  /// HKEY_LOCAL_MACHINE 0x80000002) when it opens and has no subkeys.
  virtual void DeleteLeafKey(uint32_t root, const WString &path) = 0;
  /// Removes a game (its instance GUID as 16 bytes in the GUID layout: 32-bit, two
  /// 16-bit, eight bytes, little-endian) from Game Explorer through the helper library
  /// at a path: its RemoveFromGameExplorer and RemoveTasks, each when it exports it.
  virtual void RemoveGame(const std::string &library, const uint8_t (&guid)[16]) = 0;
  /// The drive roots ("C:\", ...) and the volume label of one ("" when unknown).
  virtual std::vector<WString> DriveRoots() = 0;
  virtual WString VolumeLabel(const WString &root) = 0;

  /// A text value of a registry key below a root (HKEY_CLASSES_ROOT 0x80000000,
  /// HKEY_CURRENT_USER 0x80000001, HKEY_LOCAL_MACHINE 0x80000002), read into a buffer
  /// of bufferBytes; false when the key or value is missing or does not fit.
  virtual bool ReadRegistryString(uint32_t root, const WString &key, const WString &valueName, uint32_t bufferBytes,
                                  WString &text) = 0;
  /// The text with its "%NAME%" environment variables expanded (up to 260 characters;
  /// a longer result gives the text as it was).
  virtual WString ExpandEnvironment(const WString &text) = 0;
  /// Whether an environment variable exists.
  virtual bool HasEnvironment(const WString &name) = 0;
  /// The current folder (without a trailing backslash unless a root).
  virtual WString CurrentFolder() = 0;
  /// The user's default language identifier (primary language in the low 10 bits).
  virtual uint16_t UserLanguage() = 0;
  /// A bitmap loaded from a file at its natural size; null when it cannot be loaded.
  virtual void *LoadBitmapFile(const WString &path) = 0;
  /// Loads the DirectX setup library at a path and asks its DirectXSetupGetVersion;
  /// false (version and revision untouched) when the library, the entry or the answer
  /// is missing.
  virtual bool ProbeDirectX(const WString &library, uint32_t &version, uint32_t &revision) = 0;

  /// Runs a program (its path in double quotes on the command line, then the arguments)
  /// in a folder ("" the current one), without a console window when hidden, and waits
  /// for it without limit. False when it did not start (missing: its file is not there).
  virtual bool RunAndWait(const WString &program, const WString &arguments, const WString &folder, bool hidden,
                          int &exitCode, bool &missing) = 0;
  /// Loads the DirectX setup library at a path and calls its DirectXSetupA with the main
  /// window, the folder and the flags (answer -1 when the entry is missing). False when
  /// the library does not load.
  virtual bool DirectXSetup(const WString &library, const std::string &folder, uint32_t flags, int &answer) = 0;
  /// A shell folder by its CSIDL number; false when it cannot be resolved.
  virtual bool SpecialFolder(int folder, WString &path) = 0;
  /// Writes a shell link to a target with a description and arguments, working in the
  /// target's folder; false when it cannot be saved.
  virtual bool WriteShortcut(const WString &link, const WString &target, const WString &description,
                             const WString &arguments) = 0;
  virtual bool RegistryKeyExists(uint32_t root, const WString &key) = 0;
  /// Creates a key below a root and sets a text value of it ("" the default value);
  /// false when the key cannot be created.
  virtual bool WriteRegistryText(uint32_t root, const WString &key, const WString &valueName, const WString &data) = 0;
  /// Adds a game to Game Explorer through its helper library: AddToGameExplorerA (binary,
  /// folder, scope, guid), then CreateTaskA for each task (results not checked). False
  /// when the library or one of the two entries is missing or the registration fails.
  virtual bool AddGame(const std::string &library, const std::string &binary, const std::string &folder, int scope,
                       const std::vector<GameTask> &tasks, uint8_t (&guid)[16]) = 0;
  /// Allows a program through the firewall under a name; true when it is allowed.
  virtual bool AddFirewallApplication(const WString &path, const WString &name) = 0;
  /// Whether the user may write the Program Files folder and HKEY_LOCAL_MACHINE\SOFTWARE.
  virtual bool HasInstallRights() = 0;

  virtual WString ReadWindowText(WindowHandle window) = 0;
  virtual void WriteWindowText(WindowHandle window, const WString &text) = 0;
  /// The first child window (top of the order), null when none.
  virtual WindowHandle FirstChild(WindowHandle window) = 0;
  /// The next window of the same parent, null after the last.
  virtual WindowHandle NextSibling(WindowHandle window) = 0;
};

/// The current services; the platform's object from the start.
extern IInstallerServices *GInstallerServices;
IInstallerServices &PlatformInstallerServices();
