#include "scripthost/program/HostProgram.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/QStream/FileBuffer.hpp"
#include "scripthost/program/CrashGuard.hpp"
#include "scripthost/program/ScriptLibraries.hpp"
#include "scripthost/scc/SourceSafeLibrary.hpp"
#include "support/math/FloatMath.hpp"
#include "support/platform/Crash.hpp"

#include <climits>
#include <cmath>
#include <cstdio>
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
  "\n"
  "scriptName Name of file containing the script to run. This field is ignored\n"
  "           when flag -c is specified\n"
  "\n"
  "parameters One on more parameters. Parameters can be passed directly to the\n"
  "           script, or in case that -f,-s,-l is specified, parameters are\n"
  "           filenames.";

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

/// Host messages on the error output, written as they are (no formatting of the item).
void Say(const char *a, const char *b = "", const char *c = "")
{
  fputs(a, stderr);
  fputs(b, stderr);
  fputs(c, stderr);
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
  explicit MassRunScript(RunContext &context) : _context(context) {}
  bool ProcessFile(const char *path) override { return RunScriptWithText(_context, path); }
  bool EnterFolder(const char *) override { return true; }
  void LeaveFolder(const char *) override {}
};

/// Prepares the variables of a run and runs the script once with `this`.
bool RunWithThis(RunContext &context, const GameValue &item, const char *shown)
{
  if (!context.quiet) Say("Executing script with \"", shown, "\"\n");
  context.state->VarSet("this", item, true, false, nullptr);
  // An exit that one run asked for must not cut the next one short.
  context.script->_break = false;
  return JudgeResult(context, context.script->Run(*context.state));
}

} // namespace

SwitchSet ParseSwitches(char **args, int count, int &index)
{
  SwitchSet set;
  for (; index < count && IsSwitchChar(args[index][0]); index++)
  {
    const char *scan = args[index];
    // A switch character and the letter after it; what follows up to the next switch
    // character is ignored.
    while (*scan)
    {
      if (!IsSwitchChar(*scan))
      {
        scan++;
        continue;
      }
      char letter = scan[1];
      if (letter == 0) break;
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

bool JudgeResult(RunContext &context, const GameValue &result)
{
  context.lastResult = result;
  if (ReadsAsTrue(result))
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
    MassRunScript walker(context);
    if (!walker.ProcessFolder(folder, mask, recursive))
    {
      index = count;
      return;
    }
  }
}

void RunListFiles(RunContext &context, char **args, int count, int &index)
{
  for (; index < count; index++)
    if (!RunListFile(context, args[index]))
    {
      index = count;
      return;
    }
}

bool RunListFile(RunContext &context, const char *name)
{
  QIFStream file(name);
  if (file.Fail())
  {
    Say("Unable to open file: ", name, "\n");
    return true;
  }
  StreamInput input(file);
  return RunLines(context, input);
}

bool RunLines(RunContext &context, LineInput &input)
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
      if (!RunScriptWithText(context, line.c_str())) return false;
      line.clear();
    }
    if (c < 0) return true;
  }
}

bool ReadScriptFromInput(KvScriptClass &script)
{
  std::string text;
  for (int c; (c = getchar()) != EOF && c != 0;) text += char(c);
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

int KvScriptMain(int argc, char **argv)
{
  UnlGameState state;
  KvScriptClass script;
  RegisterScriptLibraries(state);
  script.SetIncludeFolders(BuiltInIncludeFolders);

  if (argc <= 1)
  {
    fputs(UsageText, stdout);
    fputs("\n", stdout);
    fflush(stdout);
    getchar();
    return -1;
  }
  int index = 1;
  SwitchSet switches = ParseSwitches(argv, argc, index);
  if (switches.c)
    ReadScriptFromInput(script);
  else if (index >= argc)
  {
    fputs(UsageText, stdout);
    fputs("\n", stdout);
    return -1;
  }
  else if (!script.LoadScript(argv[index++]))
  {
    fputs(script.GetPreprocessError(), stdout);
    fputs("\n", stdout);
    return -1;
  }

  DebuggerLibrary library;
  library.Load(DebuggerLibraryName);
  int exitCode;
  {
    DebuggerInstance debugger(library);
    state.SetDebugger(debugger.GetDebugger());
    RunContext context;
    context.script = &script;
    context.debugger = debugger.GetDebugger();
    context.state = &state;
    context.quiet = switches.q;
    context.arrayMode = switches.a;

    if (switches.f || switches.s)
      RunWildcards(context, argv, argc, index, switches.s);
    else if (switches.l)
      RunListFiles(context, argv, argc, index);
    else if (switches.p)
    {
      StandardInput input;
      RunLines(context, input);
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

    if (switches.w)
    {
      Say("Press any key...");
      Platform::WaitForConsoleKey();
    }
    exitCode = ExitCodeOf(context.lastResult);
    // The result first, then the debugger object, then its library; the script object
    // and the interpreter go last.
    context.lastResult.Free();
    state.SetDebugger(nullptr);
  }
  // The project is closed while the provider library and the message functions are
  // still there: they go with the program's static objects.
  CloseSourceControl();
  return exitCode;
}
