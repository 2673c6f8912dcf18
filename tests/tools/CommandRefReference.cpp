// The entries and sections of the command reference, and the checks of their examples.

#include "CommandRefReference.hpp"

#include "CommandRefExamples.hpp"
#include "CommandRefMarkdown.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace CommandRef
{

void Reference::Library(const CommandLibrary &library)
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
void Reference::Section(const CommandRefTexts::Section &section)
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
        std::string reported = worked.error ? "reports the error " + Code(std::string(worked.error)) + ", " : "";
        _out += Format("\nrun as a script `batch.zqkvs` by `KvScript -f batch.zqkvs %s`, %sgives `%s` in its last run.",
                       items.c_str(), reported.c_str(), worked.result);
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

void Reference::Fail(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  _failed = true;
}

void Reference::Heading(const std::string &syntax, const GameType &result)
{
  _out += Format("\n### %s\n\n- result: %s\n", Code(syntax).c_str(), Code(Type(result)).c_str());
}

// The texts of a record of any kind; its category when it is not the library's.
void Reference::Texts(const CommandLibrary &library, const auto &record, const std::string &entry,
                      const GameType &result)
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
    // "Nothing" states that no value comes, which is false of a command that gives one.
    if (GivesValue(Type(result)) && strcmp(record._exampleResult, "Nothing") == 0)
      Fail("%s: the example's result is stated as Nothing, but the command gives a value: state it\n",
           entry.c_str());
    Example(entry, record._example, GivesValue(Type(result)) && !StatesNil(Decoded(record._exampleResult)),
            Decoded(record._exampleResult));
  }
  else if (*record._exampleResult)
    Fail("%s: a stated result without an example\n", entry.c_str());
  if (*record._exampleResult)
    _out += Format("- example result: %s\n", Plain(record._exampleResult).c_str());
}

// The description as Markdown, with the words of CommandRefTexts::DescriptionFixes
// written otherwise.
std::string Reference::Described(const std::string &entry, const char *description)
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
void Reference::Note(const std::string &entry, const CommandRefTexts::Note &note)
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
void Reference::Compare(const std::string &entry, const std::string &code, const ExampleRunner::Outcome &outcome,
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
ExampleRunner::Outcome Reference::RunExample(const std::string &code, bool valued)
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
void Reference::Example(const std::string &entry, const char *example, bool valued, const std::string &result)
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

} // namespace CommandRef
