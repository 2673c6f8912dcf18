// The installer: its application object runs the whole installation; the exit code
// tells the outcome.

#include "setup/ui/QelSetupApp.hpp"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
  CQelSetupApp application;
  application.InitInstance();
  return application.ExitCode();
}
