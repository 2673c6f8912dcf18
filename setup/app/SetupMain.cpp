// The installer: reads its command line, chooses the language and its texts, sets the
// title and runs the steps of the setup object until the run is over.

#include "setup/Localize.hpp"
#include "setup/SetupApp.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"
#include "setup/ui/SetupHost.hpp"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

class CQelSetupApp
{
public:
  CQelSetupApp() : _steps(_setup) { _setup._steps = &_steps; }

  /// The whole run.
  void InitInstance()
  {
    InitCommonControls();
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<WString> arguments;
    for (int i = 1; argv && i < count; ++i) arguments.push_back(reinterpret_cast<const char16_t *>(argv[i]));
    if (argv) LocalFree(argv);
    ReadSetupCommandLine(arguments, _setup);
    ChooseLanguage(_setup);
    GAppTitle = LocalizeText(u"SETUP_STR_APP_NAME");
    while (_setup.Step())
    {
      // Without the wizard's timer the copy and runner steps are polled here: the
      // workers are given a moment instead of being asked in a tight loop.
      if (_setup._stepCode == 11 || _setup._stepCode == 48) Sleep(10);
    }
  }

private:
  CSetupObject _setup;
  CWin32SetupSteps _steps;
};

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
  CQelSetupApp application;
  application.InitInstance();
  return 0;
}
