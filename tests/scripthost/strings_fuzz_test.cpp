// Texts and ranges are outside input: random ones, extremes included, must give results
// inside the operand (a run of its characters or elements) under the sanitizers of the
// native build. The exact results are script cases (tests/scripts/libraries/strings.zqkvs).

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/strings/StringsLibrary.hpp"
#include "tests/common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
using namespace StringsHandlers;

// Random texts are sliced, indexed, escaped and split by calling the library handlers directly. An
// array holding 0, 1, 2 and so on, one number per character, is sliced with the same range, so its
// values reveal which positions were chosen. The checks are properties that hold for any input,
// not expected results.
TEST(StringsFuzz, RandomTextsAndRangesStayInsideTheOperand)
{
  static const char alphabet[] = "\\x0nrt7aF9 \"q:.";
  // The fractions exercise rounding, and 1e10 does not fit a 32-bit int, where a plain conversion
  // from float is undefined.
  static const float bounds[] = {-1e10f, -4194305.0f, -9.0f, -3.5f, -2.5f, -1.0f, -0.5f, 0.0f,
                                 0.5f,   1.0f,        1.5f,  2.0f,  3.0f,  7.0f,  20.0f, 1e10f};
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped. The fixed
    // seed makes a failing round repeatable.
    return (seed >> 8) % range;
  };

  UnlGameState state;
  MessageCapture messages;
  for (int round = 0; round < 20000; round++)
  {
    std::string text;
    for (int n = int(next(14)); n > 0; n--) text += alphabet[next(sizeof(alphabet) - 1)];
    GameValue value(text.c_str());
    GameValue items(new GameDataArray);
    for (int i = 0; i < int(text.size()); i++) items.GetData()->GetArrayWritable().Add(GameValue(float(i)));

    GameValue range(new GameDataArray);
    // A range gets one or two bounds, so an omitted second bound is covered too.
    for (int n = 1 + int(next(2)); n > 0; n--)
      range.GetData()->GetArrayWritable().Add(GameValue(bounds[next(std::size(bounds))]));
    GameValue index(bounds[next(std::size(bounds))]);

    GameVarSpace scope(false);
    state.BeginContext(&scope);
    std::string slice = StringSlice(&state, value, range).GetString().Data();
    EXPECT_NE(text.find(slice), std::string::npos) << text;
    GameValue sliced = ArraySlice(&state, items, range);
    const GameArrayType &part = sliced.GetArray();
    // Steps of exactly one prove an unbroken run: [2, 3, 4] passes, [2, 4] does not.
    for (int i = 1; i < part.Size(); i++) EXPECT_EQ(part[i].GetScalar(), part[0].GetScalar() + float(i)) << text;
    EXPECT_EQ(part.Size(), int(slice.size())) << text; // the same run of both
    std::string character = StringAt(&state, value, index).GetString().Data();
    EXPECT_LE(character.size(), 1u);
    EXPECT_NE(text.find(character), std::string::npos);
    EXPECT_LE(CEsc(&state, value).GetString().GetLength(), int(text.size())) << text;
    EXPECT_EQ(SplitPath(&state, value).GetArray().Size(), 4);
    EXPECT_EQ(state.GetLastError(), EvalOK) << text;
    // The context must end before the scope it was given goes out of life at the end of the round.
    state.EndContext();
  }
}

} // namespace
