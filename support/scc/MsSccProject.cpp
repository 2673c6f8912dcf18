/*
 * Drives one source-control project through a provider's table of entry points, any of which may
 * be missing. Constructing the object initialises the provider and obtains the context that the
 * later calls pass back; opening then copies the project texts into fixed fields and hands those
 * to the provider. File operations go through Call, mostly by way of the two OnFiles overloads,
 * and single-file forms pass a list of one. Status questions are answered from the bits the
 * provider reports. The destructor closes the project before it gives up the context.
 */
#include "support/scc/MsSccProject.hpp"

#include "support/platform/Files.hpp"
#include "support/platform/Platform.hpp"

#include <cstring>

namespace
{

/// Calls an entry point; a provider without it gives SccErrNotSupported.
template <class F, class... Args>
int Call(F entry, Args... args)
{
  return entry ? int(entry(args...)) : SccErrNotSupported;
}

/// Copies at most limit characters; a null text stores "".
void CopyCut(char *field, const char *text, int limit)
{
  // The field needs limit + 1 bytes. A 40-character name with limit 31 gives n = 31, so the
  // terminator lands in byte 31, the last of a 32-byte field.
  size_t n = text ? strnlen(text, size_t(limit)) : 0;
  if (n) memcpy(field, text, n);
  field[n] = 0;
}

const char *OrEmpty(const char *comment)
{
  return comment ? comment : "";
}

} // namespace

void *MsSccProjectBase::Window() const
{
  // The function is asked again at each call, so the parent window may change during the project's
  // life.
  if (_windowFunction)
    if (void *window = _windowFunction()) return window;
  return _window;
}

void MsSccProjectBase::StoreTexts(const char *projName, const char *localPath, const char *auxPath,
                                  const char *user)
{
  // Only a null user is replaced by the system's name; an empty one is stored as it is.
  if (user) CopyCut(_user, user, SccUserNameLength);
  else Platform::CurrentUserName(_user, sizeof(_user));
  CopyCut(_projName, projName, SccProjectPathLength);
  CopyCut(_localPath, localPath, SccProjectPathLength);
  CopyCut(_auxPath, auxPath, SccProjectPathLength);
}

void MsSccProjectBase::CloseIfOpen()
{
  // The flag stays set when the provider refuses or has no CloseProject, since Call then gives
  // SccErrNotSupported.
  if (_opened && Call(Entries().CloseProject, _context) == SccOk) _opened = false;
}

int MsSccProjectBase::OpenStored(void *window)
{
  // The provider gets an empty comment, no text output callback and no option flags.
  int result = Call(Entries().OpenProject, _context, window, _user, _projName, static_cast<const char *>(_localPath),
                    _auxPath, "", SccTextOutProc(nullptr), int32_t(0));
  if (result == SccOk) _opened = true;
  return result;
}

int MsSccProjectBase::BaseOpen(const char *projName, const char *localPath, const char *auxPath, const char *user)
{
  // The old project is closed first, while the fields still hold its texts.
  CloseIfOpen();
  StoreTexts(projName, localPath, auxPath, user);
  return OpenStored(nullptr);
}

int MsSccProjectBase::BaseBrowseAndOpen(const char *projName, const char *localPath, const char *auxPath,
                                        const char *user, bool allowChangePath)
{
  CloseIfOpen();
  StoreTexts(projName, localPath, auxPath, user);
  void *window = Window();
  int32_t isNew = 0;
  // The provider edits the four fields in place, so what the user picks in the dialog is what
  // OpenStored sends afterwards.
  int result = Call(Entries().GetProjPath, _context, window, _user, _projName, _localPath, _auxPath,
                    int32_t(allowChangePath ? 1 : 0), &isNew);
  // Any other result ends here with nothing new opened; the fields are not put back to their
  // earlier texts.
  if (result != SccOk) return result;
  // The provider wrote into the fields: make sure each still ends within its size.
  _user[SccUserNameLength] = 0;
  _projName[SccProjectPathLength] = 0;
  _localPath[SccProjectPathLength] = 0;
  _auxPath[SccProjectPathLength] = 0;
  // Whether the project opened is told by IsOpened, not by the result.
  OpenStored(window);
  return SccOk;
}

int MsSccProjectBase::OnFiles(SccEntryPoints::FilesProc entry, const char **files, int count, int flags)
{
  // The type of the entry point selects between the two overloads; this one serves operations
  // without a comment and is the one that can carry option flags.
  return Call(entry, _context, Window(), int32_t(count), files, int32_t(flags), static_cast<void *>(nullptr));
}

int MsSccProjectBase::OnFiles(SccEntryPoints::FilesCommentProc entry, const char **files, int count,
                              const char *comment)
{
  return Call(entry, _context, Window(), int32_t(count), files, OrEmpty(comment), int32_t(0),
              static_cast<void *>(nullptr));
}

MsSccProject::MsSccProject(SccProvider &provider, SccInitOptions *options, void *window)
  : MsSccProjectBase(provider, window)
{
  // Stands in when the caller wants no record, so the provider always has somewhere to write its
  // answers.
  SccInitOptions scratch;
  SccInitOptions &o = options ? *options : scratch;
  char programName[260];
  const char *caller = o.callerName;
  if (!caller)
  {
    uint32_t len = Platform::ModuleFileName(nullptr, programName, sizeof(programName));
    // The terminator is kept inside the buffer: a length of 12 puts it at index 12, while a length
    // of 260, a name that filled the buffer, puts it at 259.
    programName[len < sizeof(programName) ? len : sizeof(programName) - 1] = 0;
    caller = programName;
  }
  // Without an Initialize entry the context stays null, and the destructor then calls nothing.
  o.result = Entries().Initialize ? int(Entries().Initialize(&_context, window, caller, o.providerName,
                                                             &o.capabilities, o.auxPathLabel,
                                                             &o.checkoutCommentLength, &o.commentLength))
                                  : SccErrInitializeFailed;
  // The provider filled these two texts, so their last byte is set to end them within their size.
  o.providerName[SccProviderNameLength] = 0;
  o.auxPathLabel[SccAuxLabelLength] = 0;
  _user[0] = _projName[0] = _localPath[0] = _auxPath[0] = 0;
}

MsSccProject::~MsSccProject()
{
  if (!_context) return;
  // Closing needs the context, so it must come before Uninitialize. The result is ignored, as the
  // object goes away regardless.
  if (_opened) Call(Entries().CloseProject, _context);
  Call(Entries().Uninitialize, _context);
}

int MsSccProject::OpenProject(const char *projName, const char *localPath, const char *auxPath, const char *user)
{
  return BaseOpen(projName, localPath, auxPath, user);
}

int MsSccProject::CloseProject()
{
  // Answered here without a provider call. After a refused close the flag stays set, so the caller
  // can try again.
  if (!_opened) return SccErrNotOpen;
  int result = Call(Entries().CloseProject, _context);
  if (result == SccOk) _opened = false;
  return result;
}

bool MsSccProject::TryBrowseAndOpen(const char *projName, const char *localPath, const char *auxPath,
                                    const char *user)
{
  return BrowseAndOpen(projName, localPath, auxPath, user) != SccOk;
}

int MsSccProject::BrowseProject()
{
  // The dialog starts with empty project texts and the system's user name, because StoreTexts
  // receives only nulls.
  return BrowseAndOpen(nullptr, nullptr, nullptr, nullptr);
}

int MsSccProject::BrowseAndOpen(const char *projName, const char *localPath, const char *auxPath, const char *user)
{
  return BaseBrowseAndOpen(projName, localPath, auxPath, user, true);
}

int MsSccProject::GetLatestVersionFiles(const char **files, int count)
{
  return OnFiles(Entries().Get, files, count);
}

int MsSccProject::GetLatestVersion(const char *file)
{
  return GetLatestVersionFiles(&file, 1);
}

int MsSccProject::GetLatestVersionDir(const char *folder, bool recursive)
{
  // 1: the whole folder; 2 added: its subfolders too.
  return OnFiles(Entries().Get, &folder, 1, recursive ? 3 : 1);
}

int MsSccProject::CheckOutFiles(const char **files, int count, const char *comment)
{
  return OnFiles(Entries().Checkout, files, count, comment);
}

int MsSccProject::CheckOut(const char *file, const char *comment)
{
  return CheckOutFiles(&file, 1, comment);
}

int MsSccProject::CheckInFiles(const char **files, int count, const char *comment)
{
  return OnFiles(Entries().Checkin, files, count, comment);
}

int MsSccProject::CheckIn(const char *file, const char *comment)
{
  return CheckInFiles(&file, 1, comment);
}

int MsSccProject::UndoCheckOutFiles(const char **files, int count)
{
  return OnFiles(Entries().Uncheckout, files, count);
}

int MsSccProject::UndoCheckOut(const char *file)
{
  return UndoCheckOutFiles(&file, 1);
}

int MsSccProject::AddFiles(const char **files, int count, const char *comment)
{
  // Add takes an array of option flags, one per file, which neither OnFiles overload can pass;
  // null stands for no flags.
  return Call(Entries().Add, _context, Window(), int32_t(count), files, OrEmpty(comment),
              static_cast<int32_t *>(nullptr), static_cast<void *>(nullptr));
}

int MsSccProject::Add(const char *file, const char *comment)
{
  // One file: with its own (empty) option flags.
  int32_t fileFlags[1] = {0};
  return Call(Entries().Add, _context, Window(), int32_t(1), &file, OrEmpty(comment), fileFlags,
              static_cast<void *>(nullptr));
}

int MsSccProject::RemoveFiles(const char **files, int count, const char *comment)
{
  return OnFiles(Entries().Remove, files, count, comment);
}

int MsSccProject::Remove(const char *file, const char *comment)
{
  return RemoveFiles(&file, 1, comment);
}

int MsSccProject::Diff(const char *file)
{
  return Call(Entries().Diff, _context, Window(), file, int32_t(0), static_cast<void *>(nullptr));
}

int MsSccProject::HistoryFiles(const char **files, int count)
{
  return OnFiles(Entries().History, files, count);
}

int MsSccProject::History(const char *file)
{
  return HistoryFiles(&file, 1);
}

int MsSccProject::Properties(const char *file)
{
  return Call(Entries().Properties, _context, Window(), file);
}

int MsSccProject::QueryInfo(const char **files, int count, int *status)
{
  static_assert(sizeof(int) == sizeof(int32_t), "status words are 32-bit");
  // The caller's array must have room for count status words, one for each file.
  return Call(Entries().QueryInfo, _context, int32_t(count), files, reinterpret_cast<int32_t *>(status));
}

int MsSccProject::GetStatus(const char *file)
{
  // The provider may leave the status alone: it then stays unknown, whatever it returns.
  int32_t status = SccStatusUnknown;
  Call(Entries().QueryInfo, _context, int32_t(1), &file, &status);
  return status;
}

bool MsSccProject::IsControlled(const char *file)
{
  int status = GetStatus(file);
  // The unknown value is ruled out before the bit test, so bits that happen to be set in it are
  // not taken for a real status.
  return status != SccStatusUnknown && (status & SccStatusControlled);
}

bool MsSccProject::IsCheckedOut(const char *file)
{
  int status = GetStatus(file);
  return status != SccStatusUnknown && (status & SccStatusOutByUser);
}

bool MsSccProject::IsDeleted(const char *file)
{
  int status = GetStatus(file);
  return status != SccStatusUnknown && (status & SccStatusDeleted);
}

bool MsSccProject::IsControlledNotDeleted(const char *file)
{
  int status = GetStatus(file);
  // A file that is both controlled and deleted gives false here, though IsControlled gives true
  // for it.
  return status != SccStatusUnknown && (status & SccStatusControlled) && !(status & SccStatusDeleted);
}

SccFunctions *MsSccProject::Clone() const
{
  // The clone initialises the provider again and gets its own context, so either object can be
  // destroyed first. The initialisation result is not kept.
  MsSccProject *clone = new MsSccProject(*_provider, nullptr, Window());
  clone->_windowFunction = _windowFunction;
  if (_opened && clone->OpenProject(_projName, _localPath, _auxPath, _user) != SccOk)
  {
    // Deleting the clone also releases the context it obtained.
    delete clone;
    return nullptr;
  }
  return clone;
}

bool MsSccProject::IsDirControlled(const char *folder)
{
  // A provider that cannot answer for folders counts every folder as controlled; one that answers
  // but leaves the status alone gives false.
  if (!Entries().DirQueryInfo) return true;
  int32_t status = SccStatusUnknown;
  Entries().DirQueryInfo(_context, 1, &folder, &status);
  return status != SccStatusUnknown && (status & SccStatusControlled);
}

bool MsSccProject::Rename(const char *oldName, const char *newName)
{
  // A provider without Rename gives false, the same as a failed rename.
  return Call(Entries().Rename, _context, Window(), oldName, newName) == SccOk;
}
