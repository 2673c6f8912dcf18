#pragma once
// The installer program's start: its command line, its exit codes and the user's
// language with its table of texts.

#include "setup/WideText.hpp"

#include <cstdint>
#include <vector>

class CSetupObject;

/// The exit codes of setup.exe, one per outcome, so that a scripted or silent install
/// tells them apart. They are the Windows Installer's codes for the same outcomes.
namespace SetupExitCode
{
constexpr int Success = 0;
constexpr int Cancelled = 1602;      ///< the user cancelled; everything was rolled back
constexpr int Failed = 1603;         ///< an error ended the run; everything was rolled back
constexpr int AlreadyRunning = 1618; ///< another installer of the product runs
constexpr int RestartNeeded = 3010;  ///< installed; Windows must restart to finish
/// Memory ran out (the system's code for it): the program ended where it had got to,
/// after "Out of memory" on the debugger output and the error output.
constexpr int OutOfMemory = 8;
} // namespace SetupExitCode

/// Makes memory that runs out end the program with SetupExitCode::OutOfMemory, for new
/// expressions (the standard containers' too) and the library's allocations alike, as
/// the plain report of the library tells it. The installer and its test tool call it
/// before anything else.
void EndSetupWhenMemoryRunsOut();

/// The exit code for the result code a run ended with (a DirectX error, reported at the
/// end, counts as success).
int ExitCodeForResult(int resultCode);

/// One argument: "-debug" (any case) sets the debug flag, anything else names the data
/// module. No argument or two and more change nothing.
void ReadSetupCommandLine(const std::vector<WString> &arguments, CSetupObject &setup);

/// The language name of a language identifier (its primary language counts):
/// "Czech", "German", "Spanish", "French", "Italian", "Polish", "Russian", else
/// "English".
const char *LanguageNameFor(uint16_t language);

/// Sets the language name from the user's language and loads the table "global":
/// ".\setup.csv" when it can be read, else the "SETUP.CSV" resource through a
/// temporary "__localizeSetup.csv", which is deleted again. Nothing is loaded when
/// neither can be had.
void ChooseLanguage(CSetupObject &setup);
