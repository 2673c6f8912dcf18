// commandref: writes the command reference of KvScript (docs/commands.md) on the standard
// output, from the registration tables of the libraries KvScript registers: the core
// library first, then the script libraries in their order; in each library its types,
// then its binary, unary and nullary records in registration order, each with its
// operand and result types, description, example and example result, with the notes of
// CommandRefTexts; then the hand-written sections on errors, patterns, reading and writing. A test
// compares the checked-in file with this output.
//
// Every example, and every piece of code of the sections, is run as it is written, each in
// a GameState of its own in a scratch folder that holds the files of CommandRefTexts and is
// drive P: (standard output goes nowhere while they run). An example runs after
// CommandRefTexts::Prelude, which gives the variables the examples use values of their
// types. It counts as running when it gives no error at all and, for a command that gives
// a value, its value (or that of the variable its last statement assigns) is not nil. An
// example that does not run is marked, with its corrected form from CommandRefTexts, which
// must run. The value an example (or its corrected form) gives must be the stated example
// result (StatedOf); code of the sections must give the value shown. When an example or a
// corrected form stops running, gives another value than the one stated, or a correction is
// no longer needed, the program says so on the error output and exits with 1.

#include "CommandRefTexts.hpp"
#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/EnglishErrorTexts.hpp"
#include "El/Evaluator/GameState.hpp"
#include "El/Evaluator/GameVariables.hpp"
#include "modellib/LODObject.hpp"
#include "modelscript/ObjectDataLibrary.hpp"
#include "modeltools/SpecialLods.hpp"
#include "scripthost/program/HostProgram.hpp"
#include "scripthost/program/KvScriptClass.hpp"
#include "scripthost/program/ScriptLibraries.hpp"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#define NULL_DEVICE "NUL"
#else
#include <unistd.h>
#define NULL_DEVICE "/dev/null"
#endif

namespace
{
namespace fs = std::filesystem;

// The texts of the tables hold a few HTML entities (&lt;, &gt;, &amp;, &quot;, &apos;):
// the reference writes the characters.
std::string Decoded(const char *text)
{
  static const struct
  {
    const char *entity;
    char character;
  } entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (const char *c = text; *c;)
  {
    bool replaced = false;
    for (const auto &e : entities)
    {
      size_t length = strlen(e.entity);
      if (strncmp(c, e.entity, length) == 0)
      {
        out += e.character;
        c += length;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += *c++;
  }
  return out;
}

// Text of the tables as Markdown text: the characters Markdown would read as markup are
// escaped with a backslash, and line ends become blanks.
std::string Plain(const char *text)
{
  std::string out;
  for (char c : Decoded(text))
  {
    switch (c)
    {
    case '\r': break;
    case '\n': out += ' '; break;
    case '<': case '>': case '&': case '\\': case '`': case '*': case '_': case '[': case ']': case '|': case '#':
      out += '\\';
      out += c;
      break;
    default: out += c;
    }
  }
  return out;
}

// Text as a code span, fenced by more backticks than it holds in a row.
std::string Code(const std::string &text)
{
  int run = 0, longest = 0;
  std::string body;
  for (char c : text)
  {
    run = c == '`' ? run + 1 : 0;
    if (run > longest) longest = run;
    body += c == '\n' || c == '\r' ? ' ' : c;
  }
  std::string fence(longest + 1, '`');
  bool pad = body.empty() || body.front() == '`' || body.back() == '`';
  return pad ? fence + " " + body + " " + fence : fence + body + fence;
}
std::string Code(const char *text) { return Code(Decoded(text)); }

// Code as a Markdown code block: each line indented by four blanks.
std::string Indented(const char *code)
{
  std::string out;
  for (const char *line = code; *line;)
  {
    const char *end = strchr(line, '\n');
    size_t length = end ? size_t(end - line) : strlen(line);
    out += "    " + std::string(line, length) + "\n";
    line += length + (end ? 1 : 0);
  }
  return out;
}

// printf into a string of any length. The buffer grows until the text fits: a C run-time
// that cuts a text may return a negative count instead of the length it needed.
std::string Format(const char *format, ...)
{
  std::vector<char> buffer(4096);
  for (;;)
  {
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (length >= 0 && size_t(length) < buffer.size()) return std::string(buffer.data(), size_t(length));
    buffer.resize(length >= 0 ? size_t(length) + 1 : buffer.size() * 2);
  }
}

// The interpreter of the runs: what echo writes is dropped.
class QuietState : public GameState
{
public:
  void Echo(const char *) const override {}
};

// Runs code the way a script runs it, in a GameState of its own, in a scratch folder
// emptied before each run and holding the files of CommandRefTexts::ScratchFiles.
class ExampleRunner : public IGameDebugger
{
public:
  struct Outcome
  {
    bool runs = true;
    std::string error;  ///< the first error
    std::string result; ///< the value as str writes it
    bool nil = false;   ///< the value is nil
  };

  ExampleRunner()
  {
#ifdef _WIN32
    int pid = _getpid();
#else
    int pid = int(getpid());
#endif
    _home = fs::current_path();
    _scratch = fs::temp_directory_path() / ("commandref-" + std::to_string(pid));
    fs::remove_all(_scratch);
    fs::create_directories(_scratch);
    // Drive P: of the examples is the scratch folder.
#ifdef _WIN32
    _putenv_s("VEXA_DRIVE_P", _scratch.string().c_str());
#else
    setenv("VEXA_DRIVE_P", _scratch.string().c_str(), 1);
#endif
  }
  virtual ~ExampleRunner()
  {
    std::error_code ignored;
    fs::current_path(_home, ignored);
    fs::remove_all(_scratch, ignored);
  }

  // Runs the code after the prelude (the variables the examples use); the result is the
  // value of the variable named by resultVariable afterwards, when one is given.
  Outcome Run(const std::string &code, const std::string &resultVariable = "")
  {
    Prepare();
    {
      // No command makes a namespace: the program that hosts the language hands them out.
      // This one outlives the run's variables; the reference held here keeps the values
      // that name it from deleting it.
      GameDataNamespace host(nullptr, RString("host"), false);
      host.AddRef();
      QuietState state;
      RegisterScriptLibraries(state);
      state.SetDebugger(this);
      // Global variables go to a namespace of the run's own: the global namespace
      // "default" belongs to the process, and one example's variables must not reach the
      // next.
      GameDataNamespace globals(&state, RString("example"), false);
      GameVarSpace variables(false);
      state.BeginContext(&variables);
      state.VarSetLocal("_namespace", GameValue(&host));
      GameEvaluationOptions options;
      GameValue value;
      state.EvaluateText(CommandRefTexts::Prelude, &options, &globals);
      if (!_outcome.runs) _outcome.error = "the prelude: " + _outcome.error;
      if (_outcome.runs) value = state.EvaluateText(code.c_str(), &options, &globals);
      if (_outcome.runs && !resultVariable.empty()) value = state.EvaluateText(resultVariable.c_str(), &options, &globals);
      _outcome.result = value.GetText().Data();
      _outcome.nil = value.IsNil();
      state.EndContext();
      state.SetDebugger(nullptr);
    }
    fs::current_path(_home);
    return _outcome;
  }

  // Runs the code as KvScript runs a script in a batch (-f, -l, -p): loaded once, then a
  // run per item with the item as `this`, in one interpreter, until a run gives true. The
  // result is the last run's. Its globals stay in the process's global namespace.
  Outcome RunBatch(const std::string &code, const char *items)
  {
    Prepare();
    {
      QuietState state;
      RegisterScriptLibraries(state);
      state.SetDebugger(this);
      KvScriptClass script;
      script.LoadScriptText(code.c_str(), int(code.size()), "batch.zqkvs");
      RunContext context;
      context.script = &script;
      context.state = &state;
      context.quiet = true;
      for (const char *item = items; *item;)
      {
        const char *end = strchr(item, '\n');
        std::string text(item, end ? size_t(end - item) : strlen(item));
        if (!RunScriptWithText(context, text.c_str())) break;
        item += text.size() + (end ? 1 : 0);
      }
      _outcome.result = context.lastResult.GetText().Data();
      _outcome.nil = context.lastResult.IsNil();
      context.lastResult.Free();
      state.SetDebugger(nullptr);
    }
    fs::current_path(_home);
    return _outcome;
  }

  // IGameDebugger: every error of the run, in any block, comes here instead of being shown.
  bool OnStatement(GameState *) override { return true; }
  void Reserved1() override {}
  void Reserved2() override {}
  bool OnError(GameState *state, const char *text) override
  {
    (void)state;
    if (_outcome.runs)
    {
      _outcome.runs = false;
      _outcome.error = text;
    }
    return true;
  }
  void OnVariableSet(GameState *, const char *, IDebugValue *, bool) override {}

private:
  fs::path _home;
  fs::path _scratch;
  Outcome _outcome;

  // The scratch folder emptied, with the files of CommandRefTexts::ScratchFiles, as the
  // current folder; a new outcome.
  void Prepare()
  {
    for (const fs::directory_entry &entry : fs::directory_iterator(_scratch)) fs::remove_all(entry.path());
    for (const CommandRefTexts::ScratchFile &file : CommandRefTexts::ScratchFiles)
      std::ofstream(_scratch / file.name, std::ios::binary) << file.bytes;
    fs::current_path(_scratch);
    _outcome = Outcome();
  }
};

// The last statement of code (without the blanks before it), comments left out.
std::string LastStatement(const std::string &code)
{
  std::vector<std::string> statements(1);
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < code.size(); i++)
  {
    char c = code[i];
    if (quote)
    {
      if (c == quote) quote = 0;
    }
    else if (c == '"' || c == '\'') quote = c;
    else if (c == '/' && i + 1 < code.size() && code[i + 1] == '/')
    {
      while (i < code.size() && code[i] != '\n') i++;
      continue;
    }
    else if (c == '{' || c == '[' || c == '(') depth++;
    else if (c == '}' || c == ']' || c == ')') depth--;
    else if (c == ';' && depth == 0)
    {
      statements.emplace_back();
      continue;
    }
    statements.back() += c;
  }
  while (statements.size() > 1 && statements.back().find_first_not_of(" \t\r\n") == std::string::npos)
    statements.pop_back();
  size_t first = statements.back().find_first_not_of(" \t\r\n");
  return first == std::string::npos ? "" : statements.back().substr(first);
}

// Whether the value of code is what its last statement's command gives: not when that
// statement is a control structure (whose value is the block's) or a loop over a block.
bool EndsInCommand(const std::string &code)
{
  std::string last = LastStatement(code);
  if (last.empty() || last[0] == '{') return false;
  for (const char *control : {"if", "while", "for", "switch", "with", "try"})
  {
    size_t n = strlen(control);
    if (last.compare(0, n, control) == 0 && (last.size() == n || !(isalnum((unsigned char)last[n]) || last[n] == '_')))
      return false;
  }
  return true;
}

// The variable that the last statement of code assigns to, or "" when it is not an
// assignment: the value of an example that ends so is that variable's.
std::string AssignedVariable(const std::string &code)
{
  std::string last = LastStatement(code);
  size_t start = 0;
  if (last.empty() || !(isalpha((unsigned char)last[start]) || last[start] == '_')) return "";
  size_t end = start;
  while (end < last.size() && (isalnum((unsigned char)last[end]) || last[end] == '_')) end++;
  size_t op = last.find_first_not_of(" \t", end);
  if (op == std::string::npos || last[op] != '=' || (op + 1 < last.size() && last[op + 1] == '=')) return "";
  return last.substr(start, end - start);
}

// Text with the blanks outside quoted strings left out: the stated result "[0, 1, 2]"
// is the value [0,1,2].
std::string Compact(const std::string &text)
{
  std::string out;
  bool quoted = false;
  for (char c : text)
  {
    if (c == '"') quoted = !quoted;
    if (quoted || !isspace((unsigned char)c)) out += c;
  }
  return out;
}

// What a stated example result says. It is the value's text as KvScript prints a result
// (strings in quotes, arrays in brackets; blanks outside strings do not count), optionally
// followed by a blank and a comment in parentheses: "12 (the faces of the level)". A
// comment that begins with "varies" marks a value that depends on the machine, the time
// or a peer: it is not compared. "nil" is the value nil (which KvScript prints as <null>).
// No result and "Nothing" state no value.
struct Stated
{
  bool compared = false;
  std::string value;
};
Stated StatedOf(const std::string &result)
{
  Stated stated;
  if (result.empty() || result == "Nothing") return stated;
  std::string value = result, comment;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < result.size(); i++)
  {
    char c = result[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') depth++;
    else if (c == ']') depth--;
    else if (c == '(' && depth == 0 && i > 0 && result[i - 1] == ' ' && result.back() == ')')
    {
      value = result.substr(0, i - 1);
      comment = result.substr(i + 1);
      break;
    }
  }
  stated.compared = comment.compare(0, 6, "varies") != 0;
  stated.value = value;
  return stated;
}

// A result is expected of an example of a command whose result is a value (not nothing,
// any value, or the parts of a control structure).
bool GivesValue(const std::string &type)
{
  for (const char *none : {"NOTHING", "ANY", "IF", "WHILE", "WITH", "FOR", "SWITCH", "EXCEPTION"})
    if (type == none) return false;
  return true;
}

// The row of a table for an example; a row with an empty entry serves every entry.
template <class Table> auto *FindIn(const Table &table, const std::string &entry, const char *example)
{
  for (const auto &row : table)
    if ((!*row.entry || entry == row.entry) && strcmp(example, row.example) == 0) return &row;
  return static_cast<decltype(&table[0])>(nullptr);
}

class Reference
{
public:
  Reference(const GameState &state, ExampleRunner &runner, bool run) : _state(state), _runner(runner), _run(run) {}

  void Library(const CommandLibrary &library)
  {
    _out += Format("\n## %s\n\n", Plain(library.name).c_str());
    _out += Format("Category %s; binary commands bind with priority %d unless they say otherwise.\n",
                   Code(library.records._category).c_str(), library.records._priority);
    if (!library.types.empty())
    {
      _out += "\nTypes:\n\n";
      for (const GameTypeType *type : library.types)
      {
        _out += Format("- %s (%s): %s", Code(type->_name).c_str(), Plain(type->_readableName).c_str(),
                       Plain(type->_description).c_str());
        for (const CommandRefTexts::Note &note : CommandRefTexts::Notes)
          if (strcmp(note.entry, type->_name) == 0) _out += Format(" %s", note.text);
        _out += "\n";
      }
    }
    for (const BinaryOperatorRecord &record : library.binary)
    {
      const BinaryOperator &op = *record._operator;
      std::string syntax = Type(op._leftType) + " " + record._name + " " + Type(op._rightType);
      Heading(syntax, op._retType);
      _out += Format("- operands: %s %s, %s %s; priority %d\n", Plain(record._leftArgName).c_str(),
                     Code(Type(op._leftType)).c_str(), Plain(record._rightArgName).c_str(),
                     Code(Type(op._rightType)).c_str(), record._priority);
      Texts(library, record, syntax, op._retType);
    }
    for (const UnaryFunctionRecord &record : library.unary)
    {
      const UnaryOperator &op = *record._operator;
      std::string syntax = std::string(record._name) + " " + Type(op._argType);
      Heading(syntax, op._retType);
      _out += Format("- operand: %s %s\n", Plain(record._argName).c_str(), Code(Type(op._argType)).c_str());
      Texts(library, record, syntax, op._retType);
    }
    for (const NularOperatorRecord &record : library.nular)
    {
      Heading(record._name, record._operator->_retType);
      Texts(library, record, record._name, record._operator->_retType);
    }
    _records += int(library.binary.size() + library.unary.size() + library.nular.size());
    _types += int(library.types.size());
  }

  // A hand-written section; its code blocks are run and must give the values shown.
  void Section(const CommandRefTexts::Section &section)
  {
    _out += "\n";
    for (const char *c = section.text; *c;)
    {
      int n = 0;
      if (sscanf(c, "@CODE %d@", &n) == 1 && n >= 0 && size_t(n) < section.examples.size())
      {
        const CommandRefTexts::Worked &worked = section.examples[size_t(n)];
        _out += Indented(worked.code);
        if (worked.batch)
        {
          std::string items = worked.batch;
          for (char &c : items)
            if (c == '\n') c = ' ';
          _out += Format("\nrun as a script `batch.zqkvs` by `KvScript -f batch.zqkvs %s`, gives `%s` in its last run.",
                         items.c_str(), worked.result);
        }
        else if (strncmp(worked.result, "error: ", 7) == 0)
          _out += Format("\nstops with the error \"%s\".", worked.result + 7);
        else if (worked.error)
          _out += Format("\nreports the error %s, goes on and gives `%s`.", Code(std::string(worked.error)).c_str(),
                         worked.result);
        else
          _out += Format("\ngives `%s`.", worked.result);
        ExampleRunner::Outcome outcome = !_run          ? ExampleRunner::Outcome{true, "", worked.result}
                                         : worked.batch ? _runner.RunBatch(worked.code, worked.batch)
                                                        : _runner.Run(worked.code);
        if (strncmp(worked.result, "error: ", 7) == 0)
        {
          if (_run && (outcome.runs || outcome.error.find(worked.result + 7) == std::string::npos))
            Fail("code of a section does not stop with the error \"%s\" (%s):\n%s\n", worked.result + 7,
                 outcome.runs ? "it runs" : outcome.error.c_str(), worked.code);
        }
        else if (worked.error)
        {
          if (_run && (outcome.runs || outcome.error.find(worked.error) == std::string::npos ||
                       outcome.result != worked.result))
            Fail("code of a section does not report the error \"%s\" and give %s (%s, %s):\n%s\n", worked.error,
                 worked.result, outcome.runs ? "no error" : outcome.error.c_str(), outcome.result.c_str(),
                 worked.code);
        }
        else if (!outcome.runs || outcome.result != worked.result)
          Fail("code of a section gives %s%s, not %s:\n%s\n", outcome.result.c_str(),
               outcome.runs ? "" : (" (" + outcome.error + ")").c_str(), worked.result, worked.code);
        c = strchr(c + 1, '@') + 1;
        continue;
      }
      _out += *c++;
    }
  }

  void Add(const std::string &text) { _out += text; }
  const std::string &Text() const { return _out; }
  int Records() const { return _records; }
  int Types() const { return _types; }
  int Examples() const { return _examples; }
  int Corrected() const { return _corrected; }
  bool Failed() const { return _failed; }

private:
  const GameState &_state;
  ExampleRunner &_runner;
  bool _run;
  std::string _out;
  int _records = 0;
  int _types = 0;
  int _examples = 0;
  int _corrected = 0;
  bool _failed = false;

  std::string Type(const GameType &type) const { return _state.GetTypeNameRaw(type).Data(); }

  void Fail(const char *format, ...)
  {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    _failed = true;
  }

  void Heading(const std::string &syntax, const GameType &result)
  {
    _out += Format("\n### %s\n\n- result: %s\n", Code(syntax).c_str(), Code(Type(result)).c_str());
  }

  // The texts of a record of any kind; its category when it is not the library's.
  void Texts(const CommandLibrary &library, const auto &record, const std::string &entry, const GameType &result)
  {
    if (strcmp(record._category, library.records._category) != 0)
      _out += Format("- category: %s\n", Code(record._category).c_str());
    if (*record._description) _out += Format("- %s\n", Described(entry, record._description).c_str());
    for (const CommandRefTexts::Note &note : CommandRefTexts::Notes)
      if (entry == note.entry) Note(entry, note);
    if (*record._example)
    {
      _out += Format("- example: %s\n", Code(record._example).c_str());
      if (strstr(record._example, "_namespace"))
        _out += "- the example needs a namespace: `_namespace` stands for one that a program hosting the "
                "language hands out (the check runs it with one). `KvScript` has none to give: there the "
                "example stops with \"Undefined variable _namespace\".\n";
      Example(entry, record._example, GivesValue(Type(result)) && strcmp(record._exampleResult, "Nothing") != 0,
              Decoded(record._exampleResult));
    }
    else if (*record._exampleResult)
      Fail("%s: a stated result without an example\n", entry.c_str());
    if (*record._exampleResult)
      _out += Format("- example result: %s\n", Plain(record._exampleResult).c_str());
  }

  // The description as Markdown, with the words of CommandRefTexts::DescriptionFixes
  // written otherwise.
  std::string Described(const std::string &entry, const char *description)
  {
    std::string text = Plain(description);
    for (const CommandRefTexts::DescriptionFix &fix : CommandRefTexts::DescriptionFixes)
    {
      if (entry != fix.entry) continue;
      std::string from = Plain(fix.from);
      size_t at = text.find(from);
      if (at == std::string::npos)
      {
        Fail("%s: the description no longer says \"%s\": drop its fix\n", entry.c_str(), fix.from);
        continue;
      }
      text.replace(at, from.size(), fix.to);
    }
    return text;
  }

  // A note, and its example with the value it gives, which must be the one stated.
  void Note(const std::string &entry, const CommandRefTexts::Note &note)
  {
    _out += Format("- note: %s\n", note.text);
    if (!note.example) return;
    // A code block inside the list item: six blanks in front of each line.
    _out += Format("- the note's example gives %s:\n\n", Code(note.result).c_str());
    for (const char *line = note.example; *line;)
    {
      const char *end = strchr(line, '\n');
      size_t length = end ? size_t(end - line) : strlen(line);
      _out += "      " + std::string(line, length) + "\n";
      line += length + (end ? 1 : 0);
    }
    _out += "\n";
    if (!_run) return;
    ExampleRunner::Outcome outcome = _runner.Run(note.example, AssignedVariable(note.example));
    if (!outcome.runs)
      Fail("%s: the note's example %s does not run (%s)\n", entry.c_str(), note.example, outcome.error.c_str());
    else
      Compare(entry, note.example, outcome, note.result);
  }

  // Compares the value an example gave with the result its entry states.
  void Compare(const std::string &entry, const std::string &code, const ExampleRunner::Outcome &outcome,
               const std::string &result)
  {
    Stated stated = StatedOf(result);
    bool same = stated.value == "nil" ? outcome.nil : Compact(stated.value) == Compact(outcome.result);
    if (stated.compared && !same)
      Fail("%s: the example %s gives %s, not the stated %s\n", entry.c_str(), code.c_str(), outcome.result.c_str(),
           result.c_str());
  }

  // Runs code as an example, after the prelude: it runs when it gives no error and, where
  // valued and its last statement is the command, a value that is not nil (an example that
  // ends in an assignment: the variable's value).
  ExampleRunner::Outcome RunExample(const std::string &code, bool valued)
  {
    ExampleRunner::Outcome outcome = _runner.Run(code, AssignedVariable(code));
    if (outcome.runs && valued && EndsInCommand(code) && outcome.nil)
    {
      outcome.runs = false;
      outcome.error = "it gives nil";
    }
    return outcome;
  }

  // Runs an example (or the form it is checked in); one that does not run is marked with
  // its corrected form, which must run.
  // valued: the command gives a value (its example's result is not said to be nothing).
  // result: the stated result, which the value must match (StatedOf).
  void Example(const std::string &entry, const char *example, bool valued, const std::string &result)
  {
    _examples++;
    const CommandRefTexts::Correction *correction = FindIn(CommandRefTexts::Corrections, entry, example);
    if (!_run)
    {
      // The marks as the tables give them, nothing run.
      if (correction)
      {
        _corrected++;
        _out += Format("- the example does not run as written; it runs as: %s\n", Code(correction->corrected).c_str());
      }
      return;
    }
    const CommandRefTexts::CheckedAs *checked = FindIn(CommandRefTexts::CheckedForms, entry, example);
    std::string code = checked ? checked->checked : Decoded(example);
    // A form checked with a short time-out gives nil when no peer comes.
    ExampleRunner::Outcome outcome = RunExample(code, valued && !checked);
    if (outcome.runs)
    {
      if (correction) Fail("%s: the example %s runs now: drop its correction\n", entry.c_str(), example);
      Compare(entry, code, outcome, result);
      return;
    }
    if (!correction)
    {
      Fail("%s: the example %s does not run (%s): give it a corrected form\n", entry.c_str(), example,
           outcome.error.c_str());
      _out += Format("- the example does not run as written (%s)\n", Plain(outcome.error.c_str()).c_str());
      return;
    }
    _corrected++;
    _out += Format("- the example does not run as written; it runs as: %s\n", Code(correction->corrected).c_str());
    ExampleRunner::Outcome fixed = RunExample(correction->corrected, valued);
    if (!fixed.runs)
      Fail("%s: the corrected form %s does not run (%s)\n", entry.c_str(), correction->corrected,
           fixed.error.c_str());
    else
      Compare(entry, correction->corrected, fixed, result);
  }
};

// Standard output goes to the null device while examples run (some of them write to it).
class QuietOutput
{
public:
  QuietOutput()
  {
    fflush(stdout);
    _saved = dup(1);
    int null = open(NULL_DEVICE, O_WRONLY);
    if (null >= 0)
    {
      dup2(null, 1);
      close(null);
    }
  }
  ~QuietOutput()
  {
    fflush(stdout);
    if (_saved >= 0)
    {
      dup2(_saved, 1);
      close(_saved);
    }
  }
  QuietOutput(const QuietOutput &) = delete;
  QuietOutput &operator=(const QuietOutput &) = delete;

private:
  int _saved = -1;
};

// GitHub's anchor of a heading's text: lower case; letters, digits, "-" and "_" kept,
// blanks made hyphens, everything else (backticks, "+", ":", ".") dropped.
std::string Slug(const std::string &text)
{
  std::string slug;
  for (char c : text)
  {
    if (isalnum((unsigned char)c) || c == '-' || c == '_') slug += char(tolower((unsigned char)c));
    else if (c == ' ') slug += '-';
  }
  return slug;
}

// The headings of a Markdown text (indented code left out): each heading's text without
// backticks leads to the anchor of its first occurrence; a repeated heading's anchor
// gets "-1", "-2" ... as GitHub gives it.
struct Anchors
{
  std::map<std::string, std::string> byHeading;
  std::set<std::string> all;
};
Anchors AnchorsOf(const std::string &text)
{
  Anchors anchors;
  std::map<std::string, int> seen;
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') continue;
    std::string heading;
    for (char c : line.substr(hashes + 1))
      if (c != '`') heading += c;
    std::string anchor = Slug(line.substr(hashes + 1));
    int n = seen[anchor]++;
    if (n > 0) anchor += "-" + std::to_string(n);
    anchors.all.insert(anchor);
    anchors.byHeading.emplace(heading, anchor);
  }
  return anchors;
}

// A link to an entry or a section by its heading, made an anchor when the whole text is
// there (Resolve).
std::string LinkTo(const char *heading)
{
  bool section = heading[0] == '#';
  std::string text = section ? heading + 1 : heading;
  return "[" + (section ? text : Code(text)) + "](#\x01" + text + "\x02)";
}

// The text with the links of LinkTo made anchors; then every link to an anchor of the
// text must lead to a heading. False, with messages, when one does not.
bool Resolve(std::string &text)
{
  Anchors anchors = AnchorsOf(text);
  bool ok = true;
  for (size_t at = text.find('\x01'); at != std::string::npos; at = text.find('\x01', at))
  {
    size_t end = text.find('\x02', at);
    std::string heading = text.substr(at + 1, end - at - 1);
    auto found = anchors.byHeading.find(heading);
    if (found == anchors.byHeading.end())
    {
      fprintf(stderr, "the index names \"%s\", which no heading has\n", heading.c_str());
      ok = false;
    }
    text.replace(at, end - at + 1, found == anchors.byHeading.end() ? Slug(heading) : found->second);
  }
  for (size_t at = text.find("](#"); at != std::string::npos; at = text.find("](#", at + 1))
  {
    size_t end = text.find(')', at);
    std::string anchor = text.substr(at + 3, end - at - 3);
    if (!anchors.all.count(anchor))
    {
      fprintf(stderr, "the link to #%s leads to no heading\n", anchor.c_str());
      ok = false;
    }
  }
  return ok;
}

// A whole number with a comma between thousands: 16777216 as 16,777,216.
std::string Thousands(long long value)
{
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (size_t i = 0; i < digits.size(); i++)
  {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

// A resolution as a script writes it: 1000, 1e13, 1.1e16 (the exponent without its sign
// and leading zeros, which C run-times write differently: 1e+13, 1e+013).
std::string ScriptNumber(float value)
{
  char text[64];
  snprintf(text, sizeof(text), "%g", double(value));
  std::string out = text;
  size_t e = out.find('e');
  if (e == std::string::npos) return out;
  size_t digits = out.find_first_not_of("+0", e + 1);
  return out.substr(0, e + 1) + (digits == std::string::npos ? "0" : out.substr(digits));
}

// The front page's task index.
std::string TaskIndex()
{
  std::string out = "\n## Tasks\n\nWhere to start for a piece of work: the commands, and the sections of this file, that "
                    "it takes.\n";
  for (const CommandRefTexts::Task &task : CommandRefTexts::Tasks)
  {
    out += Format("\n### %s\n\n%s\n\n", task.title, task.text);
    std::string links;
    for (const char *entry : task.entries) links += (links.empty() ? "" : ", ") + LinkTo(entry);
    out += links + ".\n";
  }
  return out;
}

// The limits in one table, from the code's limit headers.
std::string LimitTable()
{
  std::string out = "\n## Limits\n\nThe fixed limits a script meets, as the code sets them, and what happens past "
                    "each.\n\n| limit | at most | past it |\n|---|---|---|\n";
  for (const CommandRefTexts::Limit &limit : CommandRefTexts::Limits)
    out += Format("| %s | %s | %s |\n", limit.what, Thousands(limit.value).c_str(), limit.past);
  return out;
}

// The special level resolutions, with the names the model library writes for them; each
// name must read back to its resolution. False when one does not.
bool SpecialResolutions(std::string &out)
{
  using namespace KorvaneLib;
  bool ok = true;
  out += "\n## Special level resolutions\n\n"
         "A level's resolution is a number: below " + ScriptNumber(VisualLevelLimit) +
         " a visual level of detail (the nearest level serves a resolution asked for), from there on the special levels "
         "below, whose names the model library reads and writes (a text model file may give a level by its name, and "
         "examples/report.zqkvs prints them). A script gives a special level by its number: `_q3m setActiveSpecial "
         "1e13` makes the geometry level active, `_q3m setResolution 1e15` makes the active level the memory level. "
         "Names are read without case, and blanks, underscores and hyphens are passed over (\"view_cargo_geometry\" "
         "is \"View - Cargo - Geometry\").\n\n| resolution | name |\n|---|---|\n";
  std::vector<float> resolutions = {ViewGunnerResolution, ViewPilotResolution, ViewCargoResolution, GeometryResolution};
  // k * 1e15 in double, then the float nearest to it, as the literal 1.5e16f is
  for (int k = 1; k <= 21; k++) resolutions.push_back(float(double(k) * 1e15));
  for (float r : resolutions)
  {
    std::string name = SpecialLodName(r).Data();
    bool named = SpecialLodResolution(name.c_str()) == r;
    out += Format("| %s | %s |\n", ScriptNumber(r).c_str(),
                  named ? Code(name).c_str() : ("written " + Code(name) + ", read by the names below").c_str());
  }
  // The shadow volumes of the views are read under two names each, and two of them are
  // written as numbers.
  const struct
  {
    const char *name;
    float resolution;
  } alsoRead[] = {{"ShadowVolume - View - Cargo", 1.8e16f},
                  {"View - Pilot - ShadowVolume", 1.9e16f},
                  {"ShadowVolume - View - Pilot", 1.9e16f},
                  {"View - Gunner - ShadowVolume", 2e16f},
                  {"ShadowVolume - View - Gunner", 2e16f}};
  out += "\nRead as well:";
  for (const auto &name : alsoRead)
  {
    if (SpecialLodResolution(name.name) != name.resolution)
    {
      fprintf(stderr, "the name \"%s\" no longer reads as %s\n", name.name, ScriptNumber(name.resolution).c_str());
      ok = false;
    }
    out += Format(" %s is %s%s", Code(name.name).c_str(), ScriptNumber(name.resolution).c_str(),
                  &name == &alsoRead[std::size(alsoRead) - 1] ? ".\n" : ";");
  }
  std::string shadow = SpecialLodName(ShadowVolumeBase + 2).Data(), edit = SpecialLodName(EditBase + 12).Data();
  out += Format("\nNumbered levels: %s + x is shadow volume x and %s + x edit level x, for x from 0 up to %s "
                "(%s is written %s, %s is written %s). In a text model file a name with a hyphen in "
                "front is the negative resolution: \"-Geometry\" is -1e13.\n",
                ScriptNumber(ShadowVolumeBase).c_str(), ScriptNumber(EditBase).c_str(),
                ScriptNumber(NumberedLevelRange).c_str(), ScriptNumber(ShadowVolumeBase + 2).c_str(),
                Code(shadow).c_str(), ScriptNumber(EditBase + 12).c_str(), Code(edit).c_str());
  return ok;
}

// Every routine of callRuntime, in the order the program tries them, with what it does
// and leaves. False when a routine has no text or a text no routine.
bool RoutineTable(std::string &out)
{
  bool ok = true;
  out += "\n## The routines of callRuntime\n\n"
         "`_level callRuntime \"name\"` runs a routine of the model library on the level, in place; the name is "
         "compared without case. Unless the table says otherwise it gives the level back. A name that is none of "
         "these is the error \"Run-time routine has not been found.\" Components are named selections "
         "\"Component01\", \"Component02\" ...: connected parts of the level (points joined by faces); a point "
         "that no face uses is a component of its own.\n\n| name | what it does and leaves |\n|---|---|\n";
  std::set<std::string> names;
  for (const char *name : ObjectDataHandlers::RuntimeRoutineNames())
  {
    names.insert(name);
    const CommandRefTexts::Routine *text = nullptr;
    for (const CommandRefTexts::Routine &routine : CommandRefTexts::Routines)
      if (strcmp(routine.name, name) == 0) text = &routine;
    if (!text)
    {
      fprintf(stderr, "the routine \"%s\" of callRuntime has no text in CommandRefTexts::Routines\n", name);
      ok = false;
      continue;
    }
    std::string shown = name;
    if (!shown.empty() && shown.back() == ' ') shown += "<angle>";
    out += Format("| %s | %s |\n", Code(shown).c_str(), text->text);
  }
  for (const CommandRefTexts::Routine &routine : CommandRefTexts::Routines)
    if (!names.count(routine.name))
    {
      fprintf(stderr, "CommandRefTexts::Routines has \"%s\", which callRuntime does not know\n", routine.name);
      ok = false;
    }
  return ok;
}
} // namespace

// "--no-run": the same text without running anything (the Windows builds, whose tests run
// under wine: examples there open dialogs and message boxes that nobody answers).
int main(int argc, char **argv)
{
  bool run = !(argc > 1 && strcmp(argv[1], "--no-run") == 0);
  EnglishErrorTexts errorTexts;
  GameState state;
  RegisterScriptLibraries(state);

  ExampleRunner runner;
  Reference reference(state, runner, run);
  bool complete = true;
  {
    QuietOutput quiet;
    reference.Add(
      "# KvScript commands\n\n"
      "The script language of `KvScript` and every command of its libraries. The front page: "
      "[Tasks](#tasks), an index by the work at hand; [The language on one page](#the-language-on-one-page); "
      "[Limits](#limits); [Special level resolutions](#special-level-resolutions); "
      "[The routines of callRuntime](#the-routines-of-callruntime); then "
      "[How the examples are run](#how-the-examples-are-run) and the commands, library by library.\n");
    reference.Add(TaskIndex());
    for (const CommandRefTexts::Section &section : CommandRefTexts::FrontSections) reference.Section(section);
    reference.Add(LimitTable());
    std::string generated;
    complete = SpecialResolutions(generated) && complete;
    complete = RoutineTable(generated) && complete;
    reference.Add(generated);
    reference.Add(
      "\n## How the examples are run\n\n"
      "Every command of `KvScript`, from its registration tables: the core library, then the "
      "libraries in the order the program registers them; in each its types, then its binary "
      "commands (`left name right`), unary commands (`name operand`) and nullary commands, in the "
      "order of their records. A type list such as `SCALAR,BOOL` takes either type; `ANY` takes "
      "every value. In a script, `supportInfo \"\"` lists the same commands by name and types. "
      "At the end: [Numbers](#numbers), [Nil](#nil), [Where variables live](#where-variables-live), "
      "[What an error stops](#what-an-error-stops), [Stopping a script](#stopping-a-script), "
      "[Patterns](#patterns) of `exploreFor`, "
      "[Reading a file line by line](#reading-a-file-line-by-line), [Writing a file](#writing-a-file) and "
      "[What a text model file keeps](#what-a-text-model-file-keeps).\n\n"
      "Every example is run when this file is made, in a folder of its own that is also drive P: "
      "and holds the files listed below, after the code below, which gives the variables the examples "
      "use values of their types: a model "
      "`_q3m` whose level `_object` (also `_mesh`, `_level`, `_obj` and `_reference`) holds two boxes, "
      "eleven animation phases and a named selection \"Component01\" (`_sel`, `_selection`), a face "
      "`_face`, a file `_f` (data.txt) open for reading and writing, and numbers, vectors and arrays. "
      "Copied into a script in a folder with these files, and with drive P: mapped to that folder "
      "(on Linux `VEXA_DRIVE_P=$PWD`), the code and an example give what this file says. "
      "Values print as `KvScript` prints a result: a model as its file name, its active level, that "
      "level's resolution and its count of levels (`\"house.q3m\" c:0 r:0 n:1`), a level as its counts of "
      "points, faces and animation phases (`16/12/11`), a face as its texture and material (file names "
      "only, `box_co.paa,`), nil as the name of its type (`string`, `scalar`, `any`; stated as nil). "
      "An example counts as running when it gives no error at all and, where the command gives a value, "
      "a value that is not nil (an example that ends in an assignment: the variable's value); one "
      "that does not run as written is marked so, with a form that does. The stated example result is "
      "the value the example (or its corrected form) gives, as `KvScript` prints a result: strings in "
      "quotes, arrays in brackets, numbers as `str` writes them (blanks outside strings do not "
      "count), sometimes followed by a comment in parentheses that says what the value is or when it "
      "would be another. The value is compared with what the example gives, unless the comment begins "
      "with \"varies\": then it depends on the machine, the folder, the time or a peer, and the value "
      "shown is only an instance. Examples that wait for a "
      "peer are run with a shorter time-out and give nil when none comes. Examples that use "
      "`_namespace` need a namespace, which a program that hosts the language hands out: `KvScript` "
      "has none, and they are marked; they are run with one. This file is generated "
      "(a test fails when it is out of date, when an example or a corrected form stops running, or when "
      "an example gives another value than the one stated); "
      "after a change to a table, write it again with\n\n"
      "    cmake --build build/native --target commandref && build/native/tests/commandref > "
      "docs/commands.md\n\n"
      "The code run before each example:\n\n");
    reference.Add(Indented(CommandRefTexts::Prelude));
    reference.Add("\nThe files in the folder, each with what it holds (its lines end with a line feed):\n");
    for (const CommandRefTexts::ScratchFile &file : CommandRefTexts::ScratchFiles)
    {
      if (!*file.bytes)
        reference.Add(Format("\n%s: empty.\n", Code(file.name).c_str()));
      else
      {
        std::string bytes = file.bytes;
        if (bytes.back() == '\n') bytes.pop_back();
        reference.Add(Format("\n%s:\n\n", Code(file.name).c_str()));
        reference.Add(Indented(bytes.c_str()));
      }
    }
    reference.Library(CoreLibrary);
    for (const CommandLibrary *library : ScriptLibraries) reference.Library(*library);
    reference.Add(Format("\n%d records and %d types in %d libraries; %d examples, %d of them with a "
                         "corrected form.\n",
                         reference.Records(), reference.Types(), int(ScriptLibraries.size()) + 1,
                         reference.Examples(), reference.Corrected()));
    for (const CommandRefTexts::Section &section : CommandRefTexts::Sections) reference.Section(section);
  }
  std::string text = reference.Text();
  complete = Resolve(text) && complete;
  fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0) return 1;
  return reference.Failed() || !complete ? 1 : 0;
}
