/*
 * Shows the setup object's messages and file errors, and ends its background work on destruction.
 * The reports fill a localised template and pass it to ShowMessage, which replaces "%0" and finds
 * the owner window; on request they also set the result code.
 */
#include "setup/SetupObject.hpp"

#include "El/QStream/FileServer.hpp"
#include "setup/Localize.hpp"
#include "setup/SetupApp.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupPaths.hpp"

CSetupObject::CSetupObject() = default;

// A running copy is stopped and its worker joined, the program runner waited for; the
// lists own their items.
CSetupObject::~CSetupObject()
{
  StopCopy();
  WaitForRunner();
}

int CSetupObject::ShowMessage(const WString &text, uint32_t type)
{
  WindowHandle owner = _application ? _application->DialogOwner() : nullptr;
  return GInstallerServices->ShowMessageBox(owner, ReplaceAll(text, u"%0", GProductName), GAppTitle, type);
}

int CSetupObject::ShowMessage(const char *utf8Text, uint32_t type)
{
  return ShowMessage(Utf8ToWide(utf8Text ? utf8Text : ""), type);
}

void CSetupObject::ReportFileNotFound(const WString &path, bool setResult)
{
  ShowMessage(FormatErrorText(LocalizeText(u"SETUP_STR_ERR_FILE_NOT_FOUND"), path), MessageBoxFlags::IconError);
  if (setResult) _resultCode = ResultInternalError;
}

void CSetupObject::ReportReadError(const WString &path, bool setResult)
{
  ShowMessage(FormatErrorText(LocalizeText(u"SETUP_STR_ERR_FILE_READ"), path), MessageBoxFlags::IconError);
  if (setResult) _resultCode = ResultInternalError;
}

bool CSetupObject::CheckFileExists(const WString &path, bool report)
{
  // Opening is the test, so a file that exists but cannot be opened counts as not found.
  if (CanOpenFile(WideToAnsi(path).c_str())) return true;
  if (report) ReportFileNotFound(path, true);
  return false;
}

WString CSetupObject::AppendProductFolder(const WString &path) const
{
  // Without a product subfolder the result is the path with its trailing slash.
  return AddTrailingSlash(path) + _productSubFolder;
}
