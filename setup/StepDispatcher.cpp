// The numbered steps of one run: start, wizard, copy, install actions, result, end.

#include "setup/Localize.hpp"
#include "setup/DiscSearch.hpp"
#include "setup/ResultActionLine.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"
#include "setup/SetupSteps.hpp"
#include "setup/UninstallLog.hpp"

namespace
{

// Each step returns the code of the step to run next. A step that returns its own code is run
// again by the next Step call. A code below FirstHookStep that has no case of its own leads to the
// result step.
enum StepCode
{
  StepStart = 0,
  StepWizard = 1,
  StepResetCopy = 10,
  StepCopy = 11,
  StepEndCopy = 12,
  StepDirectX = 20,
  StepOpenAL = 25,
  StepFirewall = 28,
  StepStartMenu = 30,
  StepRegistry = 40,
  StepGameExplorer = 45,
  StepPrograms = 48,
  StepLogs = 50,
  StepResult = 100,
  StepEnd = 999,
  FirstHookStep = 1000,
};

using namespace MessageBoxFlags;

int ShowKey(CSetupObject &setup, const char16_t *key, uint32_t type)
{
  return setup.ShowMessage(LocalizeText(key), type);
}

/// Takes the first item off the copy queue (null when the queue is empty).
std::unique_ptr<CSetupFileItem> TakeFirst(std::vector<std::unique_ptr<CSetupFileItem>> &queue)
{
  // Empty pointers at the front are dropped on the way, so a null return means that no item at all
  // is left.
  while (!queue.empty())
  {
    std::unique_ptr<CSetupFileItem> item = std::move(queue.front());
    queue.erase(queue.begin());
    if (item) return item;
  }
  return nullptr;
}

// Looks past empty pointers as TakeFirst does, so the answer is about the item TakeFirst would
// hand out next.
bool FirstIsFolderToScan(const std::vector<std::unique_ptr<CSetupFileItem>> &queue)
{
  for (const auto &item : queue)
    if (item) return item->_folderToScan;
  return false;
}

// Checks the rights before the script is loaded, and the script before the registry. With
// _forceInstall at 1 the wizard comes without a look at the product key. With 2 the wizard is
// skipped only when the key exists. Other values ask the user about an existing installation.
int StartStep(CSetupObject &setup, ISetupSteps &steps)
{
  if (!steps.HasInstallRights())
  {
    ShowKey(setup, u"SETUP_STR_NO_ACCESS", IconError);
    setup._resultCode = CSetupObject::ResultError;
    return StepResult;
  }
  // LoadSetup has set the result code itself, so it is not touched here.
  if (!steps.LoadSetup()) return StepResult;
  if (setup._forceInstall == 1 || !steps.ProductKeyExists()) return StepWizard;
  if (setup._forceInstall == 2) return StepResetCopy;
  if (ShowKey(setup, u"SETUP_STR_ALREADY_INSTALLED", YesNo | IconQuestion) == ResultYes) return StepWizard;
  setup._resultCode = CSetupObject::ResultCancelled;
  return StepResult;
}

// Starts at most one file per call and returns StepCopy while that file is being copied, so the
// caller polls this step. The call after the copy ends picks up its error before the next item
// leaves the queue.
int CopyStep(CSetupObject &setup, ISetupSteps &steps)
{
  if (setup.IsCopying()) return StepCopy;
  WString error;
  if (setup.TakeCopyError(error) && !error.empty())
  {
    setup.ShowMessage(error, IconError);
    setup._resultCode = CSetupObject::ResultError;
    return StepResult;
  }
  std::unique_ptr<CSetupFileItem> item = TakeFirst(setup._fileItems);
  if (!item) return StepEndCopy;
  // An item without a disc, or on the current one, keeps the drive root found earlier. Otherwise
  // the drives are searched first and the user is asked only when that fails.
  if (item->_disc && item->_disc != setup._currentDisc)
  {
    if (!FindDisc(*item->_disc, setup._discDriveRoot) && !steps.AskForDisc(*item->_disc, setup._discDriveRoot))
    {
      setup._resultCode = CSetupObject::ResultError;
      return StepResult;
    }
    setup._currentDisc = item->_disc;
  }
  if (item->_folderToScan)
  {
    // The folder's own item is already off the queue, so the growth of the queue is the number of
    // entries the scan added: with 3 before and 8 after, AssignCrcs gets 0 and 5.
    size_t before = setup._fileItems.size();
    int position = 0;
    WString root = setup._discDriveRoot + (setup._currentDisc ? setup._currentDisc->_dataFolder : WString());
    setup.ScanFiles(&item->_logs, root, item->_sourceName, item->_destinationName, setup._currentDisc, position);
    setup.AssignCrcs(0, int(setup._fileItems.size() - before));
    item.reset();
    // A folder at the front needs a scan of its own, so it waits for the next call; a file can be
    // started at once.
    if (setup._fileItems.empty() || FirstIsFolderToScan(setup._fileItems)) return StepCopy;
    item = TakeFirst(setup._fileItems);
    if (!item) return StepCopy;
  }
  WString destination = AddTrailingSlash(setup._installFolder) + item->_destinationName;
  if (!setup.StartCopy(item->_logs, destination, item->_sourceName, item->_expectedCrc, item->_hasCrc, item.get()))
  {
    setup._resultCode = CSetupObject::ResultError;
    return StepResult;
  }
  return StepCopy;
}

/// Runs one chosen result action; true when it waited for a program.
bool RunResultAction(CSetupObject &setup, ISetupSteps &steps, const WString &line)
{
  // The folder letter picks the base: D the install folder, S the source folder, A an action built
  // into the installer. Any other letter leaves the folder empty.
  ResultAction action = ParseResultAction(line);
  WString folder;
  if (action.folder == u'D') folder = AddTrailingSlash(setup._installFolder);
  else if (action.folder == u'S') folder = AddTrailingSlash(setup._sourceFolder);
  WString file = folder + action.name;
  bool builtIn = action.folder == u'A';
  // Only opened documents and awaited programs are looked up under a localized name; a program of
  // kind E keeps the name it was given.
  if (!builtIn && (action.kind == u'O' || action.kind == u'W'))
    file = LocalizedFileName(file, GLanguageSuffix, [&](const WString &path) { return steps.FileExists(path); });
  switch (action.kind)
  {
  case u'E':
    if (builtIn)
    {
      bool desktop = EqualNoCase(action.name, u"createdesktop");
      if (desktop || EqualNoCase(action.name, u"createsendto"))
      {
        if (desktop) steps.CreateDesktopShortcuts();
        else steps.CreateSendToShortcuts();
        // StepLogs wrote the logs before the result actions ran, so they are written again to take
        // in lines recorded since.
        setup.WriteUninstallLogs();
      }
    }
    else
    {
      WString program, commandLine;
      ProgramCommand(folder, action.name, program, commandLine);
      steps.StartProgram(folder + program, commandLine, folder);
    }
    return false;
  case u'O':
    steps.OpenDocument(file, folder);
    return false;
  case u'W':
    return steps.RunAndWait(file);
  default:
    return false;
  }
}

// Reports the outcome, then either undoes the run or carries out the chosen actions, and cleans
// up. Except for ResultAlreadyRunning, each outcome reaches the clean-up at the end, and the next
// step is StepEnd in every case.
int ResultStep(CSetupObject &setup, ISetupSteps &steps)
{
  int result = setup._resultCode;
  // Another installer of the product runs: this run made nothing to report or undo, and
  // the temporary installer folder is the other one's.
  if (result == CSetupObject::ResultAlreadyRunning) return StepEnd;
  if (result == CSetupObject::ResultDirectXError)
  {
    ShowKey(setup, u"SETUP_STR_RESULT_DIRECTX_ERROR", IconWarning);
    // A DirectX failure is only a warning: the code becomes ResultOk, so nothing is rolled back
    // and the result actions still run.
    setup._resultCode = result = CSetupObject::ResultOk;
  }
  const char16_t *failure = nullptr;
  if (result == CSetupObject::ResultInternalError) failure = u"SETUP_STR_RESULT_INTERERR";
  else if (result == CSetupObject::ResultCancelled) failure = u"SETUP_STR_RESULT_CANCELUSER";
  else if (result == CSetupObject::ResultError) failure = u"SETUP_STR_RESULT_ERROR";
  if (result == CSetupObject::ResultRestart)
  {
    if (ShowKey(setup, u"SETUP_STR_RESULT_RESTART", YesNo | IconQuestion) == ResultYes) steps.Restart();
  }
  else if (failure)
  {
    ShowKey(setup, failure, IconWarning);
    // The wizard can be cancelled while a file is being copied.
    setup.StopCopy();
    // Comes after StopCopy, so that the undoing does not compete with a copy still under way.
    setup.Rollback();
  }
  else
  {
    // Must come before the loop, because the dialog stores the _chosenStates that the loop reads.
    if (setup._showResult || !setup._resultActions.empty()) steps.ShowResultDialog();
    bool waited = false;
    // Actions past MaxResultActions are not run, which keeps the index into _chosenStates below
    // that limit.
    size_t actions = std::min<size_t>(setup._resultActions.size(), CSetupObject::MaxResultActions);
    // The call stands left of "|| waited" on purpose: the other way round, the first awaited
    // program would short-circuit the rest and later actions would not run.
    for (size_t i = 0; i < actions; ++i)
      if (setup._chosenStates[i] == 1 && setup._resultActions[i])
        waited = RunResultAction(setup, steps, *setup._resultActions[i]) || waited;
    if (waited && setup._showResult) ShowKey(setup, u"SETUP_STR_RESULT_OK", Ok);
  }
  // Names that would leave the install folder are skipped.
  WString base = AddTrailingSlash(setup._installFolder);
  // Files go before folders, since a folder is removed only when it is empty.
  for (const WString &name : setup._filesToRemove)
    if (StaysInside(name)) steps.RemoveFile(base + name);
  for (const WString &name : setup._foldersToRemove)
    if (StaysInside(name)) steps.RemoveEmptyFolder(base + name);
  WString temp = InstallerTempFolder(GProductName);
  if (!temp.empty()) DeleteFolderTree(WideToAnsi(temp), true);
  return StepEnd;
}

} // namespace

// Runs one step and keeps its successor in _stepCode; the caller repeats this until it returns
// false.
bool CSetupObject::Step()
{
  _stepCode = DispatchStep(_stepCode);
  return _stepCode != StepEnd;
}

int CSetupObject::DispatchStep(int code)
{
  ISetupSteps &steps = *_steps;
  switch (code)
  {
  case StepStart:
    return StartStep(*this, steps);
  case StepWizard:
    ExtractDataBlocks();
    // The copy and install steps have run inside the wizard by the time it returns, so the result
    // step comes next and not StepResetCopy.
    if (!steps.RunWizard()) _resultCode = ResultCancelled;
    return StepResult;
  case StepResetCopy:
  {
    // The byte count is reset under _copyLock, so that code holding the same lock does not see it
    // change.
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    _bytesCopied = 0;
    return StepCopy;
  }
  case StepCopy:
    return CopyStep(*this, steps);
  case StepEndCopy:
    StopCopy();
    return StepDirectX;
  case StepDirectX:
    // Mode 1 installs in any case, mode 0 leaves it to _directXInstall, and other modes skip
    // DirectX.
    if (_directXMode == 1 || (_directXMode == 0 && _directXInstall)) steps.InstallDirectX();
    return StepOpenAL;
  case StepOpenAL:
    if (_openAL) steps.InstallOpenAL();
    return StepFirewall;
  case StepFirewall:
    steps.AddFirewallExceptions();
    return StepStartMenu;
  case StepStartMenu:
    steps.CreateStartMenuShortcuts();
    return StepRegistry;
  case StepRegistry:
    steps.WriteRegistry();
    return StepGameExplorer;
  case StepGameExplorer:
    steps.AddToGameExplorer();
    return StepPrograms;
  case StepPrograms:
    // Returns its own code until the runner has finished, so the caller gets control back between
    // polls.
    if (!steps.RunProgramsStep()) return StepPrograms;
    steps.WaitForRunner();
    return StepLogs;
  case StepLogs:
    WriteUninstallLogs();
    return StepResult;
  case StepResult:
    return ResultStep(*this, steps);
  case StepEnd:
    return StepEnd;
  default:
    return code >= FirstHookStep ? steps.HookStep(code) : StepResult;
  }
}
