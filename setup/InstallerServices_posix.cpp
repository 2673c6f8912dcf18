// The installer's services where there is no Windows: no modules and no resources, the
// temporary folder from TMPDIR (else /tmp), message boxes written to standard error and
// answered with their first button, and no windows.

#include "setup/InstallerServices.hpp"

#include "support/EarlyInit.hpp"

#include <cstdio>
#include <cstdlib>

namespace
{

class PosixInstallerServices : public IInstallerServices
{
public:
  constexpr PosixInstallerServices() = default;

  void *LoadDataModule(const WString &) override { return nullptr; }
  bool FindResourceData(void *, const WString &, const void *&, uint32_t &) override { return false; }
  bool TempPath(WString &path) override
  {
    const char *folder = getenv("TMPDIR");
    std::string text = folder && *folder ? folder : "/tmp";
    for (char &c : text)
      if (c == '/') c = '\\';
    if (text.back() != '\\') text += '\\';
    path = AnsiToWide(text);
    return true;
  }
  int ShowMessageBox(const WString &text, const WString &caption, uint32_t type) override
  {
    fprintf(stderr, "[%s] %s\n", WideToUtf8(caption).c_str(), WideToUtf8(text).c_str());
    return (type & 0xF) == MessageBoxFlags::YesNo ? MessageBoxFlags::ResultYes : MessageBoxFlags::ResultOk;
  }
  void DeleteLeafKey(uint32_t, const WString &) override {}
  void RemoveGame(const std::string &, const uint8_t (&)[16]) override {}
  std::vector<WString> DriveRoots() override { return {}; }
  WString VolumeLabel(const WString &) override { return WString(); }
  WString ReadWindowText(WindowHandle) override { return WString(); }
  void WriteWindowText(WindowHandle, const WString &) override {}
  WindowHandle FirstChild(WindowHandle) override { return nullptr; }
  WindowHandle NextSibling(WindowHandle) override { return nullptr; }
};

constinit NeverDestroyed<PosixInstallerServices> ThePlatformServices;

} // namespace

constinit IInstallerServices *GInstallerServices = &ThePlatformServices.value;

IInstallerServices &PlatformInstallerServices()
{
  return ThePlatformServices.value;
}
