// Test driver of the script engine, which runs a script as the script host does but
// with the core library alone: errors in English, placed in the text as "<stdin>".
//
//   evaltext                 evaluates the script text read from standard input in an
//                            UnlGameState and prints "<result>%s</result>"; every message
//                            of the library goes to standard error, one per line.
//   evaltext --case FILE     runs the script cases of FILE and compares their results and
//                            messages; exit code 0 when all match.
//
// A case file holds cases one after another. A case is its script lines, then
//   // expect: <result>...</result>     the exact result line
//   // error: TEXT                      each message the run sends, in order (none when
//                                       the case lists none)
//   // plain                            (anywhere in the case) run in a plain GameState:
//                                       the while-loop limit, the core library alone
// The script is its lines joined by "\n", with no newline after the last one, so a
// case can end its script with a blank or a semicolon exactly as it means to.

#include "El/Evaluator/EnglishErrorTexts.hpp"
#include "El/Evaluator/GameState.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace
{
// Collects every message of the library as one line of text.
class MessageLines : public AppFrameFunctions
{
public:
  std::vector<std::string> lines;
  bool echo = false;

  void LogMessage(const char *format, va_list args) override { Add(format, args); }
  void ErrorMessage(const char *format, va_list args) override { Add(format, args); }
  void FailureMessage(const char *format, va_list args) override { Add(format, args); }
  void OtherMessage(const char *format, va_list args) override { Add(format, args); }
  void UserErrorMessage(const char *format, va_list args) override { Add(format, args); }
  void LevelErrorMessage(int, const char *format, va_list args) override { Add(format, args); }
  void WarningMessage(const char *format, va_list args) override { Add(format, args); }

private:
  void Add(const char *format, va_list args)
  {
    char buffer[4096];
    buffer[0] = 0;
    NumText::VFormat(buffer, sizeof(buffer) - 1, format, args);
    buffer[sizeof(buffer) - 1] = 0;
    lines.push_back(buffer);
    if (echo) fprintf(stderr, "%s\n", buffer);
  }
};

std::string Run(const std::string &script, bool plain)
{
  GameState *state = plain ? new GameState : new UnlGameState;
  // The host runs its scripts with a local variable space, as here.
  // Each run has global variables of its own, so that cases do not see each other's.
  GameVarSpace variables;
  GameDataNamespace globals(nullptr, RString(), true);
  state->BeginContext(&variables);
  Ref<ScriptSource> source(new ScriptSource(RString("<stdin>"), script.c_str()));
  GameValue result = state->EvaluateSourceText(script.c_str(), source.GetRef(), 0, nullptr, &globals);
  state->EndContext();
  std::string text = std::string("<result>") + result.GetText().Data() + "</result>";
  result.Free();
  delete state;
  globals._vars.Clear();
  return text;
}

const char ExpectTag[] = "// expect: ";
const char ErrorTag[] = "// error: ";
const char PlainTag[] = "// plain";

bool StartsWith(const std::string &line, const char *tag)
{
  return line.compare(0, strlen(tag), tag) == 0;
}

int RunCases(const char *path)
{
  std::ifstream file(path, std::ios::binary);
  if (!file)
  {
    printf("cannot open %s\n", path);
    return 2;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
  {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }

  int cases = 0, failures = 0;
  size_t i = 0;
  while (i < lines.size())
  {
    std::string script, expect;
    std::vector<std::string> errors;
    bool plain = false, first = true;
    size_t startLine = i + 1;
    for (; i < lines.size() && !StartsWith(lines[i], ExpectTag); i++)
    {
      if (lines[i] == PlainTag)
      {
        plain = true;
        continue;
      }
      if (!first) script += "\n";
      script += lines[i];
      first = false;
    }
    if (i >= lines.size())
    {
      // Trailing blank lines end the file; anything else lacks its expectation.
      if (script.find_first_not_of(" \n") != std::string::npos)
      {
        printf("%s:%zu: case without \"%s\"\n", path, startLine, ExpectTag);
        failures++;
      }
      break;
    }
    expect = lines[i++].substr(strlen(ExpectTag));
    for (; i < lines.size() && StartsWith(lines[i], ErrorTag); i++) errors.push_back(lines[i].substr(strlen(ErrorTag)));

    MessageLines messages;
    AppFrameFunctions *previous = CurrentAppFrameFunctions;
    CurrentAppFrameFunctions = &messages;
    std::string result = Run(script, plain);
    CurrentAppFrameFunctions = previous;

    cases++;
    if (result != expect || messages.lines != errors)
    {
      failures++;
      printf("%s:%zu: case failed\n--- script:\n%s\n--- expected: %s\n", path, startLine, script.c_str(),
             expect.c_str());
      for (const std::string &e : errors) printf("    error: %s\n", e.c_str());
      printf("--- got:      %s\n", result.c_str());
      for (const std::string &m : messages.lines) printf("    error: %s\n", m.c_str());
    }
  }
  printf("%d cases, %d failed\n", cases, failures);
  return failures ? 1 : 0;
}
} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  static EnglishErrorTexts texts;
  if (argc == 3 && strcmp(argv[1], "--case") == 0) return RunCases(argv[2]);
  if (argc != 1)
  {
    fprintf(stderr, "usage: evaltext [--case FILE] < script\n");
    return 2;
  }

  std::ostringstream text;
  text << std::cin.rdbuf();
  // Never destroyed: the messages that static objects send at exit go the same way.
  static MessageLines *messages = new MessageLines;
  messages->echo = true;
  CurrentAppFrameFunctions = messages;
  printf("%s\n", Run(text.str(), false).c_str());
  fflush(stdout);
  return 0;
}
