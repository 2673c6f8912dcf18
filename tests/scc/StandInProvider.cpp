/*
 * Plays a source-control provider whose answers a test sets in advance. The exported functions
 * share one control block: each call first appends a line with its arguments to the block's log,
 * then returns either a result taken from the block or a fixed 0. Settings therefore have to be in
 * place before the call they steer, and the log shows the calls in the order they arrived. Small
 * helpers turn pointers, texts and file lists into log text, and in a linked-in build a table of
 * function pointers gives direct access to the same functions.
 */
#include "scc/StandInProvider.hpp"

#ifndef STANDIN_BUILD_DLL
#include "support/scc/SccProvider.hpp"
#endif

#include "support/platform/Files.hpp"

#include <cstring>
#include <string>

namespace
{

StandInControl TheControl;

// Appends at the log's terminating zero, so a test can empty the log between steps by setting its
// first character to 0.
void Log(const std::string &line)
{
  size_t used = strlen(TheControl.log);
  // One byte stays reserved for the terminator. With 32760 of 32768 bytes used, room is 7: a
  // longer line is cut to its first 7 characters, losing its newline, and later lines add nothing.
  size_t room = sizeof(TheControl.log) - 1 - used;
  std::string text = line + "\n";
  size_t n = text.size() < room ? text.size() : room;
  memcpy(TheControl.log + used, text.data(), n);
  TheControl.log[used + n] = 0;
}

// A null pointer gives none without quotes, which keeps it apart from an empty text, logged as "".
// Quotes inside the text are not escaped, so a project name that is itself quoted shows doubled
// quotes.
std::string Text(const char *s)
{
  return s ? std::string("\"") + s + "\"" : std::string("none");
}

// Two files a and b give n=2 "a" "b". With a null list only the count is logged.
std::string Files(int32_t count, const char **files)
{
  std::string all = "n=" + std::to_string(count);
  for (int32_t i = 0; files && i < count; ++i) all += " " + Text(files[i]);
  return all;
}

// The word carries its own leading blank, so a call without a parent window leaves no gap in the
// line that tests compare.
std::string Win(void *window)
{
  return window ? " window" : "";
}

/// Moves the write time an hour on, as a newer version from the server would.
void Touch(const char *file)
{
  uint64_t fileTime = 0;
  if (!Platform::PathWriteTime(file, fileTime)) return;
  constexpr uint64_t secondsFrom1601To1970 = 11644473600ull;
  // The file time counts 100-nanosecond steps from 1601, the setter takes seconds from 1970. For
  // example, 116444736000000000 becomes 11644473600 seconds, then 0, and 3600 after the added
  // hour. The division drops fractions of a second.
  Platform::SetFileWriteTime(file, fileTime / 10000000ull - secondsFrom1601To1970 + 3600);
}

// Here size is the whole field, terminator included: longer text is cut to size - 1 characters.
// Because strncpy pads with zeros, all size bytes are written even for a short text, so the
// caller's buffer must really be that large.
void Copy(char *field, const char *text, size_t size)
{
  strncpy(field, text, size - 1);
  field[size - 1] = 0;
}

} // namespace

STANDIN_API StandInControl *StandInGetControl()
{
  return &TheControl;
}

STANDIN_API void StandInReset()
{
  // Assigning in place keeps pointers from StandInGetControl valid. The log is cleared along with
  // the settings.
  TheControl = StandInControl();
}

STANDIN_API int32_t SccGetVersion()
{
  Log("GetVersion");
  return 0x10003;
}

STANDIN_API int32_t SccInitialize(void **context, void *window, const char *callerName, char *providerName,
                                  int32_t *capabilities, char *auxPathLabel, int32_t *checkoutCommentLength,
                                  int32_t *commentLength)
{
  // Only the presence of a caller name is logged; null and empty both count as no-caller.
  Log(std::string("Initialize") + Win(window) + (callerName && *callerName ? " caller" : " no-caller"));
  *context = &TheControl;
  Copy(providerName, "Stand-in provider", 32);
  Copy(auxPathLabel, "Server", 32);
  *capabilities = 0x1;
  *checkoutCommentLength = 60;
  *commentLength = 60;
  return 0;
}

STANDIN_API int32_t SccUninitialize(void *context)
{
  // The control block is left as it is, so the log can still be read after the provider has shut
  // down.
  Log("Uninitialize");
  return 0;
}

STANDIN_API int32_t SccOpenProject(void *context, void *window, char *user, char *projName, const char *localPath,
                                   char *auxPath, const char *comment,
                                   int32_t (*textOut)(const char *, uint32_t), int32_t flags)
{
  Log("OpenProject" + Win(window) + " user=" + Text(user) + " proj=" + Text(projName) + " local=" +
      Text(localPath) + " aux=" + Text(auxPath) + " comment=" + Text(comment) + " flags=" + std::to_string(flags));
  return TheControl.openResult;
}

STANDIN_API int32_t SccCloseProject(void *context)
{
  Log("CloseProject");
  return TheControl.closeResult;
}

STANDIN_API int32_t SccGetProjPath(void *context, void *window, char *user, char *projName, char *localPath,
                                   char *auxPath, int32_t allowChangePath, int32_t *isNew)
{
  Log("GetProjPath" + Win(window) + " user=" + Text(user) + " proj=" + Text(projName) + " local=" +
      Text(localPath) + " aux=" + Text(auxPath) + " change=" + std::to_string(allowChangePath));
  // This runs after logging, so the log keeps the name that was passed in. The name is written
  // whatever browseResult says, and projName must hold 301 bytes; a chosen name is cut at 300
  // characters.
  if (TheControl.chosenProject[0]) Copy(projName, TheControl.chosenProject, 301);
  if (isNew) *isNew = 0;
  return TheControl.browseResult;
}

STANDIN_API int32_t SccGet(void *context, void *window, int32_t count, const char **files, int32_t flags,
                           void *options)
{
  Log("Get" + Win(window) + " " + Files(count, files) + " flags=" + std::to_string(flags));
  // Both conditions must hold: a failing result leaves the files' times alone even when touching
  // is switched on.
  if (TheControl.getResult == 0 && TheControl.getTouchesFile)
    for (int32_t i = 0; i < count; ++i) Touch(files[i]);
  return TheControl.getResult;
}

STANDIN_API int32_t SccUncheckout(void *context, void *window, int32_t count, const char **files, int32_t flags,
                                  void *options)
{
  Log("Uncheckout" + Win(window) + " " + Files(count, files) + " flags=" + std::to_string(flags));
  return 0;
}

#ifndef STANDIN_WITHOUT_CHECKOUT
STANDIN_API int32_t SccCheckout(void *context, void *window, int32_t count, const char **files,
                                const char *comment, int32_t flags, void *options)
{
  Log("Checkout" + Win(window) + " " + Files(count, files) + " comment=" + Text(comment) +
      " flags=" + std::to_string(flags));
  // With the switch off, the call can report success while the files keep their read-only mark.
  if (TheControl.checkoutResult == 0 && TheControl.checkoutMakesWritable)
    for (int32_t i = 0; i < count; ++i) Platform::SetFileReadOnly(files[i], false);
  return TheControl.checkoutResult;
}
#endif

STANDIN_API int32_t SccCheckin(void *context, void *window, int32_t count, const char **files, const char *comment,
                               int32_t flags, void *options)
{
  Log("Checkin" + Win(window) + " " + Files(count, files) + " comment=" + Text(comment) +
      " flags=" + std::to_string(flags));
  return 0;
}

STANDIN_API int32_t SccAdd(void *context, void *window, int32_t count, const char **files, const char *comment,
                           int32_t *fileFlags, void *options)
{
  // Only the first file's flag is logged, however many files are passed.
  std::string flags = fileFlags ? std::to_string(fileFlags[0]) : std::string("none");
  Log("Add" + Win(window) + " " + Files(count, files) + " comment=" + Text(comment) + " fileFlags=" + flags);
  return 0;
}

STANDIN_API int32_t SccRemove(void *context, void *window, int32_t count, const char **files, const char *comment,
                              int32_t flags, void *options)
{
  Log("Remove" + Win(window) + " " + Files(count, files) + " comment=" + Text(comment) +
      " flags=" + std::to_string(flags));
  return 0;
}

STANDIN_API int32_t SccBeginBatch()
{
  Log("BeginBatch");
  return 0;
}

STANDIN_API int32_t SccEndBatch()
{
  Log("EndBatch");
  return 0;
}

STANDIN_API int32_t SccRename(void *context, void *window, const char *oldName, const char *newName)
{
  Log("Rename" + Win(window) + " " + Text(oldName) + " " + Text(newName));
  return 0;
}

STANDIN_API int32_t SccDiff(void *context, void *window, const char *file, int32_t flags, void *options)
{
  Log("Diff" + Win(window) + " " + Text(file) + " flags=" + std::to_string(flags));
  return 0;
}

STANDIN_API int32_t SccDirDiff(void *context, void *window, const char *folder, int32_t flags, void *options)
{
  Log("DirDiff");
  return 0;
}

STANDIN_API int32_t SccHistory(void *context, void *window, int32_t count, const char **files, int32_t flags,
                               void *options)
{
  Log("History" + Win(window) + " " + Files(count, files) + " flags=" + std::to_string(flags));
  return 0;
}

STANDIN_API int32_t SccProperties(void *context, void *window, const char *file)
{
  Log("Properties" + Win(window) + " " + Text(file));
  return 0;
}

STANDIN_API int32_t SccQueryInfo(void *context, int32_t count, const char **files, int32_t *status)
{
  Log("QueryInfo " + Files(count, files));
  // At -1 the caller's array keeps whatever it held before the call, and the result is still 0.
  // Any other value is written for all count files.
  if (TheControl.status != -1)
    for (int32_t i = 0; i < count; ++i) status[i] = TheControl.status;
  return 0;
}

#ifndef STANDIN_WITHOUT_DIRQUERY
STANDIN_API int32_t SccDirQueryInfo(void *context, int32_t count, const char **folders, int32_t *status)
{
  Log("DirQueryInfo " + Files(count, folders));
  // Folders have their own setting, so they can get a different answer from files in the same
  // test.
  if (TheControl.dirStatus != -1)
    for (int32_t i = 0; i < count; ++i) status[i] = TheControl.dirStatus;
  return 0;
}
#endif

// Entry points the library binds but never calls: they only record that they ran.
#define STANDIN_UNUSED(name)                                                                                           \
  STANDIN_API int32_t name()                                                                                           \
  {                                                                                                                    \
    Log(#name);                                                                                                        \
    return 0;                                                                                                          \
  }
// These log the full function name, such as SccRunScc, whereas the functions written out above log
// theirs without the Scc prefix.
STANDIN_UNUSED(SccPopulateList)
STANDIN_UNUSED(SccGetEvents)
STANDIN_UNUSED(SccRunScc)
STANDIN_UNUSED(SccGetCommandOptions)
STANDIN_UNUSED(SccAddFromScc)
STANDIN_UNUSED(SccSetOption)
STANDIN_UNUSED(SccCreateSubProject)
STANDIN_UNUSED(SccGetParentProjectPath)
STANDIN_UNUSED(SccIsMultiCheckoutEnabled)
STANDIN_UNUSED(SccWillCreateSccFile)

#ifndef STANDIN_BUILD_DLL
SccEntryPoints StandInEntryPoints()
{
  SccEntryPoints e;
  // The cast stores this function under a general pointer type, so the compiler does not compare
  // its signature with the field. The entries below are assigned without a cast and must match
  // their field types.
  e.GetVersion = reinterpret_cast<SccEntryPoints::Any>(&SccGetVersion);
  e.Initialize = &SccInitialize;
  e.Uninitialize = &SccUninitialize;
  e.OpenProject = &SccOpenProject;
  e.CloseProject = &SccCloseProject;
  e.GetProjPath = &SccGetProjPath;
  e.Get = &SccGet;
  // This names SccCheckout directly, so a linked-in build needs STANDIN_WITHOUT_CHECKOUT
  // undefined; the same goes for SccDirQueryInfo and its macro.
  e.Checkout = &SccCheckout;
  e.Uncheckout = &SccUncheckout;
  e.Checkin = &SccCheckin;
  e.Add = &SccAdd;
  e.Remove = &SccRemove;
  e.Rename = &SccRename;
  e.Diff = &SccDiff;
  e.History = &SccHistory;
  e.Properties = &SccProperties;
  e.QueryInfo = &SccQueryInfo;
  e.DirQueryInfo = &SccDirQueryInfo;
  return e;
}
#endif
