#include "scripthost/program/HostProgram.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/EnglishErrorTexts.hpp"
#include "El/QStream/FileBuffer.hpp"
#include "scripthost/program/CrashGuard.hpp"
#include "scripthost/program/OutOfMemoryReport.hpp"
#include "scripthost/program/ScriptLibraries.hpp"
#include "scripthost/scc/SourceSafeLibrary.hpp"
#include "support/math/FloatMath.hpp"
#include "support/base/NumberText.hpp"
#include "support/files/FileProblem.hpp"
#include "support/platform/Crash.hpp"
#include "support/platform/Files.hpp"
#include "support/platform/Handles.hpp"
#include "support/platform/Platform.hpp"
#include "support/platform/Processes.hpp"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

const char *const BuiltInIncludeFolders = "u:\\tools\\korvane2\\dist";

const char *const UsageText =
  "KvScript [switches] [scriptName] [parameters]\n"
  "\n"
  "switches:\n"
  "<none>     if none switches specified, runs script \"scriptName\" and \n"
  "           passes \"parameters\" as string to this\n"
  "-a         passes arguments into a array of strings (creates empty array if there is no parameters)\n"
  "-f         \"parameters\" field is list of files or wild cards\n"
  "-s         process wild cards recursive\n"
  "-l         parameters is read from file, line by line\n"
  "-p         parameters is read from the input stream. Example of usage\n"
  "           dir *.q3m /b | KvScript -p script.zqkvs\n"
  "-c         reads input stream and run text as script. Input data is \n"
  "           terminated by zero. This is support for runParalel command\n"
  "-q         suppress any system messages\n"
  "-d         disables debugger\n"
  "-w         wait for key after all jobs finished.\n"
  "-h, --help prints this text\n"
  "--version  prints the version of the program\n"
  "\n"
  "scriptName Name of file containing the script to run. This field is ignored\n"
  "           when flag -c is specified\n"
  "\n"
  "parameters One on more parameters. Parameters can be passed directly to the\n"
  "           script, or in case that -f,-s,-l is specified, parameters are\n"
  "           filenames.\n"
  "\n"
  "exit status: the result of the last run as a number (true 1, false 0,\n"
  "           other values 0); 70 when a run reported a script error or\n"
  "           batch input is missing; 255 (-1) after a wrong command line or\n"
  "           when the script cannot be loaded.";

#ifndef VEXA_VERSION
#error VEXA_VERSION comes from the build: the version of the project
#endif
const char *const ProgramVersion = VEXA_VERSION;

namespace
{

bool IsSwitchChar(char c)
{
#ifdef _WIN32
  return c == '-' || c == '/';
#else
  return c == '-';
#endif
}

/// Host messages on the error output, written as they are (no formatting of the item),
/// each in one write: the lines of KvScript processes that share the output (a batch
/// spread over several processes) do not mix within a line.
void Say(const char *a, const char *b = "", const char *c = "")
{
  std::string line = std::string(a) + b + c;
  fwrite(line.data(), 1, line.size(), stderr);
  fflush(stderr);
}

class StandardInput : public LineInput
{
public:
  int Get() override
  {
    int c = getchar();
    return c == EOF ? -1 : c;
  }
};

class StreamInput : public LineInput
{
  QIStream &_in;

public:
  explicit StreamInput(QIStream &in) : _in(in) {}
  int Get() override { return _in.Get(); }
};

class MassRunScript : public MassProcess
{
  RunContext &_context;

public:
  int matched = 0;

  explicit MassRunScript(RunContext &context) : _context(context) {}
  bool ProcessFile(const char *path) override
  {
    matched++;
    // Once a true result stopped the batch, the walk goes on only to count what is left.
    if (_context.stopped)
    {
      _context.notRun++;
      return true;
    }
    return RunScriptWithText(_context, path) || _context.stopped;
  }
  bool EnterFolder(const char *) override { return true; }
  void LeaveFolder(const char *) override {}
};

/// Prepares the variables of a run and runs the script once with `this`; a run in which
/// the engine reported an error counts as failed.
bool RunWithThis(RunContext &context, const GameValue &item, const char *shown)
{
  if (!context.quiet) Say("Executing script with \"", shown, "\"\n");
  context.state->VarSet("this", item, true, false, nullptr);
  // An exit that one run asked for must not cut the next one short.
  context.script->_break = false;
  int errors = context.state->GetErrorsShown();
  GameValue result = context.script->Run(*context.state);
  context.runs++;
  bool failed = context.state->GetErrorsShown() != errors;
  if (failed && context.failedRuns++ == 0) context.firstFailure = shown;
  if (JudgeResult(context, result, failed)) return true;
  if (!failed && ReadsAsTrue(result))
  {
    context.stopped = true;
    context.stoppedBy = shown;
  }
  return false;
}

/// The non-empty lines left in an input, as RunLines would run them.
int CountLines(LineInput &input)
{
  int lines = 0;
  bool text = false; // the line so far holds more than a carriage return
  bool carriage = false;
  for (int c; (c = input.Get()) >= 0;)
  {
    if (c == '\n')
    {
      lines += text;
      text = carriage = false;
    }
    else
    {
      // (a carriage return counts only when something follows it on the line)
      if (carriage) text = true;
      carriage = c == '\r';
      if (!carriage) text = true;
    }
  }
  return lines + (text || carriage);
}

bool IsKnownSwitch(char letter)
{
  return letter && strchr("acdflpqswh", letter);
}

void PrintUsage(FILE *out)
{
  fputs(UsageText, out);
  fputs("\n", out);
  fflush(out);
}

} // namespace

SwitchSet ParseSwitches(char **args, int count, int &index)
{
  SwitchSet set;
  for (; index < count && IsSwitchChar(args[index][0]); index++)
  {
    const char *scan = args[index];
    if (strcmp(scan, "--help") == 0)
    {
      set.h = true;
      continue;
    }
    if (strcmp(scan, "--version") == 0)
    {
      set.version = true;
      continue;
    }
    // Pairs of a switch character and a known letter, nothing else.
    for (const char *p = scan; *p; p += 2)
    {
      if (!IsSwitchChar(p[0]) || !IsKnownSwitch(p[1]))
      {
        if (!set.unknown) set.unknown = scan;
        break;
      }
    }
    if (set.unknown == scan) continue;
    while (*scan)
    {
      char letter = scan[1];
      switch (letter)
      {
      case 'a': set.a = true; break;
      case 'c': set.c = true; break;
      case 'd': set.d = true; break;
      case 'f': set.f = true; break;
      case 'l': set.l = true; break;
      case 'p': set.p = true; break;
      case 'q': set.q = true; break;
      case 's': set.s = true; break;
      case 'w': set.w = true; break;
      case 'h': set.h = true; break;
      default: break;
      }
      scan += 2;
    }
  }
  return set;
}

bool RunScriptWithText(RunContext &context, const char *text)
{
  if (context.arrayMode) return RunScriptWithArray(context, &text, 1);
  return RunWithThis(context, GameValue(text), text);
}

bool RunScriptWithArray(RunContext &context, const char *const *texts, int count)
{
  GameArrayType items;
  items.Realloc(count);
  for (int i = 0; i < count; i++) items.Add(GameValue(texts[i]));
  GameValue array(items);
  RString shown = array.GetText();
  return RunWithThis(context, array, shown);
}

bool JudgeResult(RunContext &context, const GameValue &result, bool failed)
{
  context.lastResult = result;
  // A run that an error ended gives whatever its last finished statement left (the true
  // of a save, say): that is not the script's answer, so it never stops the batch.
  if (!failed && ReadsAsTrue(result))
  {
    if (!context.quiet) Say("true result returned, stopping processing\n");
    return false;
  }
  if (context.debugger && DebuggerState(context.debugger) == DebuggerStateTerminated)
  {
    if (!context.quiet) Say("Terminated: stopping processing\n");
    return false;
  }
  if (!context.quiet) Say("<result>", result.GetText(), "</result>\n");
  return true;
}

void RunWildcards(RunContext &context, char **args, int count, int &index, bool recursive)
{
  for (; index < count; index++)
  {
    Pathname path(args[index]);
    if (path.IsNull()) continue;
    RString folder = path.GetDirectory();
    RString mask = GetFilenameExt(path.GetFullPath());
    uint32_t attributes = Platform::FileAttributes(folder);
    if (attributes == Platform::InvalidAttributes || !(attributes & Platform::AttributeDirectory))
    {
      if (context.stopped) continue;
      Say("The folder of \"", args[index], "\" does not exist\n");
      context.inputMissing = true;
      continue;
    }
    MassRunScript walker(context);
    bool wasStopped = context.stopped;
    bool goOn = walker.ProcessFolder(folder, mask, recursive);
    if (!goOn)
    {
      index = count;
      return;
    }
    if (wasStopped || walker.matched > 0) continue;
    uint32_t own = Platform::FileAttributes(args[index]);
    if (own != Platform::InvalidAttributes && (own & Platform::AttributeDirectory))
    {
      // The walk looked for files of that name: a folder's files need a pattern.
      std::string base = args[index];
      while (base.size() > 1 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
      Say("\"", args[index], ("\" is a folder: give a pattern such as " + base + "\\*.q3m\n").c_str());
    }
    else Say("No file matches \"", args[index], "\"\n");
    context.inputMissing = true;
  }
}

void RunListFiles(RunContext &context, char **args, int count, int &index)
{
  for (; index < count; index++)
    if (!RunListFile(context, args[index]) && !context.stopped)
    {
      index = count;
      return;
    }
}

bool RunListFile(RunContext &context, const char *name)
{
  QIFStream file;
  file.OpenRegularFile(name);
  if (file.Fail())
  {
    // (after the stop a list file is only counted: one that is not there holds nothing)
    if (context.stopped) return false;
    Say("Unable to open file: ", name, (std::string(": ") + ReadProblem(name) + "\n").c_str());
    context.inputMissing = true;
    return true;
  }
  StreamInput input(file);
  if (!context.stopped) return RunLines(context, input, true);
  context.notRun += CountLines(input);
  return false;
}

bool RunLines(RunContext &context, LineInput &input, bool countRest)
{
  std::string line;
  for (;;)
  {
    int c = input.Get();
    if (c >= 0 && c != '\n')
    {
      line += char(c);
      continue;
    }
    // Text mode: the carriage return of a "\r\n" line end is not part of the line.
    if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty())
    {
      if (!RunScriptWithText(context, line.c_str()))
      {
        if (context.stopped && countRest) context.notRun += CountLines(input);
        else if (context.stopped && c >= 0) context.restUnread = true;
        return false;
      }
      line.clear();
    }
    if (c < 0) return true;
  }
}

bool ReadScriptFromInput(KvScriptClass &script)
{
  Platform::FileHandle input = Platform::StandardHandle(Platform::StandardInput);
  std::string text;
  if (Platform::MoveFilePointer(input, 0, 1) >= 0)
  {
    // A file: read in blocks, and move back to just after the zero byte.
    char block[4096];
    for (int32_t got; (got = Platform::ReadAtPointer(input, block, sizeof(block))) > 0;)
    {
      const char *zero = static_cast<const char *>(memchr(block, 0, size_t(got)));
      text.append(block, zero ? size_t(zero - block) : size_t(got));
      if (!zero) continue;
      Platform::MoveFilePointer(input, -(got - (zero - block) - 1), 1);
      break;
    }
  }
  else
  {
    // A pipe or a terminal cannot move back: one byte at a time.
    for (char c; Platform::ReadAtPointer(input, &c, 1) == 1 && c != 0;) text += c;
  }
  script.LoadScriptText(text.data(), int(text.size()));
  return true;
}

bool ReadsAsTrue(const GameValue &result)
{
  const GameType &type = result.GetType();
  return (type == GameBool || type == GameIf) && result.GetBool();
}

int ExitCodeOf(const GameValue &result)
{
  const GameType &type = result.GetType();
  if (type == GameScalar) return RoundToIntSaturated(result.GetScalar());
  if (type == GameBool || type == GameIf) return result.GetBool() ? 1 : 0;
  return 0;
}

int ExitStatusOf(const RunContext &context)
{
  if (context.failedRuns > 0 || context.inputMissing) return ScriptFailedExit;
  return ExitCodeOf(context.lastResult);
}

void HostGameState::ShowErrorPlace(const char *line)
{
  Say(line, "\n");
}

namespace
{

// Reads the switches (index goes past them) and answers a command line that runs no
// script: no argument, an unknown switch, --help, --version, no script, or -f, -s or -l
// with nothing after the script. The exit code then, after the usage text or a message;
// nothing when a script is to run.
std::optional<int> ReadCommandLine(int argc, char **argv, SwitchSet &switches, int &index)
{
  if (argc <= 1)
  {
    PrintUsage(stdout);
    getchar();
    return -1;
  }
  switches = ParseSwitches(argv, argc, index);
  if (switches.unknown)
  {
    Say("Unknown switch: ", switches.unknown, "\n");
    PrintUsage(stderr);
    return -1;
  }
  if (switches.h)
  {
    PrintUsage(stdout);
    return 0;
  }
  if (switches.version)
  {
    fputs(RString(RString("KvScript ", ProgramVersion), "\n"), stdout);
    fflush(stdout);
    return 0;
  }
  if (!switches.c && index >= argc)
  {
    PrintUsage(stdout);
    return -1;
  }
  // -f, -s and -l work on the arguments after the script: without any there is nothing to do
  if ((switches.f || switches.s || switches.l) && index + (switches.c ? 0 : 1) >= argc)
  {
    Say(switches.f || switches.s ? "-f and -s need file names or wildcards after the script\n"
                                 : "-l needs list files after the script\n");
    return ScriptFailedExit;
  }
  return std::nullopt;
}

// Loads the script named at index (index goes past it), or with -c the text of the
// standard input; false after saying why it did not load.
bool LoadNamedScript(KvScriptClass &script, const SwitchSet &switches, char **argv, int &index)
{
  OutOfMemoryPlace place(script, switches.c ? "<stdin>" : argv[index]);
  if (switches.c) return ReadScriptFromInput(script);
  if (script.LoadScript(argv[index++])) return true;
  if (script.IsScriptMissing())
    Say(("Cannot open the script \"" + std::string(argv[index - 1]) + "\": ").c_str(), script.GetScriptProblem(),
        "\n");
  else
  {
    if (!script.GetLoadError().IsEmpty()) Say(script.GetLoadError(), "\n");
    // A missing #include is said once, by the load error, with its place.
    if (!script.IsIncludeMissing())
    {
      fputs(script.GetPreprocessError(), stdout);
      fputs("\n", stdout);
    }
  }
  return false;
}

// The runs the switches ask for, over the arguments from index on.
void RunAsAsked(RunContext &context, const SwitchSet &switches, char **argv, int argc, int &index)
{
  if (switches.f || switches.s)
    RunWildcards(context, argv, argc, index, switches.s);
  else if (switches.l)
    RunListFiles(context, argv, argc, index);
  else if (switches.p)
  {
    StandardInput input;
    RunLines(context, input, false);
  }
  else if (switches.a)
    RunScriptWithArray(context, argv + index, argc - index);
  else
  {
    std::string joined;
    for (int i = index; i < argc; i++)
    {
      if (i > index) joined += ' ';
      joined += argv[i];
    }
    RunScriptWithText(context, joined.c_str());
  }
}

// After the runs: the closing lines of a batch in which runs failed, or which a true
// result stopped with items left (said also under -q, which hides the line of the stop
// itself), and the wait for a key that -w asks for.
void EndRuns(const RunContext &context, const SwitchSet &switches)
{
  bool batch = switches.f || switches.s || switches.l || switches.p;
  if (batch && context.failedRuns > 0)
  {
    char counts[64];
    NumText::Format(counts, sizeof(counts), "%d of %d runs reported errors, the first with \"", context.failedRuns,
                    context.runs);
    Say(counts, context.firstFailure, "\"\n");
  }
  if (batch && context.stopped && (context.notRun > 0 || context.restUnread))
  {
    char left[64];
    const char *items = switches.f || switches.s ? "file" : "line";
    if (context.restUnread) NumText::Format(left, sizeof(left), "the rest of the standard input not read");
    else NumText::Format(left, sizeof(left), "%d %s%s not run", context.notRun, items, context.notRun == 1 ? "" : "s");
    Say("The run with \"", context.stoppedBy, ("\" gave true and stopped the batch: " + std::string(left) + "\n").c_str());
  }
  if (switches.w)
  {
    Say("Press any key...");
    Platform::WaitForConsoleKey();
  }
}

// The runs, with the debugger of the library bound when the library is there; the exit
// status.
int RunWithDebugger(DebuggerLibrary &library, HostGameState &state, KvScriptClass &script, const SwitchSet &switches,
                    char **argv, int argc, int &index)
{
  DebuggerInstance debugger(library);
  state.SetDebugger(debugger.GetDebugger());
  RunContext context;
  context.script = &script;
  context.debugger = debugger.GetDebugger();
  context.state = &state;
  context.quiet = switches.q;
  context.arrayMode = switches.a;
  RunAsAsked(context, switches, argv, argc, index);
  EndRuns(context, switches);
  int exitCode = ExitStatusOf(context);
  // The result first, then the debugger object, then its library; the script object
  // and the interpreter go last.
  context.lastResult.Free();
  state.SetDebugger(nullptr);
  return exitCode;
}

} // namespace

int KvScriptMain(int argc, char **argv)
{
  // Memory that runs out while a script loads or runs is reported where it had got to.
  InstallOutOfMemoryReport();
  // Large models make and free large arrays.
  Platform::PrepareHeapForLargeWork();
  // A write to a pipe whose reader has gone fails with an error that the script sees,
  // instead of ending the program without a word.
  Platform::IgnoreBrokenPipeSignal();
  // Readable error texts for the reports of the engine, for as long as the program runs.
  EnglishErrorTexts errorTexts;
  HostGameState state;
  KvScriptClass script;
  RegisterScriptLibraries(state);
  script.SetIncludeFolders(BuiltInIncludeFolders);

  SwitchSet switches;
  int index = 1;
  if (std::optional<int> answer = ReadCommandLine(argc, argv, switches, index)) return *answer;
  if (!LoadNamedScript(script, switches, argv, index)) return -1;
  DebuggerLibrary library;
  library.Load(DebuggerLibraryName);
  int exitCode;
  {
    OutOfMemoryPlace place(state);
    exitCode = RunWithDebugger(library, state, script, switches, argv, argc, index);
  }
  // The project is closed while the provider library and the message functions are
  // still there: they go with the program's static objects.
  CloseSourceControl();
  return exitCode;
}
