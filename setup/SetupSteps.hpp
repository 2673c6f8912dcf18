#pragma once
// What the installer's numbered steps hand to others: the windows (wizard, insert-disc
// and result dialogs), the install actions, the programs and documents of the result
// actions, and a restart of Windows. The program gives the real forms; tests record.

#include "setup/SetupItems.hpp"

class ISetupSteps
{
public:
  virtual ~ISetupSteps() {}

  // --- Start ---
  /// Write access to the program folders and to the machine part of the registry.
  virtual bool HasInstallRights() = 0;
  /// Loads the setup script; false ends the run (reported, result code set).
  virtual bool LoadSetup() = 0;
  /// Whether the product key exists under HKEY_LOCAL_MACHINE.
  virtual bool ProductKeyExists() = 0;

  // --- Windows ---
  /// The wizard; true when it ended finished. Its setup page drives steps 10 to 50.
  virtual bool RunWizard() = 0;
  /// Asks for a disc until it appears (its drive root stored) or the user cancels
  /// (false).
  virtual bool AskForDisc(const CCdRom &disc, WString &driveRoot) = 0;
  /// The result dialog; it stores the chosen states of the result actions.
  virtual void ShowResultDialog() = 0;

  // --- Install actions ---
  virtual void InstallDirectX() = 0;
  virtual void InstallOpenAL() = 0;
  virtual void AddFirewallExceptions() = 0;
  virtual void CreateStartMenuShortcuts() = 0;
  virtual void WriteRegistry() = 0;
  virtual void AddToGameExplorer() = 0;
  /// Starts the program runner on the first call; true once it has finished.
  virtual bool RunProgramsStep() = 0;
  virtual void WaitForRunner() = 0;
  virtual void CreateDesktopShortcuts() = 0;
  virtual void CreateSendToShortcuts() = 0;

  // --- Result actions and the end ---
  /// Starts a program (not waited for) with that command line in that folder, which
  /// also becomes the current folder.
  virtual void StartProgram(const WString &program, const WString &commandLine, const WString &folder) = 0;
  /// Opens a file with the shell, the folder as working folder.
  virtual void OpenDocument(const WString &file, const WString &folder) = 0;
  /// Starts a program and waits for it to end; false when it did not start.
  virtual bool RunAndWait(const WString &program) = 0;
  virtual bool FileExists(const WString &path) = 0;
  virtual void RemoveFile(const WString &path) = 0;
  /// Removes a folder when it is empty.
  virtual void RemoveEmptyFolder(const WString &path) = 0;
  /// Restarts Windows (with the shutdown privilege enabled first).
  virtual void Restart() = 0;
  /// Steps numbered 1000 and up; the next code.
  virtual int HookStep(int code) = 0;
};
