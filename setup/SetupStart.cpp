/*
 * Prepares a run from its command line and the user's language, and turns its result into an exit
 * code. The argument must be read before the language is chosen, because the text table may come
 * from the data module it names. The installer services must exist by then too.
 */
#include "setup/SetupStart.hpp"

#include "El/Stringtable/Stringtable.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"
#include "support/base/Fatal.hpp"
#include "support/platform/Files.hpp"

void EndSetupWhenMemoryRunsOut()
{
  SetOutOfMemoryExitCode(SetupExitCode::OutOfMemory);
  EndProgramWhenNewFails();
}

void ReadSetupCommandLine(const std::vector<WString> &arguments, CSetupObject &setup)
{
  if (arguments.size() != 1) return;
  if (EqualNoCase(arguments[0], u"-debug")) setup._debug = true;
  else setup._dataModulePath = arguments[0];
}

int ExitCodeForResult(int resultCode)
{
  switch (resultCode)
  {
  case CSetupObject::ResultOk:
  case CSetupObject::ResultDirectXError: return SetupExitCode::Success;
  case CSetupObject::ResultRestart: return SetupExitCode::RestartNeeded;
  case CSetupObject::ResultCancelled: return SetupExitCode::Cancelled;
  case CSetupObject::ResultAlreadyRunning: return SetupExitCode::AlreadyRunning;
  // Internal errors, ordinary errors and any unlisted code all end up here.
  default: return SetupExitCode::Failed;
  }
}

const char *LanguageNameFor(uint16_t language)
{
  // The low ten bits hold the primary language: 0x0C07 gives 7, German, whatever the region.
  switch (language & 0x3FF)
  {
  case 5: return "Czech";
  case 7: return "German";
  case 10: return "Spanish";
  case 12: return "French";
  case 16: return "Italian";
  case 21: return "Polish";
  case 25: return "Russian";
  default: return "English";
  }
}

void ChooseLanguage(CSetupObject &setup)
{
  GLanguage = LanguageNameFor(GInstallerServices->UserLanguage());
  if (FileReadable(u"setup.csv"))
  {
    LoadStringtable("global", ".\\setup.csv", 0, true);
    return;
  }
  ResourceData data = LoadResourceData("SETUP.CSV", setup);
  WString temp;
  if (!data || !GInstallerServices->TempPath(temp)) return;
  std::string path = WideToAnsi(temp + u"__localizeSetup.csv");
  Platform::FileHandle file = Platform::OpenFileReplace(path.c_str());
  if (!Platform::IsValidFileHandle(file)) return;
  bool written = Platform::WriteFileData(file, data.data, int32_t(data.size));
  // CloseFile stands first so that the file is closed even after a failed write; either failure
  // keeps the table from loading.
  written = Platform::CloseFile(file) && written;
  if (written) LoadStringtable("global", path.c_str(), 0, true);
  // Reached after a failed write as well, so no partial file stays behind.
  Platform::RemoveFile(path.c_str());
}
