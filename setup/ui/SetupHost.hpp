/*
 * Connects the abstract installation steps to Windows. The object keeps no state of its own
 * besides a reference to the setup object, to which a good part of the calls is forwarded.
 */
#pragma once
// The steps' windows, install actions and programs on Windows.

#include "setup/InstallerServices.hpp"
#include "setup/SetupSteps.hpp"

// A forward declaration is enough here, as the class is only held by reference.
class CSetupObject;

class CWin32SetupSteps : public ISetupSteps
{
public:
  explicit CWin32SetupSteps(CSetupObject &setup) : _setup(setup) {}

  bool HasInstallRights() override;
  bool LoadSetup() override;
  bool ProductKeyExists() override;
  bool RunWizard() override;
  bool AskForDisc(const CCdRom &disc, WString &driveRoot) override;
  void ShowResultDialog() override;
  void InstallDirectX() override;
  void InstallOpenAL() override;
  void AddFirewallExceptions() override;
  void CreateStartMenuShortcuts() override;
  void WriteRegistry() override;
  void AddToGameExplorer() override;
  bool RunProgramsStep() override;
  void WaitForRunner() override;
  void CreateDesktopShortcuts() override;
  void CreateSendToShortcuts() override;
  void StartProgram(const WString &program, const WString &commandLine, const WString &folder) override;
  void OpenDocument(const WString &file, const WString &folder) override;
  bool RunAndWait(const WString &program) override;
  bool FileExists(const WString &path) override;
  void RemoveFile(const WString &path) override;
  void RemoveEmptyFolder(const WString &path) override;
  void Restart() override;
  int HookStep(int code) override;

private:
  /// The owner of the step's dialogs (the wizard while it shows).
  WindowHandle Owner() const;

  // Must outlive this object: CQelSetupApp declares its setup object before the steps, so it is
  // built first and destroyed last.
  CSetupObject &_setup;
};
