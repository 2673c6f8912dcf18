// Script text is outside input: the interpreter must survive any of it. Mutated
// expressions, built from the characters that drive the parser (and no command names,
// so no loop can run), are evaluated under the sanitizers of the native build.

#include "El/Evaluator/GameState.hpp"
#include "tests/common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

// The characters that drive the parser, and no command names (so no loop can run).
constexpr char Alphabet[] = "()[]{},;\"' +-*/^%<>=!&|:$0x1.e_\t\n9";

// A repeatable stream of numbers below a range.
struct Random
{
  uint32_t state;
  uint32_t operator()(uint32_t range)
  {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  }
};

// An interpreter in a context of its own variables, with a global namespace, its
// messages captured.
struct Interpreter
{
  GameState state;
  GameVarSpace variables;
  GameDataNamespace globals{nullptr, RString(), true};
  MessageCapture messages;
  Interpreter() { state.BeginContext(&variables); }
};

TEST(InterpreterFuzz, MutatedExpressionsNeverCrash)
{
  static const char *const seeds[] = {
    "1 + 2 * (3 - [4, 5])", "[[1, [2]], \"a\"\"b\", 'c''d', {e {f} \"}\"}]", "x = $FF; _y = 0x1f; x + _y",
    "((1 < 2) && (3 >= 4)) || !(5 != 6)", "-(1e3 ^ .5) % 7, [ ], 8;",
  };
  Random next{12345};
  Interpreter fixture;
  GameState &interpreter = fixture.state;
  GameVarSpace &variables = fixture.variables;
  GameDataNamespace &globals = fixture.globals;
  MessageCapture &messages = fixture.messages;
  for (int round = 0; round < 20000; round++)
  {
    std::string text = seeds[next(std::size(seeds))];
    for (int edits = 1 + int(next(6)); edits > 0; edits--)
    {
      size_t at = next(uint32_t(text.size() + 1));
      char c = Alphabet[next(sizeof(Alphabet) - 1)];
      switch (next(3))
      {
      case 0: text.insert(at, 1, c); break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:
        if (at < text.size()) text[at] = c;
        break;
      }
    }
    // A fresh context each round: an error would otherwise stop every later text.
    GameVarSpace scope(&variables, false);
    interpreter.BeginContext(&scope);
    interpreter.EvaluateText(text.c_str(), nullptr, &globals);
    interpreter.Evaluate(text.c_str(), &globals);
    interpreter.EndContext();
    messages.lines.clear();
    messages.shown.clear();
  }
  interpreter.EndContext();
  globals._vars.Clear();
  EXPECT_EQ(interpreter.GetContextCount(), 1);
}

// Whether "{" + text + "}" is one block: its braces balanced and its strings closed, as
// the interpreter finds the end of a block.
bool IsOneBlock(const std::string &text)
{
  int depth = 0;
  for (size_t i = 0; i < text.size(); i++)
  {
    char c = text[i];
    if (c == '"' || c == '\'')
    {
      size_t close = text.find(c, i + 1);
      if (close == std::string::npos) return false;
      i = close;
    }
    else if (c == '{')
      depth++;
    else if (c == '}' && --depth < 0)
      return false;
  }
  return depth == 0;
}

// A block written inside another reads its characters where they stand, up to its "}",
// instead of a copy ending with a 0: run in place, a mutated text gives the same value
// and the same messages as run as a text of its own.
TEST(InterpreterFuzz, BlocksReadInPlaceRunAsTheirOwnText)
{
  static const char *const seeds[] = {
    "1 + 2 * (3 - [4, 5])", "[[1, [2]], \"a\"\"b\", 'c''d', {e {f} \"}\"}]", "_x = $FF; _y = 0x1f; _x + _y",
    "((1 < 2) && (3 >= 4)) || !(5 != 6)", "-(1e3 ^ .5) % 7, [ ], 8;", "call {1 + 2} + 3", "_a = 1; _a ==",
  };
  Random next{54321};
  Interpreter fixture;
  GameState &interpreter = fixture.state;
  GameVarSpace &variables = fixture.variables;
  GameDataNamespace &globals = fixture.globals;
  MessageCapture &messages = fixture.messages;
  int compared = 0;
  for (int round = 0; round < 3000; round++)
  {
    std::string text = seeds[next(std::size(seeds))];
    for (int edits = 1 + int(next(4)); edits > 0; edits--)
    {
      size_t at = next(uint32_t(text.size() + 1));
      char c = Alphabet[next(sizeof(Alphabet) - 1)];
      if (next(2)) text.insert(at, 1, c);
      else if (at < text.size()) text[at] = c;
    }
    if (!IsOneBlock(text)) continue;
    std::string results[2], reports[2];
    for (int inPlace = 0; inPlace < 2; inPlace++)
    {
      GameVarSpace scope(&variables, false);
      interpreter.BeginContext(&scope);
      // (an RString, held by its parsed block, as code made at run time is)
      RString run(inPlace ? ("call {" + text + "}").c_str() : text.c_str());
      results[inPlace] = interpreter.EvaluateText(run, nullptr, &globals).GetText().Data();
      interpreter.EndContext();
      for (const auto &line : messages.lines) reports[inPlace] += line.text + "\n";
      messages.lines.clear();
      messages.shown.clear();
    }
    EXPECT_EQ(results[1], results[0]) << text;
    EXPECT_EQ(reports[1], reports[0]) << text;
    compared++;
  }
  interpreter.EndContext();
  globals._vars.Clear();
  EXPECT_GT(compared, 600);
}

} // namespace
