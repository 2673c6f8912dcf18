// The interpreter's entry points and the core catalogue, driven from C++. Behaviour
// that script text shows by itself is in the script cases (tests/scripts/engine).

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/EvalLimits.hpp"
#include "El/Evaluator/GameDataHelpers.hpp"
#include "tests/common/MessageCapture.hpp"
#include "tests/engine/EngineTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A GameState running with a local variable space, as the script host runs scripts.
struct ScriptRun
{
  UnlGameState state;
  GameVarSpace variables;
  GameDataNamespace globals{nullptr, RString(), true}; ///< kept apart from "default"
  MessageCapture messages;

  ScriptRun() { state.BeginContext(&variables); }
  ~ScriptRun() { state.EndContext(); }
  std::string Eval(const char *text) { return Text(state.EvaluateText(text, nullptr, &globals)); }
};

int ProbeCalls = 0;
GameValue Probe(GameState *, const GameValue &, const GameValue &right)
{
  ProbeCalls++;
  return right;
}

TEST(CoreCatalogue, RecordCountsAndCategory)
{
  EXPECT_EQ(CoreLibrary.binary.size(), 49u);
  EXPECT_EQ(CoreLibrary.unary.size(), 56u);
  EXPECT_EQ(CoreLibrary.nular.size(), 6u);
  for (const BinaryOperatorRecord &record : CoreLibrary.binary)
  {
    EXPECT_STREQ(record._category, "Default");
    EXPECT_STRNE(record._description, "") << record._name;
    EXPECT_STREQ(record._changed, "");
  }
  for (const UnaryFunctionRecord &record : CoreLibrary.unary)
  {
    EXPECT_STREQ(record._category, "Default");
    EXPECT_STRNE(record._description, "") << record._name;
  }
  for (const NularOperatorRecord &record : CoreLibrary.nular) EXPECT_STREQ(record._category, "Default");
  EXPECT_STREQ(CoreLibrary.binary[28]._name, "forEach");
  GameState state;
  EXPECT_STREQ(state.FindBinary("foreach")._overloads[0]._name, "forEach");
  EXPECT_STREQ(CoreLibrary.unary[55]._name, "scriptName");
  EXPECT_STREQ(CoreLibrary.nular[5]._name, "halt");
}

TEST(CoreCatalogue, PrioritiesAndOverloadsByName)
{
  GameState state;
  const struct
  {
    const char *name;
    int priority;
    int overloads;
  } binaries[] = {
    {"^", 9, 1},      {"*", 7, 1},      {"mod", 7, 1},     {"atan2", 7, 1},  {"+", 6, 3},
    {"-", 6, 2},      {"min", 6, 1},    {"else", 5, 1},    {"do", 4, 4},     {"then", 4, 2},
    {"select", 4, 2}, {"count", 4, 1},  {"foreach", 4, 1}, {":", 4, 1},      {"getvariable", 4, 1},
    {"==", 3, 2},     {"!=", 3, 2},     {"<=", 3, 1},      {"&&", 2, 1},     {"and", 2, 1},
    {"||", 1, 1},     {"or", 1, 1},
  };
  for (const auto &b : binaries)
  {
    const BinaryOperatorGroup &group = state.FindBinary(b.name);
    ASSERT_TRUE(state.IsFound(group)) << b.name;
    EXPECT_EQ(group._priority, b.priority) << b.name;
    EXPECT_EQ(group._overloads.Size(), b.overloads) << b.name;
  }
  const struct
  {
    const char *name;
    int overloads;
  } unaries[] = {{"+", 2}, {"-", 1}, {"for", 2}, {"count", 1}, {"call", 1}, {"private", 1}, {"isnil", 1}};
  for (const auto &u : unaries)
  {
    const UnaryFunctionGroup &group = state.FindUnary(u.name);
    ASSERT_TRUE(state.IsFound(group)) << u.name;
    EXPECT_EQ(group._overloads.Size(), u.overloads) << u.name;
  }
  EXPECT_TRUE(state.FindUnary("private")._overloads[0]._operator->_argType == (GameArray | GameString));
  EXPECT_TRUE(state.FindUnary("isnil")._overloads[0]._operator->_argType == GameString);
  EXPECT_TRUE(state.FindUnary("compile")._overloads[0]._operator->_retType == GameString);
  EXPECT_TRUE(state.IsFound(state.FindNular("disableserialization")));
}

TEST(Interpreter, EntryPoints)
{
  ScriptRun run;
  EXPECT_EQ(Text(run.state.Evaluate("1 + 2; 5")), "3");
  EXPECT_EQ(Text(run.state.Evaluate("")), "0");
  EXPECT_EQ(Text(run.state.Evaluate("4, 5")), "4");
  EXPECT_TRUE(run.state.EvaluateBool("1 < 2"));
  EXPECT_FALSE(run.state.EvaluateBool("call {}")); // an empty value reads as false
  EXPECT_TRUE(run.messages.lines.empty());

  // A result that cannot be a truth value: a type error in the calling context.
  EXPECT_FALSE(run.state.EvaluateBool("7"));
  EXPECT_EQ(run.state.GetLastError(), EvalType);
  // A context with local variables keeps its error: nothing more runs in it.
  EXPECT_EQ(run.Eval("x = 1; 2"), "<null>");
  EXPECT_FALSE(run.globals.FindVariable("x"));
}

TEST(Interpreter, RefusedDefaultNamespace)
{
  ScriptRun run;
  GameEvaluationOptions options;
  options._defaultNamespaceAllowed = false;
  EXPECT_EQ(Text(run.state.EvaluateText("1 + 1", &options)), "<null>");
  ASSERT_EQ(run.messages.lines.size(), 1u);
  EXPECT_EQ(run.messages.lines[0].text, "Global namespace not passed during: 1 + 1");
  // Given a namespace, the text runs; the refusal does not outlive the text.
  EXPECT_EQ(Text(run.state.EvaluateText("1 + 1", &options, &run.globals)), "2");
  EXPECT_EQ(Text(run.state.EvaluateText("1 + 2")), "3");
}

TEST(Interpreter, TopLevelContextStartsEachTextClean)
{
  GameState state;
  MessageCapture messages;
  EXPECT_EQ(Text(state.EvaluateText("_x")), "<null>");
  EXPECT_EQ(state.GetLastError(), EvalNamespace);
  EXPECT_EQ(Text(state.EvaluateText("1 + 1")), "2");
  EXPECT_EQ(state.GetLastError(), EvalOK);
  ASSERT_EQ(messages.lines.size(), 3u);
  EXPECT_EQ(messages.lines[2].text, "  Error STR_EVAL_NAMESPACE");
  // The on-screen lines carry the marked statement.
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown.back().text, "'_x|#|': Error STR_EVAL_NAMESPACE");
}

TEST(Interpreter, LocalAssignmentsOption)
{
  ScriptRun run;
  run.Eval("_a = 1");
  GameVarSpace inner(&run.variables, false);
  run.state.BeginContext(&inner);
  GameEvaluationOptions local;
  local._localAssignments = true;
  run.state.EvaluateText("_a = 2", &local);
  EXPECT_EQ(Text(run.state.EvaluateText("_a")), "2");
  run.state.EndContext();
  EXPECT_EQ(run.Eval("_a"), "1"); // the outer variable is untouched
  EXPECT_TRUE(run.messages.lines.empty());
}

TEST(Interpreter, ReadOnlyGlobalIsNoAssignmentTarget)
{
  ScriptRun run;
  run.state.VarSet("fixed", GameValue(1.0f), true, false, &run.globals);
  EXPECT_EQ(run.Eval("fixed = 2"), "<null>");
  EXPECT_EQ(run.state.GetLastError(), EvalBadVar);
}

TEST(Interpreter, ExpressionStackLimit)
{
  ScriptRun run;
  // A flat chain reduces as it goes, however long.
  std::string flat = "1";
  for (int i = 0; i < 2000; i++) flat += " + 1";
  EXPECT_EQ(run.Eval(flat.c_str()), "2001");

  // Every operand opening a parenthesis keeps its entry pending: 256 fit.
  auto nested = [](int count) {
    std::string text;
    for (int i = 0; i < count - 1; i++) text += "1+(";
    text += "1";
    text.append(size_t(count - 1), ')');
    return text;
  };
  EXPECT_EQ(run.Eval(nested(256).c_str()), "256");
  EXPECT_TRUE(run.messages.lines.empty());
  EXPECT_EQ(run.Eval(nested(257).c_str()), "<null>");
  ASSERT_EQ(run.messages.lines.size(), 3u);
  EXPECT_EQ(run.messages.lines[2].text, "  Error STR_EVAL_LINE_LONG");
}

// A text run as code holds at most MaxCodeLength characters, run as statements or as one
// expression; a longer one is refused before any of it is read.
TEST(Interpreter, CodeLengthLimit)
{
  std::string fits(size_t(EvalLimits::MaxCodeLength) - 1, ' ');
  fits += "7";
  std::string over = fits + "8";
  for (bool statements : {true, false})
  {
    ScriptRun run;
    auto evaluate = [&](const std::string &text) {
      return statements ? run.Eval(text.c_str()) : Text(run.state.Evaluate(text.c_str()));
    };
    EXPECT_EQ(evaluate(fits), "7");
    EXPECT_TRUE(run.messages.lines.empty());
    EXPECT_EQ(evaluate(over), "<null>");
    EXPECT_EQ(run.state.GetLastError(), EvalLineLong);
    ASSERT_EQ(run.messages.lines.size(), 3u);
    EXPECT_EQ(run.messages.lines[1].text, "  Error position: <|#|" + std::string(256, ' ') + ">");
  }
}

TEST(Interpreter, NilOperandsCallNoHandler)
{
  ScriptRun run;
  run.state.RegisterBinary(BinaryOperatorRecord(GameScalar, "zz_probe", 6, Probe, GameAny, GameAny, "a", "b", "", "",
                                                "", "", "", "Test"));
  ProbeCalls = 0;
  EXPECT_EQ(run.Eval("nil zz_probe 1"), "scalar");
  EXPECT_EQ(run.Eval("1 zz_probe undefinedName"), "scalar");
  EXPECT_EQ(run.Eval("(call {}) zz_probe 1"), "scalar");
  EXPECT_EQ(ProbeCalls, 0);
  EXPECT_EQ(run.Eval("1 ZZ_PROBE 2"), "2");
  EXPECT_EQ(ProbeCalls, 1);
}

TEST(Interpreter, GlobalVariableNamedLikeAnOperator)
{
  ScriptRun run;
  EXPECT_EQ(run.Eval("mod = 3; mod"), "3");
  EXPECT_EQ(run.Eval("7 mod 2"), "<null>");
  EXPECT_EQ(run.messages.lines.back().text, "  Error STR_EVAL_OPER");
}

GameValue TimesTen(GameState *, const GameValue &arg)
{
  return GameValue(arg.GetScalar() * 10.0f);
}
GameValue Letter(GameState *, const GameValue &)
{
  return GameValue("s");
}

// Unary commands whose names begin as an operand that is no name or symbol does (a local
// name, a number, a hexadecimal number): the reader keeps no overload for such a place,
// yet they are found and applied, run after run of the same block, and looked up again
// when the tables change.
TEST(Interpreter, UnaryCommandsNamedLikeOperands)
{
  const char *const names[] = {"_", "7", "$"};
  for (const char *name : names)
  {
    ScriptRun run;
    run.state.RegisterUnary(UnaryFunctionRecord(GameScalar, name, TimesTen, GameScalar, "x", "", "", "", "", "", "Test"));
    std::string block = std::string("r = 0; f = {r = r + (") + name + " 5)}; call f; call f; r";
    EXPECT_EQ(run.Eval(block.c_str()), "100") << name;
    run.state.RegisterUnary(UnaryFunctionRecord(GameString, name, Letter, GameString, "x", "", "", "", "", "", "Test"));
    EXPECT_EQ(run.Eval("call f; r"), "150") << name;
    std::string text = std::string("[") + name + " 1, " + name + " \"a\"]";
    EXPECT_EQ(run.Eval(text.c_str()), "[10,\"s\"]") << name;
    EXPECT_TRUE(run.messages.lines.empty()) << name;
  }
}

TEST(ControlFlow, WithRunsInTheNamespace)
{
  ScriptRun run;
  GameDataNamespace other(&run.state, "other", true);
  run.state.VarSet("other", GameValue(&other), false, false, &run.globals);
  EXPECT_EQ(run.Eval("with other do {v = 1; w = v + 1}; [v, w]"), "[any,any]");
  GameValue w;
  ASSERT_TRUE(other.VarGet("w", w));
  EXPECT_EQ(Text(w), "2");
  EXPECT_EQ(run.Eval("with nil do {v = 1}; v"), "any");
  run.globals._vars.Clear(); // before other goes
  EXPECT_TRUE(run.messages.lines.empty());
}

TEST(Arrays, SetRefusesToMakeAnArrayHoldItself)
{
  ScriptRun run;
  EXPECT_EQ(run.Eval("_a = [1]; _b = [_a]; _a set [2, _b]; _a"), "<null>");
  ASSERT_FALSE(run.messages.lines.empty());
  EXPECT_NE(run.messages.lines[0].text.find("Recursive array"), std::string::npos);
  EXPECT_EQ(run.messages.lines.back().text, "  Error STR_EVAL_DIM");
  // The growth stays, the item is not stored.
  EXPECT_EQ(run.Eval("_a"), "<null>"); // the context keeps its error
  GameValue a;
  ASSERT_TRUE(run.variables.Get("_a", a));
  EXPECT_EQ(Text(a), "[1,<null>,<null>]");
}

TEST(Loops, PlainStateStopsAnEndlessWhileAfter10000Rounds)
{
  GameState state;
  GameVarSpace variables;
  state.BeginContext(&variables);
  MessageCapture messages;
  GameValue result = state.EvaluateText("_i = 0; call {while {true} do {_i = _i + 1}}; _i");
  EXPECT_EQ(Text(result), "10000");
  ASSERT_EQ(messages.lines.size(), 4u);
  EXPECT_EQ(messages.lines[0].kind, "error");
  EXPECT_EQ(messages.lines[0].text, "Max iteration count exceeded in while loop");
  EXPECT_EQ(messages.lines[3].text, "  Error STR_EVAL_GEN");
  state.EndContext();
}

} // namespace
