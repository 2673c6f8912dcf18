// The installer: its application object runs the whole installation; the exit code
// tells the outcome (SetupExitCode), memory that runs out included.

#include "setup/SetupStart.hpp"
#include "setup/ui/QelSetupApp.hpp"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
  EndSetupWhenMemoryRunsOut();
  CQelSetupApp application;
  application.InitInstance();
  return application.ExitCode();
}
