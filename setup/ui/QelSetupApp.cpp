#include "setup/ui/QelSetupApp.hpp"

#include "setup/Localize.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

CQelSetupApp::CQelSetupApp() : _steps(_setup)
{
  _setup._steps = &_steps;
  _setup._application = this;
}

bool CQelSetupApp::InitInstance()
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
    // Without the wizard's timer the copy and runner steps are polled here: they wait
    // for the worker to end (a bounded time) instead of asking in a tight loop.
    if (_setup._stepCode == 11 || _setup._stepCode == 48) _setup.WaitForWorkers(WorkerWaitMs);
  }
  return false;
}
