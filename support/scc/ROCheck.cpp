/*
 * Decides whether a file can be overwritten and, for a read-only one, turns the user's choice in a
 * dialog into a result code. WinROCheck parks its source-control object in a thread-local pointer,
 * which the platform's CheckFileReadOnly picks up on the same thread and passes to
 * RunReadOnlyCheck. That function reads the file's state before and after the host runs, while a
 * host with a window lets ROCheckDialogModel judge the button presses.
 */
#include "support/scc/ROCheck.hpp"

#include "support/base/NumberText.hpp"
#include "support/scc/SccFunctions.hpp"
#include "support/platform/Files.hpp"

#include <cstring>

namespace
{

/// The file as the check sees it: missing, writable or read-only, and its write time (0
/// when it is missing).
struct FileState
{
  bool exists = false;
  bool readOnly = false;
  uint64_t writeTime = 0;

  explicit FileState(const char *path)
  {
    uint32_t attributes = path ? Platform::FileAttributes(path) : Platform::InvalidAttributes;
    // A null path counts as missing, so the check passes it without a dialog.
    if (attributes == Platform::InvalidAttributes) return;
    exists = true;
    readOnly = (attributes & Platform::AttributeReadOnly) != 0;
    if (!Platform::PathWriteTime(path, writeTime)) writeTime = 0;
  }
};

thread_local SccFunctions *TheThreadSourceControl = nullptr;

/// Sets the thread's source control for the life of one check.
class ThreadSourceControl
{
public:
  explicit ThreadSourceControl(SccFunctions *scc) { TheThreadSourceControl = scc; }
  ~ThreadSourceControl() { TheThreadSourceControl = nullptr; }
};
} // namespace

SccFunctions *ROCheckSourceControl()
{
  return TheThreadSourceControl;
}

int WinROCheck::CheckReadOnly(const char *path, int flags)
{
  ThreadSourceControl setting(_scc);
  return CheckFileReadOnly(path, flags, _icon, _instance, _parent);
}

ROCheckDialogModel::ROCheckDialogModel(const char *path, int flags, SccFunctions *scc) : _scc(scc)
{
  bool canCheckOut = scc && scc->IsOpened() && scc->IsControlledNotDeleted(path);
  saveAsEnabled = !(flags & ROCheckNoSaveAs);
  exploreEnabled = !(flags & ROCheckNoExplore);
  checkOutEnabled = canCheckOut;
  saveAsText = ROCheckText::SaveAs;
  if (flags & ROCheckGetLatest)
  {
    saveAsText = ROCheckText::GetLatest;
    // Get-latest mode overrides ROCheckNoSaveAs: flags 0x5 first disable the button, then this
    // line enables it again if check-out is possible.
    saveAsEnabled = canCheckOut;
  }
}

ROCheckStep ROCheckDialogModel::Press(int id, const char *path)
{
  switch (id)
  {
  case ROCheckIdExplore: return exploreEnabled ? ROCheckStep::ShowFile : ROCheckStep::Stay;
  case ROCheckIdSaveAs: return saveAsEnabled ? ROCheckStep::EndSaveAs : ROCheckStep::Stay;
  case ROCheckIdOk: return ROCheckStep::EndOk;
  case ROCheckIdCheckOut:
    if (!checkOutEnabled || !_scc) return ROCheckStep::Stay;
    error = _scc->GetLatestVersion(path);
    // Check-out is tried only after a successful get; either failure leaves its code in error.
    if (error == 0) error = _scc->CheckOut(path, nullptr);
    if (error == 0) return ROCheckStep::EndOk;
    checkOutEnabled = false;
    return ROCheckStep::CheckOutFailed;
  default: return ROCheckStep::Stay;
  }
}

int RunReadOnlyCheck(const char *path, int flags, SccFunctions *scc, ROCheckDialogHost &host)
{
  FileState start(path);
  if (!start.exists || !start.readOnly) return ROCheckPassed;

  ROCheckDialogHost::Outcome outcome = host.Run(path, flags, scc);
  FileState state(path);
  // A file deleted during the dialog has write time 0, so with ROCheckCompareTime it counts as
  // changed unless its first time was 0 too.
  bool changed = (flags & ROCheckCompareTime) && state.writeTime != start.writeTime;

  if (outcome == ROCheckDialogHost::Failed)
  {
    host.ReportFailure();
    return ROCheckStillReadOnly;
  }
  if (outcome == ROCheckDialogHost::SaveAs)
  {
    if (!(flags & ROCheckGetLatest)) return ROCheckSaveAsChosen;
    return changed ? ROCheckGetLatestChanged : ROCheckGetLatestChosen;
  }
  // Ok covers both giving up and a finished check-out, so the file's fresh state decides, not the
  // button.
  if (!state.exists || !state.readOnly) return changed ? ROCheckPassedChanged : ROCheckPassed;
  return ROCheckStillReadOnly;
}

bool ExplorerCommand(const char *windowsFolder, const char *path, char *program, int programSize, char *command,
                     int commandSize)
{
  if (!windowsFolder || !*windowsFolder || !path || programSize <= 0 || commandSize <= 0) return false;
  size_t len = strlen(windowsFolder);
  // "C:\Windows" needs a backslash added, while a root such as "C:\" already ends in one.
  const char *separator = windowsFolder[len - 1] == '\\' ? "" : "\\";
  int n = NumText::Format(program, size_t(programSize), "%s%sexplorer.exe", windowsFolder, separator);
  if (n < 0 || n >= programSize) return false;
  n = NumText::Format(command, size_t(commandSize), "\"%s\" /select,\"%s\"", program, path);
  return n >= 0 && n < commandSize;
}
