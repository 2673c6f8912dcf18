#pragma once
// The read-only file check.
//
// Before a tool overwrites a file it asks CheckReadOnly. A file that is missing or
// writable passes at once (0). A read-only one brings up the modal "Read only warning"
// dialog, from which the user can check the file out of source control, choose to save
// under another name (or, in get-latest mode, to get the latest version), look at the
// file in the Windows file browser, or give up with "Ok". The result tells the caller
// what happened and whether the file's write time changed meanwhile.
//
// The dialog's decisions (which buttons are enabled, what a button does) live in
// ROCheckDialogModel, apart from the window, and the check's result in RunReadOnlyCheck;
// the window itself is one ROCheckDialogHost per platform. POSIX has no window: there the
// check reports the file through the message functions and answers as "Ok" does (the
// file stays read-only, so 1).

class SccFunctions;

/// Bits of the flags argument.
enum ROCheckFlags
{
  ROCheckNoSaveAs = 0x1,     ///< "Save As..." is disabled
  ROCheckNoExplore = 0x2,    ///< "Explore file..." is disabled
  ROCheckGetLatest = 0x4,    ///< "Save As..." reads "Get Latest", enabled only when check-out is possible
  ROCheckCompareTime = 0x8,  ///< compare the file's write time before and after the dialog
};

/// Results of CheckReadOnly.
enum ROCheckResult
{
  ROCheckPassed = 0,          ///< missing or writable (now), write time unchanged
  ROCheckStillReadOnly = 1,   ///< left with "Ok" and still read-only, or no dialog could be shown
  ROCheckSaveAsChosen = 2,
  ROCheckGetLatestChosen = 3,
  ROCheckPassedChanged = 4,   ///< as 0, but the write time changed (ROCheckCompareTime)
  ROCheckGetLatestChanged = 5,
};

/// The dialog's texts and item ids.
namespace ROCheckText
{
constexpr const char *Title = "Read only warning";
constexpr const char *Label = "This file:";
constexpr const char *Warning = "Is marked as READ-ONLY and cannot be overwritten!";
constexpr const char *Explore = "Explore file...";
constexpr const char *CheckOut = "Check Out";
constexpr const char *SaveAs = "Save As...";
constexpr const char *GetLatest = "Get Latest";
constexpr const char *Ok = "Ok";
constexpr const char *CreationFailed = "Application error: ROCheck dialog creation failed";
constexpr const char *OperationFailed = "Source Safe: operation failed (err: %d)";
constexpr const char *ProcessFailed = "Failed create process";
} // namespace ROCheckText

enum ROCheckItem
{
  ROCheckIdSaveAs = 1, ///< the dialog's OK
  ROCheckIdOk = 2,     ///< the dialog's Cancel
  ROCheckIdExplore = 1001,
  ROCheckIdPath = 1002,
  ROCheckIdIcon = 1003,
  ROCheckIdCheckOut = 1004,
};

class IROCheck
{
public:
  virtual ~IROCheck() {}
  virtual int CheckReadOnly(const char *path, int flags) = 0;
};

class WinROCheck : public IROCheck
{
public:
  SccFunctions *_scc = nullptr; ///< offers check-out when set
  void *_parent = nullptr;      ///< none: the active window (or its parent)
  void *_icon = nullptr;        ///< none: the system's warning icon
  void *_instance = nullptr;    ///< none: the program's module

  /// Makes _scc the thread's source control for the check, runs CheckFileReadOnly and
  /// clears it again.
  int CheckReadOnly(const char *path, int flags) override;
};

/// The thread's source-control object for read-only checks (none outside a check).
SccFunctions *ROCheckSourceControl();

/// The check on plain values, with the thread's source-control object.
int CheckFileReadOnly(const char *path, int flags, void *icon, void *instance, void *parent);

/// What a press of one of the dialog's buttons asks of the window.
enum class ROCheckStep
{
  Stay,            ///< nothing (a disabled button)
  EndSaveAs,       ///< close the dialog with OK
  EndOk,           ///< close the dialog with Cancel
  ShowFile,        ///< show the file in the file browser, stay open
  CheckOutFailed,  ///< disable "Check Out", report the error, stay open
};

class ROCheckDialogModel
{
public:
  /// The buttons as the dialog starts: check-out is possible when there is a source-control
  /// object, its project is open and the file is controlled and not deleted.
  ROCheckDialogModel(const char *path, int flags, SccFunctions *scc);

  bool saveAsEnabled;
  bool exploreEnabled;
  bool checkOutEnabled;
  const char *saveAsText; ///< "Save As..." or "Get Latest"

  /// A press of the button with this id; path is the text of the path box. For "Check
  /// Out" the file is got and checked out (no comment); error then holds the failing
  /// result.
  ROCheckStep Press(int id, const char *path);
  int error = 0;

private:
  SccFunctions *_scc;
};

/// The face of the dialog on one platform.
class ROCheckDialogHost
{
public:
  enum Outcome
  {
    Failed = -1, ///< the dialog could not be shown
    SaveAs = 1,  ///< closed with OK ("Save As..." or "Get Latest")
    Ok = 2,      ///< closed with Cancel ("Ok", or after a check-out)
  };
  virtual ~ROCheckDialogHost() {}
  virtual Outcome Run(const char *path, int flags, SccFunctions *scc) = 0;
  /// Tells the user that the dialog could not be created.
  virtual void ReportFailure() = 0;
};

/// The check: 0 for a missing or writable file, else the dialog through host and the
/// result from its outcome and the file's state and write time afterwards.
int RunReadOnlyCheck(const char *path, int flags, SccFunctions *scc, ROCheckDialogHost &host);

/// The program and command line that show path selected in the file browser: the
/// explorer of the Windows folder, by its full path (never one found by search), with the
/// path in double quotes. False when a text would not fit.
bool ExplorerCommand(const char *windowsFolder, const char *path, char *program, int programSize, char *command,
                     int commandSize);
