#pragma once
// The KvScript program: command line, run modes, the decision after each run, the
// messages and the exit code.
//
//   KvScript [switches] [scriptName] [parameters]
//
// The item of a run (a file, a line, or the joined parameters) reaches the script in
// the read-only global variable `this`. The usage text (asked for, or after no
// argument) and the "Preprocess error" line go to the standard output, every other
// message of the program to the error output; the script errors that the engine
// reports go to the debugger output, but for the first line of each report, the place
// in the form compilers use ("t.zqkvs:2:6: error: ..."), which goes to the error output.
//
// Exit status: the last run's result read as a number (ExitCodeOf) when every run went
// without a script error; ScriptFailedExit when a run reported one or batch input was
// not there; -1 (255 in a shell) after a usage error or when the script does not load.

#include "El/Evaluator/GameState.hpp"
#include "scripthost/program/KvScriptClass.hpp"
#include "scripthost/program/MassProcess.hpp"

/// The folders searched for scripts and includes before the program's and the current folder.
extern const char *const BuiltInIncludeFolders;
/// The usage text, lines joined by "\n", without the line end that follows it.
extern const char *const UsageText;
/// The exit status of a run that reported a script error (one that no try took; a
/// throw without a try is one), or of a batch whose input was not there: the same on
/// every system and none of 0, 1 and 255, which results give.
constexpr int ScriptFailedExit = 70;
/// The program's version, set once in the build.
extern const char *const ProgramVersion;

/// One flag per switch letter.
struct SwitchSet
{
  bool a = false; ///< `this` is an array of strings
  bool c = false; ///< the script comes from standard input
  bool d = false; ///< accepted, changes nothing
  bool f = false; ///< parameters are files or wildcards
  bool l = false; ///< parameters are list files
  bool p = false; ///< one run per line of standard input
  bool q = false; ///< quiet
  bool s = false; ///< wildcards walk subfolders
  bool w = false; ///< wait for a key at the end
  bool h = false; ///< -h, --help: the usage text
  bool version = false; ///< --version
  /// The first switch argument that is not made of known switches alone, else null.
  const char *unknown = nullptr;
};

/// Reads the switch arguments from args[index] on; index ends at the first argument
/// that begins with neither switch character. Each letter needs a switch character of
/// its own ("-f-s" sets f and s); an argument with anything else ("-fs", "-x", "-")
/// is unknown. On POSIX only "-" begins a switch, so that absolute paths stay arguments.
SwitchSet ParseSwitches(char **args, int count, int &index);

/// What every run needs; filled by the program once the script has loaded.
struct RunContext
{
  KvScriptClass *script = nullptr;
  IGameDebugger *debugger = nullptr;
  GameState *state = nullptr;
  bool quiet = false;
  bool arrayMode = false;
  GameValue lastResult;
  /// Runs so far, those that reported script errors and the item of the first of them.
  int runs = 0;
  int failedRuns = 0;
  RString firstFailure;
  /// Batch input that was not there (a list file, a pattern's folder or its files).
  bool inputMissing = false;
  /// Whether a run's true result stopped the batch, that run's item, and the batch's
  /// items left without a run: files of the patterns, or lines of the list files; with
  /// -p the standard input is not read further, and restUnread says that a line end was
  /// the last thing read.
  bool stopped = false;
  RString stoppedBy;
  int notRun = 0;
  bool restUnread = false;
};

/// One run with a text as `this` (a one-element array in array mode); true when a
/// batch goes on.
bool RunScriptWithText(RunContext &context, const char *text);
/// One run with an array of texts as `this`.
bool RunScriptWithArray(RunContext &context, const char *const *texts, int count);
/// Keeps the result and decides: a true result of a run that reported no error, or a
/// terminated debugger, stops.
bool JudgeResult(RunContext &context, const GameValue &result, bool failed);

/// One walk per remaining argument (a file or wildcard pattern); once a run stopped the
/// batch the walks only count the files left (notRun). A pattern whose folder does not
/// exist, or that matches no file, is reported and marks the input missing; a folder
/// given as the pattern is told to be one.
void RunWildcards(RunContext &context, char **args, int count, int &index, bool recursive);
/// RunListFile for each remaining argument until a run stops; the lines of the list
/// files after it are counted as not run.
void RunListFiles(RunContext &context, char **args, int count, int &index);
/// One run per line of a list file; a file that does not open is reported, marks the
/// input missing and is skipped. The lines after a run that stopped count as not run.
bool RunListFile(RunContext &context, const char *name);

/// A source of bytes for RunLines: -1 at the end.
class LineInput
{
public:
  virtual ~LineInput() {}
  virtual int Get() = 0;
};
/// One run per non-empty line. A carriage return before a line end is not part of the
/// line; a last line without a line end runs too. False when a run stopped: the rest of
/// the input is then read to count its lines as not run when countRest, else left
/// unread (standard input may never end).
bool RunLines(RunContext &context, LineInput &input, bool countRest);

/// The script text from standard input, up to its end or a zero byte, unprocessed. It is
/// read from the handle itself, not through the C library's buffer, and no further than
/// the zero byte: what follows stays in the input, for -p and for the script's own
/// console stream.
bool ReadScriptFromInput(KvScriptClass &script);

/// Whether a result stops a batch: a BOOL, or an IF value, that reads as true. Values
/// of other types never stop one, whatever they read as.
bool ReadsAsTrue(const GameValue &result);
/// The exit code of a result: a number rounded to the nearest integer, halves to the
/// even neighbour; a BOOL or IF value 1 for true and 0 for false; other types and no
/// result 0.
int ExitCodeOf(const GameValue &result);

/// The exit status after the runs: ScriptFailedExit when a run failed or input was
/// missing, else the last result's (ExitCodeOf).
int ExitStatusOf(const RunContext &context);

/// The interpreter of KvScript: the place line of an error report goes to the error
/// output, where a build system that runs the program reads it.
class HostGameState : public UnlGameState
{
public:
  void ShowErrorPlace(const char *line) override;
};

/// The program: returns the exit code (-1 after the usage text or a load failure).
int KvScriptMain(int argc, char **argv);
