// The installer's services where there is no Windows: no modules and no resources, the
// temporary folder from TMPDIR (else /tmp), message boxes written to standard error and
// answered with their first button, no windows, and no other installer to meet.

#include "setup/InstallerServices.hpp"

#include "support/base/EarlyInit.hpp"
#include "support/platform/Files.hpp"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

// The stubs that return false leave their output arguments as they were, RunAndWait's missing flag
// excepted, so a caller may read them only after true. LockProduct and HasInstallRights answer
// true, because false there would stand for a refusal.
class PosixInstallerServices : public IInstallerServices
{
public:
  // The constinit object below needs a constructor that can run at compile time.
  constexpr PosixInstallerServices() = default;

  void *LoadDataModule(const WString &) override { return nullptr; }
  bool FindResourceData(void *, const WString &, const void *&, uint32_t &) override { return false; }
  bool TempPath(WString &path) override
  {
    const char *folder = getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so text has at least one character and back() below is
    // valid.
    std::string text = folder && *folder ? folder : "/tmp";
    for (char &c : text)
      if (c == '/') c = '\\';
    // Callers get a folder they can append a name to: "/var/tmp" becomes "\var\tmp\".
    if (text.back() != '\\') text += '\\';
    path = AnsiToWide(text);
    return true;
  }
  int ShowMessageBox(WindowHandle, const WString &text, const WString &caption, uint32_t type) override
  {
    fprintf(stderr, "[%s] %s\n", WideToUtf8(caption).c_str(), WideToUtf8(text).c_str());
    // The low four bits of a message box type select its buttons. Icon and default-button bits are
    // masked off, so a question whose default is No is still answered with Yes.
    return (type & 0xF) == MessageBoxFlags::YesNo ? MessageBoxFlags::ResultYes : MessageBoxFlags::ResultOk;
  }
  bool LockProduct(const WString &) override { return true; }
  void DeleteLeafKey(uint32_t, const WString &) override {}
  void RemoveGame(const std::string &, const uint8_t (&)[16]) override {}
  std::vector<WString> DriveRoots() override { return {}; }
  WString VolumeLabel(const WString &) override { return WString(); }
  bool ReadRegistryString(uint32_t, const WString &, const WString &, uint32_t, WString &) override { return false; }
  // Replaces %NAME% by the variable's value. For an unset name only the percent sign is copied and
  // the scan goes on behind it, so the closing sign can open the next name: with A unset and B set
  // to "x", "%A%B%" gives "%Ax".
  WString ExpandEnvironment(const WString &text) override
  {
    WString out;
    for (size_t i = 0; i < text.size();)
    {
      size_t end = text[i] == u'%' ? text.find(u'%', i + 1) : WString::npos;
      const char *value = end == WString::npos ? nullptr : getenv(WideToUtf8(text.substr(i + 1, end - i - 1)).c_str());
      if (value)
      {
        out += Utf8ToWide(value);
        // Continues behind the closing percent sign, so percent signs inside a value are not
        // expanded again.
        i = end + 1;
      }
      else out += text[i++];
    }
    // A result of 260 characters or more is dropped, and the caller gets the text unexpanded.
    return out.size() < 260 ? out : text;
  }
  bool HasEnvironment(const WString &name) override { return getenv(WideToUtf8(name).c_str()) != nullptr; }
  WString CurrentFolder() override
  {
    char buffer[4096];
    // A path that does not fit the buffer makes getcwd fail, and the folder is then empty.
    if (!getcwd(buffer, sizeof buffer)) return WString();
    std::string text = buffer;
    for (char &c : text)
      if (c == '/') c = '\\';
    return AnsiToWide(text);
  }
  uint16_t UserLanguage() override { return 0x0409; }
  void *LoadBitmapFile(const WString &) override { return nullptr; }
  bool ProbeDirectX(const WString &, uint32_t &, uint32_t &) override { return false; }
  // Starts nothing and leaves the exit code untouched; missing separates a program that is absent
  // from one that is there but was not run.
  bool RunAndWait(const WString &program, const WString &, const WString &, bool, int &, bool &missing) override
  {
    missing = !Platform::PathExists(WideToAnsi(program).c_str());
    return false;
  }
  bool DirectXSetup(const WString &, const std::string &, uint32_t, int &) override { return false; }
  bool SpecialFolder(int, WString &) override { return false; }
  bool WriteShortcut(const WString &, const WString &, const WString &, const WString &) override { return false; }
  bool RegistryKeyExists(uint32_t, const WString &) override { return false; }
  bool WriteRegistryText(uint32_t, const WString &, const WString &, const WString &) override { return false; }
  bool AddGame(const std::string &, const std::string &, const std::string &, int, const std::vector<GameTask> &,
               uint8_t (&)[16]) override
  {
    return false;
  }
  bool AddFirewallApplication(const WString &, const WString &) override { return false; }
  bool HasInstallRights() override { return true; }
  WString ReadWindowText(WindowHandle) override { return WString(); }
  void WriteWindowText(WindowHandle, const WString &) override {}
  WindowHandle FirstChild(WindowHandle) override { return nullptr; }
  WindowHandle NextSibling(WindowHandle) override { return nullptr; }
};

// Initialised before any dynamic initialiser runs, so constructors of other globals can already
// use the services through the pointer below.
constinit NeverDestroyed<PosixInstallerServices> ThePlatformServices;

} // namespace

constinit IInstallerServices *GInstallerServices = &ThePlatformServices.value;

IInstallerServices &PlatformInstallerServices()
{
  return ThePlatformServices.value;
}
