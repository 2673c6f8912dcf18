#pragma once
// The installer's application object: it owns the run's setup object and drives the
// whole installation (command line, language, title, then the steps until the end).

#include "setup/SetupApp.hpp"
#include "setup/SetupStart.hpp"
#include "setup/SetupObject.hpp"
#include "setup/ui/SetupHost.hpp"

class CQelSetupApp : public CSetupApp
{
public:
  /// The setup object's back pointer is this object.
  CQelSetupApp();

  /// The whole run; false, as the program ends when the run is over.
  bool InitInstance();

  CSetupObject &Setup() { return _setup; }
  /// The program's exit code once the run is over: one per outcome (SetupExitCode).
  int ExitCode() const { return ExitCodeForResult(_setup._resultCode); }

private:
  CSetupObject _setup;
  CWin32SetupSteps _steps;
};
