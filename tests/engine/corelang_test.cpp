// Core commands on texts, arrays, exceptions, scopes and variables that the script
// cases cannot show: failure reports with source positions, read-only arrays, namespace
// values, what a failed command leaves behind, and texts longer than the conversion
// buffers.

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/GameDataHelpers.hpp"
#include "El/Evaluator/GameState.hpp"
#include "tests/common/MessageCapture.hpp"
#include "tests/engine/EngineTestSupport.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// A GameState running scripts in one local variable space, each run in a context of
// its own, as the host runs them.
class ScriptRun
{
public:
  UnlGameState state;
  GameVarSpace space;

  std::string Run(const std::string &text)
  {
    state.BeginContext(&space);
    std::string result = Text(state.EvaluateText(text.c_str()));
    state.EndContext();
    return result;
  }
  GameValue Get(const char *name)
  {
    GameValue value;
    space.Get(name, value);
    return value;
  }
};

std::string Repeat(const std::string &text, int count)
{
  std::string all;
  for (int i = 0; i < count; i++) all += text;
  return all;
}

bool HasLine(const MessageCapture &messages, const char *kind, const std::string &end)
{
  for (const MessageCapture::Line &line : messages.lines)
    if (line.kind == kind && line.text.size() >= end.size() &&
        line.text.compare(line.text.size() - end.size(), end.size(), end) == 0)
      return true;
  return false;
}

TEST(ArrayCommands, SetRefusesAValueThatHoldsTheArray)
{
  MessageCapture messages;
  ScriptRun run;
  // Directly, through another array, and past the end: the growth stays, the item is
  // not stored.
  EXPECT_EQ("[1,2]", run.Run("_a = [1,2]; call {_a set [0, _a]}; _a"));
  EXPECT_EQ("[[1,2]]", run.Run("_b = [_a]; call {_a set [1, _b]}; _b"));
  EXPECT_EQ("[1,2,<null>,<null>,<null>,<null>]", run.Run("call {_a set [5, _a]}; _a"));
  EXPECT_TRUE(HasLine(messages, "failure", " : Recursive array"));
  EXPECT_TRUE(HasLine(messages, "error", "Error STR_EVAL_DIM"));
  // Printing a self-holding array built some other way still ends.
  EXPECT_EQ("[[1]]", run.Run("_c = [1]; _d = [_c]; _d"));
}

TEST(ArrayCommands, ReadOnlyArraysDoNotChange)
{
  MessageCapture messages;
  ScriptRun run;
  GameValue fixed = MakeArray({GameValue(1.0f), GameValue(2.0f)});
  fixed.GetData()->SetReadOnly(true);
  run.space.DeclareLocal("_r");
  run.space.Set("_r", fixed, false);
  EXPECT_EQ("[1,2]", run.Run("call {_r resize 0}; call {_r set [0, 5]}; call {_r set [3, 5]}; _r"));
  int badVar = 0;
  for (const MessageCapture::Line &line : messages.lines) badVar += line.text == "  Error STR_EVAL_BAD_VAR";
  EXPECT_EQ(3, badVar);
  // The new arrays of "+" and "-" are writable.
  EXPECT_EQ("[1,2,3]", run.Run("_s = _r + []; _s set [2, 3]; _s"));
}

TEST(ArrayCommands, IndexesFromTheLimitUpAllocateNothing)
{
  MessageCapture messages;
  ScriptRun run;
  run.Run("_a = [1, 2]");
  GameValue array = run.Get("_a");
  int capacity = array.GetArray().MaxSize();
  for (const char *script : {"_a resize 16777218", "_a resize 1e9", "_a set [16777216, 0]", "_a set [1e30, 0]",
                             "_a resize -16777218", "_a set [-1e30, 0]"})
  {
    messages.lines.clear();
    EXPECT_EQ("<null>", run.Run(script)) << script;
    EXPECT_TRUE(HasLine(messages, "error", "Error STR_EVAL_DIV_ZERO")) << script;
    EXPECT_EQ(2, array.GetArray().Size()) << script;
    EXPECT_EQ(capacity, array.GetArray().MaxSize()) << script;
  }
}

TEST(Variables, PrivateStopsAtTheFirstBadName)
{
  MessageCapture messages;
  ScriptRun run;
  run.Run("private [\"_a\", 1, \"_b\"]");
  EXPECT_TRUE(run.space._vars.NotNull(run.space._vars.Get("_a")));
  EXPECT_TRUE(run.space._vars.IsNull(run.space._vars.Get("_b")));
  run.Run("private [\"_C\", \"d\", \"_e\"]");
  EXPECT_TRUE(run.space._vars.NotNull(run.space._vars.Get("_c")));
  EXPECT_TRUE(run.space._vars.IsNull(run.space._vars.Get("_e")));
  EXPECT_TRUE(HasLine(messages, "error", "Error STR_EVAL_NAMESPACE"));
}

TEST(Variables, NamespaceValues)
{
  MessageCapture messages;
  ScriptRun run;
  GameDataNamespace ns(nullptr, RString("test"), true);
  run.space.DeclareLocal("_n");
  run.space.Set("_n", GameValue(&ns), false);
  EXPECT_EQ("[1,<null>]", run.Run("_n setVariable [\"V\", 1]; [_n getVariable \"v\", _n getVariable \"w\"]"));
  GameValue stored;
  EXPECT_TRUE(ns.VarGet("v", stored));
  EXPECT_EQ("1", Text(stored));
  // Only the namespace's own table: a global of "default" is not found through it.
  EXPECT_EQ("<null>", run.Run("zzOnlyGlobal = 2; _n getVariable \"zzOnlyGlobal\""));
  // with ... do makes it the namespace of globals.
  EXPECT_EQ("3", run.Run("with _n do {w = 3}; _n getVariable \"W\""));

  EXPECT_EQ("<null>", run.Run("_n setVariable [\"a\"]"));
  EXPECT_TRUE(HasLine(messages, "error", "Error STR_EVAL_DIM"));
  messages.lines.clear();
  EXPECT_EQ("<null>", run.Run("_n setVariable [1, 2]"));
  EXPECT_TRUE(HasLine(messages, "error", "Error setVariable: STR_EVAL_TYPE"));
  run.space._vars.Clear();
}

TEST(Diagnostics, EchoReachesTheLogAsItStands)
{
  MessageCapture messages;
  ScriptRun run;
  run.Run("echo \"100%s %d done\"; echo nil");
  ASSERT_EQ(1u, messages.lines.size());
  EXPECT_EQ("log", messages.lines[0].kind);
  EXPECT_EQ("100%s %d done", messages.lines[0].text);
}

// Statements always run with a namespace; a handler called without one reports it and
// takes the global namespace.
TEST(Diagnostics, IsNilWithoutANamespaceReportsTheAssertion)
{
  MessageCapture messages;
  ScriptRun run;
  run.state.BeginContext(&run.space);
  GameDataNamespace *previous = run.state.SwitchNamespace(nullptr);
  EXPECT_EQ("true", Text(CoreHandlers::IsNil(&run.state, GameValue("zzNeverSet"))));
  EXPECT_EQ("false", Text(CoreHandlers::IsNil(&run.state, GameValue("1"))));
  run.state.SwitchNamespace(previous);
  run.state.EndContext();
  EXPECT_TRUE(HasLine(messages, "failure", " : Assertion failed 'globals'"));
}

// Texts longer than the conversion buffers, of characters of every UTF-8 length; three
// bytes a unit must fit whatever the length.
TEST(TextConversions, LongTextsOfWideCharacters)
{
  MessageCapture messages;
  ScriptRun run;
  for (int count : {341, 342, 1023, 1024, 1025, 5000})
  {
    std::string euros = Repeat("\xE2\x82\xAC", count);
    EXPECT_EQ("\"" + euros + "\"", run.Run("toUpper \"" + euros + "\"")) << count;
    EXPECT_EQ("\"" + euros + "\"", run.Run("toString toArray \"" + euros + "\"")) << count;
    EXPECT_EQ("\"" + Repeat("\xC3\x89", count) + "\"", run.Run("toUpper \"" + Repeat("\xC3\xA9", count) + "\""));
    EXPECT_EQ("\"" + Repeat("\xF0\x9F\x98\x80", count) + "\"",
              run.Run("toLower toString toArray \"" + Repeat("\xF0\x9F\x98\x80", count) + "\""));
  }
  EXPECT_TRUE(messages.lines.empty()) << messages.Joined();
}

} // namespace

namespace
{

/// A text whose equality ignores the case of A-Z: a class of the text type that keeps
/// an equality of its own, as a library's class may.
class LooseText : public GameDataString
{
public:
  explicit LooseText(const char *text) : GameDataString(RString(text)) {}
  bool IsEqualTo(const GameData *other) const override
  {
    std::string a = GetString().Data(), b = other->GetString().Data();
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
      if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
  }
  const char *GetTypeName() const override { return "loose"; }
};

/// An "if" derived with an equality of its own (equal to every "if"): it gives no key of
/// its own, and compares one by one.
class AnyIf : public GameDataIf
{
public:
  explicit AnyIf(bool value) : GameDataIf(value) {}
  bool IsEqualTo(const GameData *) const override { return true; }
};

/// Values of every class that "-" meets: numbers held in the handle and as objects (0,
/// -0, a NaN), truth values both ways and "if" values (one of an equality of its own),
/// texts, code, texts of their own equality, nils, empty values, nothing and arrays.
std::vector<GameValue> SubtractionPool()
{
  const float nan = std::nanf("");
  std::vector<GameValue> pool;
  for (float x : {0.0f, -0.0f, 1.0f, 2.5f, nan}) pool.push_back(GameValue(x));
  for (float x : {0.0f, -0.0f, 1.0f, nan}) pool.push_back(MakeGameValue<GameDataScalar>(x));
  for (bool b : {true, false}) pool.push_back(GameValue(b));
  pool.push_back(MakeGameValue<GameDataBool>(true));
  pool.push_back(MakeGameValue<GameDataIf>(true));
  pool.push_back(MakeGameValue<GameDataIf>(false));
  pool.push_back(MakeGameValue<AnyIf>(false));
  for (const char *t : {"a", "A", "", "ab"}) pool.push_back(GameValue(t));
  pool.push_back(MakeGameValue<GameDataCode>(nullptr, nullptr, 0)); // (its text is empty)
  for (const char *t : {"a", "B"}) pool.push_back(MakeGameValue<LooseText>(t));
  pool.push_back(MakeNil(GameScalar));
  pool.push_back(MakeNil(GameString));
  pool.push_back(GameValue());
  pool.push_back(MakeGameValue<GameDataNothing>());
  pool.push_back(MakeArray({GameValue(1.0f)}));
  return pool;
}

std::vector<std::string> DebugTexts(const GameValue &array)
{
  std::vector<std::string> texts;
  const GameArrayType &items = array.GetArray();
  for (int i = 0; i < items.Size(); i++) texts.push_back(items[i].GetDebugText().Data());
  return texts;
}

TEST(ArrayCommands, SubtractionByTablesGivesWhatTheWalkGives)
{
  const std::vector<GameValue> pool = SubtractionPool();
  UnlGameState state;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 400; round++)
  {
    GameArrayType left, right;
    for (uint32_t i = 0, n = next(12); i < n; i++) left.Add(pool[next(uint32_t(pool.size()))]);
    for (uint32_t i = 0, n = next(8); i < n; i++) right.Add(pool[next(uint32_t(pool.size()))]);
    GameValue a(left), b(right);
    GameValue fast = CoreHandlers::ArraySubtract(&state, a, b);
    GameValue plain = CoreHandlers::ArraySubtractPlain(&state, a, b);
    ASSERT_EQ(DebugTexts(fast), DebugTexts(plain)) << Text(a) << " - " << Text(b);
  }
  // The asymmetric equality: a left item of its own class decides, a plain text on the
  // left compares exactly.
  GameValue loose = MakeGameValue<LooseText>("a");
  EXPECT_EQ(Text(CoreHandlers::ArraySubtract(&state, MakeArray({loose, GameValue("a")}), MakeArray({GameValue("A")}))),
            "[\"a\"]");
  EXPECT_EQ(Text(CoreHandlers::ArraySubtract(&state, MakeArray({GameValue("A")}), MakeArray({loose}))), "[\"A\"]");
}

} // namespace
