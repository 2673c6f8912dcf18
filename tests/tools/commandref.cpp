// commandref: writes the command reference of KvScript (docs/commands.md) on the standard
// output, from the registration tables of the libraries KvScript registers: the core
// library first, then the script libraries in their order; in each library its types,
// then its binary, unary and nullary records in registration order, each with its
// operand and result types, description, example and example result. A test compares the
// checked-in file with this output.

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/program/ScriptLibraries.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Text of the tables as Markdown text: the characters Markdown would read as markup are
// escaped, and line ends become blanks.
std::string Plain(const char *text)
{
  std::string out;
  for (const char *c = text; *c; c++)
  {
    switch (*c)
    {
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    case '\r': break;
    case '\n': out += ' '; break;
    case '\\': case '`': case '*': case '_': case '[': case ']': case '|': case '#':
      out += '\\';
      out += *c;
      break;
    default: out += *c;
    }
  }
  return out;
}

// Text of the tables as a code span, fenced by more backticks than it holds in a row.
std::string Code(const char *text)
{
  int run = 0, longest = 0;
  std::string body;
  for (const char *c = text; *c; c++)
  {
    run = *c == '`' ? run + 1 : 0;
    if (run > longest) longest = run;
    body += *c == '\n' || *c == '\r' ? ' ' : *c;
  }
  std::string fence(longest + 1, '`');
  bool pad = body.empty() || body.front() == '`' || body.back() == '`';
  return pad ? fence + " " + body + " " + fence : fence + body + fence;
}

class Reference
{
public:
  explicit Reference(const GameState &state) : _state(state) {}

  void Library(const CommandLibrary &library)
  {
    std::printf("\n## %s\n\n", Plain(library.name).c_str());
    std::printf("Category %s; binary commands bind with priority %d unless they say otherwise.\n",
                Code(library.records._category).c_str(), library.records._priority);
    if (!library.types.empty())
    {
      std::printf("\nTypes:\n\n");
      for (const GameTypeType *type : library.types)
        std::printf("- %s (%s): %s\n", Code(type->_name).c_str(), Plain(type->_readableName).c_str(),
                    Plain(type->_description).c_str());
    }
    for (const BinaryOperatorRecord &record : library.binary)
    {
      const BinaryOperator &op = *record._operator;
      std::string syntax = Type(op._leftType) + " " + record._name + " " + Type(op._rightType);
      Heading(syntax, op._retType);
      std::printf("- operands: %s %s, %s %s; priority %d\n", Plain(record._leftArgName).c_str(),
                  Code(Type(op._leftType).c_str()).c_str(), Plain(record._rightArgName).c_str(),
                  Code(Type(op._rightType).c_str()).c_str(), record._priority);
      Texts(library, record);
    }
    for (const UnaryFunctionRecord &record : library.unary)
    {
      const UnaryOperator &op = *record._operator;
      Heading(std::string(record._name) + " " + Type(op._argType), op._retType);
      std::printf("- operand: %s %s\n", Plain(record._argName).c_str(), Code(Type(op._argType).c_str()).c_str());
      Texts(library, record);
    }
    for (const NularOperatorRecord &record : library.nular)
    {
      Heading(record._name, record._operator->_retType);
      Texts(library, record);
    }
    _records += int(library.binary.size() + library.unary.size() + library.nular.size());
    _types += int(library.types.size());
  }

  int Records() const { return _records; }
  int Types() const { return _types; }

private:
  const GameState &_state;
  int _records = 0;
  int _types = 0;

  std::string Type(const GameType &type) const { return _state.GetTypeNameRaw(type).Data(); }

  void Heading(const std::string &syntax, const GameType &result) const
  {
    std::printf("\n### %s\n\n- result: %s\n", Code(syntax.c_str()).c_str(), Code(Type(result).c_str()).c_str());
  }

  // The texts of a record of any kind; its category when it is not the library's.
  static void Texts(const CommandLibrary &library, const auto &record)
  {
    if (strcmp(record._category, library.records._category) != 0)
      std::printf("- category: %s\n", Code(record._category).c_str());
    if (*record._description) std::printf("- %s\n", Plain(record._description).c_str());
    if (*record._example) std::printf("- example: %s\n", Code(record._example).c_str());
    if (*record._exampleResult)
      std::printf("- example result: %s\n", Plain(record._exampleResult).c_str());
  }
};
} // namespace

int main()
{
  GameState state;
  RegisterScriptLibraries(state);

  Reference reference(state);
  std::printf("# KvScript commands\n\n"
              "Every command of `KvScript`, from its registration tables: the core library, then the "
              "libraries in the order the program registers them; in each its types, then its binary "
              "commands (`left name right`), unary commands (`name operand`) and nullary commands, in the "
              "order of their records. A type list such as `SCALAR,BOOL` takes either type; `ANY` takes "
              "every value. In a script, `supportInfo \"\"` lists the same commands by name and types.\n\n"
              "This file is generated (a test fails when it is out of date); after a change to a table, "
              "write it again with\n\n"
              "    cmake --build build/native --target commandref && build/native/tests/commandref > "
              "docs/commands.md\n");
  reference.Library(CoreLibrary);
  for (const CommandLibrary *library : ScriptLibraries) reference.Library(*library);
  std::printf("\n%d records and %d types in %d libraries.\n", reference.Records(), reference.Types(),
              int(ScriptLibraries.size()) + 1);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
