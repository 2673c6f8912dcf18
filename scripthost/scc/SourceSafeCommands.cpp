// The handlers of the command group "SourceSafe", the process-wide project they share
// and the gate every changing command passes.

#include "scripthost/scc/SourceSafeLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/dialogs/DialogValues.hpp"
#include "scripthost/dialogs/DialogWindow.hpp"
#include "support/scc/MsSccProject.hpp"
#include "support/files/Pathname.hpp"
#include "support/scc/ROCheck.hpp"
#include "support/platform/Handles.hpp"
#include "support/platform/Platform.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace SccOptions;

namespace
{

// --- The process-wide state --------------------------------------------------------------

/// The provider library; loaded on first use, released when the program ends.
SccProvider TheProvider;
/// The current project: none before the first use, then the open project or the inert
/// object (the canceled state).
SccFunctions *TheCurrent = nullptr;
/// The open project, owned here; null unless it is the current one.
MsSccProject *TheProject = nullptr;
// Whether the options dialog has had its turn. Cancel at a confirmation question clears it to
// bring the dialog up again; a successful Login sets it to keep the dialog away.
bool TheOptionsShown = false;
// The initial mask 0x1F enables the five operation bits and leaves LogBit off; the initial level 1
// asks only for gates of level 1.
SccOptionsValues TheOptions = {InitialMask, InitialLevel};
// The pending comment: set by Comment and used up by the next operation that takes one.
RString TheComment;

/// Answers of the confirmation box.
constexpr int AnswerCancel = 2;
constexpr int AnswerNo = 7;
/// MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL.
constexpr int QuestionFlags = 0x1023;
/// The size of the file-name buffer of the save dialog.
constexpr int SaveNameSize = 1040;
/// The size of the user-name buffer.
constexpr int UserNameSize = 256;

SccFunctions &Inert()
{
  return DefaultSccFunctions();
}

// False before the first use too, when TheCurrent is still null.
bool IsCanceled()
{
  return TheCurrent == &Inert();
}

void DestroyProject()
{
  // TheCurrent is cleared before the delete so that it does not keep pointing at a destroyed
  // project. The inert object stays current, as it never equals TheProject.
  if (TheCurrent == TheProject) TheCurrent = nullptr;
  delete TheProject;
  TheProject = nullptr;
}

// Leaves TheCurrent non-null, so GetSourceControl does not try to open a project again.
void MakeCanceled()
{
  DestroyProject();
  TheCurrent = &Inert();
}

/// The current project, opened on first use; then the options dialog when it was not
/// shown yet. localPath starts the provider's project dialog of the first use.
SccFunctions &GetSourceControl(const char *localPath = nullptr)
{
  if (!TheCurrent)
  {
    TheProvider.Load();
    if (!TheProvider.IsLoaded())
      TheCurrent = &Inert();
    else
    {
      TheProject = new MsSccProject(TheProvider);
      TheCurrent = TheProject;
      char user[UserNameSize];
      Platform::CurrentUserName(user, sizeof(user));
      // A project dialog that fails or is dismissed turns source control off for later commands as
      // well, instead of asking at each of them.
      if (TheProject->BrowseAndOpen(nullptr, localPath, nullptr, user) != SccOk) MakeCanceled();
    }
  }
  if (!TheOptionsShown)
  {
    // The dialog works on a copy: only OK (1) stores it. With -1, when no dialog could be created,
    // both the options and the project stay as they were.
    SccOptionsValues values = TheOptions;
    int code = SccWindow::RunOptionsDialog(values);
    if (code == 1) TheOptions = values;
    else if (code == AnswerCancel) MakeCanceled();
    TheOptionsShown = true;
  }
  // Read again here, because MakeCanceled may have deleted the project and put the inert object in
  // its place. References obtained before such a call must not be kept.
  return *TheCurrent;
}

// Hands out the pending comment and clears it, so that it serves one operation only.
RString TakeSccComment()
{
  RString comment = TheComment;
  TheComment = RString();
  return comment;
}

/// text cut to the longest line.
std::string CutLine(std::string text)
{
  if (text.size() > size_t(MaxLineLength)) text.resize(MaxLineLength);
  return text;
}

/// Writes the log line of an operation straight to the standard output.
void LogCommand(const char *operation, const char *argument)
{
  std::string line = CutLine(std::string("(SourceSafe) ") + operation + " " + argument + "\r\n");
  // The line below bypasses the buffer of stdout. Without this flush, text printed earlier could
  // appear after it.
  fflush(stdout);
  Platform::FileHandle out = Platform::StandardHandle(Platform::StandardOutput);
  if (out) Platform::WriteAtPointer(out, line.data(), int32_t(line.size()));
}

/// The operation name, the mask bits it needs and the confirmation level that asks.
struct Gate
{
  // Serves as the title of the question, the start of its text and the name in the log.
  const char *operation;
  // All of these bits must be set in the mask, not just one of them.
  uint32_t bits;
  // The question appears when the chosen level is at least this number, so level 0 asks for
  // nothing and level 3 for every gate below.
  int level;
};

// Rename, add and remove have no check box of their own: they go with the check-in bit.
const Gate RenameGate = {"Rename", CheckInBit, 1};
const Gate AddGate = {"Add", CheckInBit, 1};
const Gate CheckOutGate = {"CheckOut", CheckOutBit, 2};
const Gate CheckInGate = {"CheckIn", CheckInBit, 1};
const Gate GetLatestGate = {"GetLatestVersion", GetLatestBit, 3};
const Gate GetLatestDirGate = {"GetLatestVersionDir", GetLatestBit, 3};
// Needs 0x4 and 0x10 together (0x14): with a mask of 0x0F the recursive get is refused while the
// plain one still runs.
const Gate GetLatestRecursiveGate = {"GetLatestVersionDirRecursive", GetLatestBit | RecursiveBit, 3};
const Gate UndoCheckOutGate = {"UndoCheckOut", UndoCheckOutBit, 3};
const Gate RemoveGate = {"Remove", CheckInBit, 1};

/// Whether the operation may run: enabled in the options and, where its level asks,
/// confirmed by the user. Cancel at the question shows the options again.
bool ConfirmSccCommand(GameState *state, const GameValue &argument, const Gate &gate)
{
  // Opens the project and shows the options first if needed, so the tests below see the user's
  // choices.
  GetSourceControl();
  if (IsCanceled()) return false;
  RString shown = argument.GetText();
  for (;;)
  {
    if ((TheOptions.mask & gate.bits) != gate.bits) return false;
    // At level 1 a check-in (1 > 1 is false) goes on to the question, while a check-out (2 > 1)
    // leaves the loop and runs unasked.
    if (gate.level > TheOptions.level) break;
    std::string question = CutLine(std::string(gate.operation) + " " + shown.Data());
    int answer = DialogWindow::ShowMessageBox(DialogValues::CurrentOwner(state), question.c_str(), gate.operation,
                                              QuestionFlags);
    // No refuses this one operation and leaves options and project alone.
    if (answer == AnswerNo) return false;
    if (answer != AnswerCancel) break;
    // Clearing the flag makes the next call show the dialog again. The loop then repeats both
    // tests, since the mask and the level may have changed; Cancel in that dialog ends in the
    // inert state and refuses the operation.
    TheOptionsShown = false;
    GetSourceControl();
    if (IsCanceled()) return false;
  }
  // Logged before the operation runs, so the line says that it was started, not that it succeeded.
  if (TheOptions.mask & LogBit) LogCommand(gate.operation, shown);
  return true;
}

/// The names of an array's elements (a non-string element gives the empty text).
class FileList
{
  std::vector<RString> _texts;
  // Points into the strings of _texts, so the names are good only while this object lives.
  std::vector<const char *> _names;

public:
  explicit FileList(const GameValue &value)
  {
    const GameArrayType &items = value.GetArray();
    for (int i = 0; i < items.Size(); i++) _texts.push_back(items[i].GetString());
    // A second loop, because _texts must have its final size first: growing the vector moves its
    // strings.
    for (const RString &text : _texts) _names.push_back(text.Data());
  }
  const char **Names() { return _names.data(); }
  int Count() const { return int(_names.size()); }
};

using FileCall = int (*)(SccFunctions &scc, const char *file);
using ListCall = int (*)(SccFunctions &scc, const char **files, int count);

/// A gated operation on one file: true when refused or when the operation returns 0.
GameValue GatedFile(GameState *state, const GameValue &arg, const Gate &gate, FileCall call)
{
  // The script gets true for a refused operation, so it cannot tell a skipped one from one that
  // was done.
  if (!ConfirmSccCommand(state, arg, gate)) return GameValue(true);
  RString file = arg.GetString();
  return GameValue(call(GetSourceControl(), file) == SccOk);
}

// The same rule as GatedFile for an array. The list is a local that outlives the call, which keeps
// the name pointers valid; an empty array is passed on with count 0.
GameValue GatedList(GameState *state, const GameValue &arg, const Gate &gate, ListCall call)
{
  if (!ConfirmSccCommand(state, arg, gate)) return GameValue(true);
  FileList list(arg);
  return GameValue(call(GetSourceControl(), list.Names(), list.Count()) == SccOk);
}

/// The read-only check as the commands use it: offers a check-out only when check-outs
/// are enabled.
int CheckReadOnly(GameState *state, const char *path, int flags)
{
  WinROCheck check;
  // With check-outs disabled the pointer is null and no project is opened by this line.
  check._scc = (TheOptions.mask & CheckOutBit) ? &GetSourceControl() : nullptr;
  // The owner window is kept as a number, widened to pointer size before it becomes a pointer.
  check._parent = reinterpret_cast<void *>(uintptr_t(DialogValues::CurrentOwner(state)));
  return check.CheckReadOnly(path, flags);
}

/// The local folder of a project; "" when it has none.
GameValue LocalFolder(const SccFunctions &scc)
{
  const char *folder = scc.GetLocalPath();
  return GameValue(folder ? folder : "");
}

} // namespace

namespace SourceSafeHandlers
{

// The question and the log show the old name only. No comment is taken, so a pending one waits for
// a later operation.
GameValue Rename(GameState *state, const GameValue &oldName, const GameValue &newName)
{
  if (!ConfirmSccCommand(state, oldName, RenameGate)) return GameValue(true);
  return GameValue(GetSourceControl().Rename(oldName.GetString(), newName.GetString()));
}

GameValue AddFile(GameState *state, const GameValue &arg)
{
  // The lambda captures nothing, which lets it convert to the plain function pointer FileCall.
  return GatedFile(state, arg, AddGate, [](SccFunctions &scc, const char *file) {
    // The comment is taken inside the callback, after the gate: a refused add leaves it pending.
    return scc.Add(file, TakeSccComment());
  });
}

GameValue AddList(GameState *state, const GameValue &arg)
{
  return GatedList(state, arg, AddGate, [](SccFunctions &scc, const char **files, int count) {
    // One comment serves the whole list.
    return scc.AddFiles(files, count, TakeSccComment());
  });
}

GameValue CheckOutFile(GameState *state, const GameValue &arg)
{
  // This gate has level 2, so the initial level 1 does not ask here.
  return GatedFile(state, arg, CheckOutGate, [](SccFunctions &scc, const char *file) {
    return scc.CheckOut(file, TakeSccComment());
  });
}

GameValue CheckOutList(GameState *state, const GameValue &arg)
{
  return GatedList(state, arg, CheckOutGate, [](SccFunctions &scc, const char **files, int count) {
    return scc.CheckOutFiles(files, count, TakeSccComment());
  });
}

GameValue CheckInFile(GameState *state, const GameValue &arg)
{
  return GatedFile(state, arg, CheckInGate, [](SccFunctions &scc, const char *file) {
    return scc.CheckIn(file, TakeSccComment());
  });
}

GameValue CheckInList(GameState *state, const GameValue &arg)
{
  return GatedList(state, arg, CheckInGate, [](SccFunctions &scc, const char **files, int count) {
    return scc.CheckInFiles(files, count, TakeSccComment());
  });
}

GameValue GetLatestFile(GameState *state, const GameValue &arg)
{
  // Takes no comment: one set before a get is still there for the next check-in.
  return GatedFile(state, arg, GetLatestGate,
                   [](SccFunctions &scc, const char *file) { return scc.GetLatestVersion(file); });
}

GameValue GetLatestList(GameState *state, const GameValue &arg)
{
  return GatedList(state, arg, GetLatestGate, [](SccFunctions &scc, const char **files, int count) {
    return scc.GetLatestVersionFiles(files, count);
  });
}

GameValue GetLatestDir(GameState *state, const GameValue &arg)
{
  // The folder travels through the file parameter of GatedFile; false leaves the subfolders out.
  return GatedFile(state, arg, GetLatestDirGate,
                   [](SccFunctions &scc, const char *folder) { return scc.GetLatestVersionDir(folder, false); });
}

GameValue GetLatestDirRecursive(GameState *state, const GameValue &arg)
{
  return GatedFile(state, arg, GetLatestRecursiveGate,
                   [](SccFunctions &scc, const char *folder) { return scc.GetLatestVersionDir(folder, true); });
}

GameValue UndoCheckOutFile(GameState *state, const GameValue &arg)
{
  return GatedFile(state, arg, UndoCheckOutGate,
                   [](SccFunctions &scc, const char *file) { return scc.UndoCheckOut(file); });
}

GameValue UndoCheckOutList(GameState *state, const GameValue &arg)
{
  return GatedList(state, arg, UndoCheckOutGate, [](SccFunctions &scc, const char **files, int count) {
    return scc.UndoCheckOutFiles(files, count);
  });
}

GameValue RemoveFile(GameState *state, const GameValue &arg)
{
  return GatedFile(state, arg, RemoveGate, [](SccFunctions &scc, const char *file) {
    return scc.Remove(file, TakeSccComment());
  });
}

GameValue RemoveList(GameState *state, const GameValue &arg)
{
  return GatedList(state, arg, RemoveGate, [](SccFunctions &scc, const char **files, int count) {
    return scc.RemoveFiles(files, count, TakeSccComment());
  });
}

// Not gated: it runs whatever the mask says, without a question or a log line. On first use it
// still opens the project.
GameValue HistoryFile(GameState *, const GameValue &arg)
{
  RString file = arg.GetString();
  return GameValue(GetSourceControl().History(file) != SccOk);
}

GameValue HistoryList(GameState *, const GameValue &arg)
{
  FileList list(arg);
  return GameValue(GetSourceControl().HistoryFiles(list.Names(), list.Count()) != SccOk);
}

// Only stores the text and opens nothing. A second call replaces a comment that has not been used
// yet.
GameValue Comment(GameState *, const GameValue &arg)
{
  TheComment = arg.GetString();
  return GameValue(true);
}

// Like the other status queries it skips the gate, but as a first command it brings up the project
// and options dialogs.
GameValue IsControlled(GameState *, const GameValue &arg)
{
  return GameValue(GetSourceControl().IsControlled(arg.GetString()));
}

GameValue IsControlledNotDeleted(GameState *, const GameValue &arg)
{
  return GameValue(GetSourceControl().IsControlledNotDeleted(arg.GetString()));
}

GameValue IsCheckedOut(GameState *, const GameValue &arg)
{
  return GameValue(GetSourceControl().IsCheckedOut(arg.GetString()));
}

GameValue IsDeleted(GameState *, const GameValue &arg)
{
  return GameValue(GetSourceControl().IsDeleted(arg.GetString()));
}

GameValue TestRO(GameState *state, const GameValue &arg)
{
  // ROCheckNoSaveAs rules out the "save as" answer, which a plain test could not act on.
  return GameValue(CheckReadOnly(state, arg.GetString(), ROCheckNoSaveAs) == ROCheckPassed);
}

GameValue TestROSave(GameState *state, const GameValue &arg)
{
  Pathname path(arg.GetString());
  int result = CheckReadOnly(state, path, 0);
  // A newly chosen file may be read-only too, so it goes through the same check. When the save
  // dialog is dismissed, path stays as it was and the check asks about it again.
  while (result == ROCheckSaveAsChosen)
  {
    char name[SaveNameSize];
    // The dialog starts from the current path and overwrites the same buffer with the choice.
    snprintf(name, sizeof(name), "%s", path.GetFullPath());
    if (SccWindow::AskSaveFileName(DialogValues::CurrentOwner(state), path.GetExtension(), name, sizeof(name)))
      path.SetPathName(name);
    result = CheckReadOnly(state, path, 0);
  }
  return GameValue(result == ROCheckPassed ? path.GetFullPath() : "");
}

GameValue Browse(GameState *, const GameValue &arg)
{
  // Must be read before GetSourceControl, which sets TheCurrent.
  bool existed = TheCurrent != nullptr;
  RString path = arg.GetString();
  SccFunctions &scc = GetSourceControl(path);
  if (IsCanceled()) return GameValue("");
  // On first use, opening the project already showed the provider's dialog, so its folder is the
  // answer and no second dialog follows.
  if (!existed) return LocalFolder(scc);
  // Later calls browse with a copy, so the user's choice does not change the project that the
  // other commands work on.
  SccFunctions *copy = scc.Clone();
  if (!copy) return GameValue("");
  // The folder is read before the copy is deleted, as it comes from the copy.
  GameValue folder = copy->BrowseAndOpen(nullptr, path, nullptr, nullptr) == SccOk ? LocalFolder(*copy) : GameValue("");
  copy->Delete();
  return folder;
}

GameValue Login(GameState *state, const GameValue &arg)
{
  // Login is possible only before the first use; it does not replace a project or undo the
  // canceled state.
  if (TheCurrent || TheOptionsShown) return GameValue(false);
  const GameArrayType &items = arg.GetArray();
  // An empty array asks for the ordinary first use with its dialogs and returns true whatever the
  // user answers there; IsCanceledCommand tells the outcome.
  if (items.Size() == 0)
  {
    GetSourceControl();
    return GameValue(true);
  }
  bool wellFormed = items.Size() >= 3;
  // Checks the three required elements and, if present, the user name; a fifth element or later is
  // not looked at. An array of two fails on the size already.
  for (int i = 0; wellFormed && i < items.Size() && i < 4; i++) wellFormed = items[i].GetType() == GameString;
  if (!wellFormed)
  {
    state->SetEvalError(EvalType, "Array", "[database, project, working_folder (,username)]");
    return GameValue(false);
  }
  RString database = items[0].GetString(), project = items[1].GetString(), folder = items[2].GetString();
  char user[UserNameSize];
  if (items.Size() > 3) snprintf(user, sizeof(user), "%s", items[3].GetString().Data());
  else Platform::CurrentUserName(user, sizeof(user));

  TheProvider.Load();
  if (!TheProvider.IsLoaded())
  {
    TheCurrent = &Inert();
    return GameValue(false);
  }
  TheProject = new MsSccProject(TheProvider);
  TheCurrent = TheProject;
  // The gates start at level 1, so after a login no operation asks for confirmation.
  TheOptions.level = 0;
  std::string name;
  // A name such as Data is passed on in double quotes, while an empty one stays empty.
  if (!project.IsEmpty()) name.append("\"").append(project.Data()).append("\"");
  if (TheProject->OpenProject(name.c_str(), folder, database, user) != SccOk)
  {
    // Unlike MakeCanceled this leaves TheCurrent null, so the script may try Login again.
    DestroyProject();
    return GameValue(false);
  }
  // Keeps the options dialog from appearing at the next command.
  TheOptionsShown = true;
  return GameValue(true);
}

// Opens the project on first use, unlike the two queries below, which only look at the pointer.
GameValue GetProjectFolder(GameState *)
{
  return LocalFolder(GetSourceControl());
}

// True for the inert object as well; IsCanceledCommand tells the two apart.
GameValue IsActive(GameState *)
{
  return GameValue(TheCurrent != nullptr);
}

GameValue IsCanceledCommand(GameState *)
{
  return GameValue(IsCanceled());
}

} // namespace SourceSafeHandlers

// Deletes the project while TheProvider, a static object, still exists. The inert object takes
// over, so a later command does not open a project again. Without an open project nothing changes.
void CloseSourceControl()
{
  if (TheProject) MakeCanceled();
}
