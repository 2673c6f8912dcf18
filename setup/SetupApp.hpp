#pragma once
// The installer's window owner: the base class of its application object. The
// program's start (command line, exit codes, language) is SetupStart.hpp.

#include "setup/InstallerServices.hpp"

/// The base of the installer's application object: what the rest of the program asks
/// of it. It has a main window only when one was set (the installer sets none: the
/// wizard and the boxes are its top windows).
class CSetupApp
{
public:
  virtual ~CSetupApp() = default;
  /// The window that owns the wizard; null when there is none.
  WindowHandle MainWindow() const { return _mainWindow; }
  void SetMainWindow(WindowHandle window) { _mainWindow = window; }
  /// The wizard while it shows (null before and after it).
  void SetWizardWindow(WindowHandle window) { _wizardWindow = window; }
  /// The owner of message boxes and dialogs: the wizard while it shows, else the main
  /// window, so that they show over it and it waits for them.
  WindowHandle DialogOwner() const { return _wizardWindow ? _wizardWindow : _mainWindow; }

private:
  WindowHandle _mainWindow = nullptr;
  WindowHandle _wizardWindow = nullptr;
};
