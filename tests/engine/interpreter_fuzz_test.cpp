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

TEST(InterpreterFuzz, MutatedExpressionsNeverCrash)
{
  static const char alphabet[] = "()[]{},;\"' +-*/^%<>=!&|:$0x1.e_\t\n9";
  static const char *const seeds[] = {
    "1 + 2 * (3 - [4, 5])", "[[1, [2]], \"a\"\"b\", 'c''d', {e {f} \"}\"}]", "x = $FF; _y = 0x1f; x + _y",
    "((1 < 2) && (3 >= 4)) || !(5 != 6)", "-(1e3 ^ .5) % 7, [ ], 8;",
  };
  uint32_t state = 12345;
  auto next = [&state](uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  };

  GameState interpreter;
  GameVarSpace variables;
  GameDataNamespace globals(nullptr, RString(), true);
  MessageCapture messages;
  interpreter.BeginContext(&variables);
  for (int round = 0; round < 20000; round++)
  {
    std::string text = seeds[next(std::size(seeds))];
    for (int edits = 1 + int(next(6)); edits > 0; edits--)
    {
      size_t at = next(uint32_t(text.size() + 1));
      char c = alphabet[next(sizeof(alphabet) - 1)];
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

} // namespace
