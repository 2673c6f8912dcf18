/*
 * Exercises GameState, the interpreter's central object, without a running game: its operator
 * tables, context stack, variables, namespaces, exceptions, error texts and debugger calls. Small
 * handlers that hand back an operand or a constant stand behind the operators registered here, so
 * a result shows which handler ran. Tests build their own GameState, often several, because the
 * first error raised in a context stays and would hide the next. Global variables do not belong to
 * a state: they live in the default namespace, which all these states share, so values set by one
 * test are still there for the next. Expected error texts are bare keys such as STR_EVAL_DIM
 * unless a LocalizeTable is alive in the test.
 */
#include "El/Evaluator/GameDataHelpers.hpp"
#include "tests/common/MessageCapture.hpp"
#include "tests/engine/EngineTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Gives its operand back, so a call with 4 yields 4 and the argument's way through the handler can
// be checked.
GameValue TakeFirst(GameState *, const GameValue &arg)
{
  return arg;
}
// Gives the right operand back, so "5 zz_right 7" yields 7; that value can come neither from the
// left operand nor from a sum.
GameValue TakeSecond(GameState *, const GameValue &, const GameValue &right)
{
  return right;
}
// GiveOne and GiveTwo differ in their result alone, which tells apart two records registered under
// the same key.
GameValue GiveOne(GameState *)
{
  return GameValue(1.0f);
}
GameValue GiveTwo(GameState *)
{
  return GameValue(2.0f);
}

// The return type is the argument type, because TakeFirst returns what it is given.
UnaryFunctionRecord Unary(const char *name, const GameType &arg)
{
  return UnaryFunctionRecord(arg, name, TakeFirst, arg, "x", "", "", "", "", "", "Test");
}
// The result type is the right operand's type, in step with TakeSecond; a different handler here
// would need a different first argument.
BinaryOperatorRecord Binary(const char *name, int priority, const GameType &left, const GameType &right)
{
  return BinaryOperatorRecord(right, name, priority, TakeSecond, left, right, "a", "b", "", "", "", "", "", "Test");
}
NularOperatorRecord Nular(const char *name, NularFunction function)
{
  return NularOperatorRecord(GameScalar, name, function, "", "", "", "", "", "Test");
}

// A record built by hand has its spelled name but no key. Registration stores a copy and fills in
// the key: the lower-case name as an interned string, so equal keys are the same string object and
// the test compares addresses, not characters.
TEST(CommandRecords, RegisteredCopiesAreKeyedByTheInternedLowerCaseName)
{
  BinaryOperatorRecord upper = Binary("zz_setVariable", 4, GameNamespace, GameArray);
  EXPECT_STREQ(upper._name, "zz_setVariable");
  // The key is still empty at this point, since it is registration that sets it in the stored
  // copy.
  EXPECT_TRUE(upper._lowerName.IsEmpty());
  EXPECT_TRUE(upper._operator->_rightType == GameArray);
  GameState state;
  state.RegisterBinary(upper);
  state.RegisterNular(Nular("zz_Pi", GiveOne));
  const BinaryOperatorGroup &group = state.FindBinary("zz_setvariable");
  ASSERT_TRUE(state.IsFound(group));
  EXPECT_STREQ(group._name, "zz_setVariable");
  EXPECT_EQ(group._lowerName.GetRef(), InternName("zz_setvariable").GetRef());
  EXPECT_EQ(group._overloads[0]._lowerName.GetRef(), group._lowerName.GetRef());
  // The copy keeps the spelling and the handler object of the original; the key is what
  // registration adds.
  EXPECT_EQ(group._overloads[0]._name, upper._name);
  EXPECT_EQ(group._overloads[0]._operator.GetRef(), upper._operator.GetRef());
  EXPECT_EQ(state.FindNular("zz_pi")._lowerName.GetRef(), InternName("zz_pi").GetRef());
}

// Copying a record copies a counted reference to its handler, not the handler: the count goes from
// 1 to 2 while the copy lives and back to 1 when its block ends. The call at the end shows that
// the handler outlives the copy.
TEST(CommandRecords, CopiesShareTheHandlerObject)
{
  UnaryFunctionRecord original = Unary("zz_sin", GameArray | GameString);
  EXPECT_EQ(original._operator->RefCounter(), 1);
  EXPECT_TRUE(original._operator->_argType.IsSet());
  {
    UnaryFunctionRecord copy(original);
    EXPECT_EQ(copy._operator.GetRef(), original._operator.GetRef());
    EXPECT_EQ(copy._name, original._name);
    EXPECT_EQ(original._operator->RefCounter(), 2);
  }
  EXPECT_EQ(original._operator->RefCounter(), 1);
  GameState state;
  EXPECT_EQ(Text(original._operator->Call(&state, GameValue(4.0f))), "4");
}

// Records whose names differ only in case fall into one group and become its overloads in the
// order of registration. The group takes its displayed name and its priority from the first
// record. Nular operators have no overloads, so there a second record under the same key is
// dropped.
TEST(Registries, GroupsAndOverloads)
{
  GameState state;
  state.RegisterUnary(Unary("zz_abs", GameScalar));
  state.RegisterUnary(Unary("zz_abs", GameArray));
  // The upper-case spelling is lowered on registration and joins the two records above as overload
  // 2; the group's name remains "zz_abs".
  state.RegisterUnary(Unary("ZZ_ABS", GameBool));
  const UnaryFunctionGroup &abs = state.FindUnary("zz_abs");
  ASSERT_TRUE(state.IsFound(abs));
  EXPECT_STREQ(abs._name, "zz_abs");
  ASSERT_EQ(abs._overloads.Size(), 3);
  EXPECT_TRUE(abs._overloads[0]._operator->_argType == GameScalar);
  EXPECT_TRUE(abs._overloads[2]._operator->_argType == GameBool);
  EXPECT_EQ(abs._overloads[2]._lowerName.GetRef(), abs._lowerName.GetRef());
  // A failed lookup still returns a reference, so IsFound has to be asked before the group is
  // used.
  EXPECT_FALSE(state.IsFound(state.FindUnary("zz_missing")));
  EXPECT_FALSE(state.IsFound(state.FindUnary("ZZ_ABS"))); // keys are lower case

  BinaryOperatorRecord binaries[] = {
    Binary("zz_Plus", 6, GameScalar, GameScalar),
    Binary("zz_plus", 2, GameString, GameString),
    Binary("zz_plus", 6, GameArray, GameArray),
  };
  state.RegisterBinaryArray(binaries, 3);
  const BinaryOperatorGroup &plus = state.FindBinary("zz_plus");
  ASSERT_TRUE(state.IsFound(plus));
  EXPECT_STREQ(plus._name, "zz_Plus");
  // The second record asks for priority 2, but the group keeps the 6 of the first one.
  EXPECT_EQ(plus._priority, 6);
  EXPECT_EQ(plus._overloads.Size(), 3);
  EXPECT_TRUE(plus._overloads[1]._operator->_leftType == GameString);

  NularOperatorRecord nulars[] = {Nular("zz_pi", GiveOne), Nular("zz_PI", GiveTwo)};
  state.RegisterNularArray(nulars, 2);
  const NularOperatorRecord &pi = state.FindNular("zz_pi");
  ASSERT_TRUE(state.IsFound(pi));
  EXPECT_EQ(Text(pi._operator->Call(&state)), "1"); // the first record stays
  EXPECT_FALSE(state.IsFound(state.FindNular("zz_e")));
}

// Checks what a new state holds before anything is registered: the core types in their fixed
// order, and the limit on while loops, which differs between the two state classes.
TEST(Registries, TypesAndPolicies)
{
  GameState state;
  const AutoArray<const GameTypeType *> &types = state.GetTypes();
  ASSERT_EQ(types.Size(), CoreTypeCount);
  EXPECT_STREQ(types[0]->_name, "SCALAR");
  EXPECT_STREQ(types[12]->_name, "WITH");
  EXPECT_EQ(state.GetMaxWhileIterations(), 10000);
  UnlGameState unlimited;
  EXPECT_EQ(unlimited.GetMaxWhileIterations(), 0);

  MessageCapture capture;
  // The text holds a conversion with no argument to go with it. It has to arrive unchanged, so
  // Echo must not treat its text as a format.
  state.Echo("100%d done");
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].kind, "log");
  EXPECT_EQ(capture.lines[0].text, "100%d done");
}

// A new state has one context and room for 64. The 65th raises the capacity by half, to 96, and
// the stack returns to 64 when the count falls below half of that. Since growing happens at 65 and
// shrinking at 47, a script that goes in and out of one block near either mark does not move the
// stack each time.
TEST(Contexts, StackGrowsPastItsInlineStorageAndShrinksBack)
{
  GameState state;
  EXPECT_EQ(state.GetContextCount(), 1);
  EXPECT_EQ(state.GetContextCapacity(), 64);
  while (state.GetContextCount() < 64) state.BeginContext(nullptr);
  EXPECT_EQ(state.GetContextCapacity(), 64);
  state.BeginContext(nullptr); // the 65th
  EXPECT_EQ(state.GetContextCount(), 65);
  EXPECT_EQ(state.GetContextCapacity(), 96);
  while (state.GetContextCount() > 48) state.EndContext();
  // 48 of 96 is exactly half, which is not yet few enough to shrink.
  EXPECT_EQ(state.GetContextCapacity(), 96);
  state.EndContext(); // 47 of 96: back inside
  EXPECT_EQ(state.GetContextCount(), 47);
  EXPECT_EQ(state.GetContextCapacity(), 64);
  while (state.GetContextCount() > 1) state.EndContext();
  EXPECT_EQ(state.GetLastError(), EvalOK);
}

// The bottom context cannot be ended. One call too many gives a single message and leaves both the
// count and the context object as they were.
TEST(Contexts, UnderflowIsReportedAndChangesNothing)
{
  GameState state;
  GameEvaluator *bottom = state.GetContext();
  // The capture has to exist before the call whose message it is to collect.
  MessageCapture capture;
  state.EndContext();
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].kind, "user");
  EXPECT_EQ(capture.lines[0].text, "GameState context stack underflow");
  EXPECT_EQ(state.GetContextCount(), 1);
  EXPECT_EQ(state.GetContext(), bottom);
}

// An error belongs to the context in which it was raised and goes away with it. A caller that
// needs the error must read it before EndContext.
TEST(Contexts, ErrorsStayInTheirContext)
{
  GameState state;
  GameVarSpace space(false);
  state.BeginContext(&space);
  EXPECT_EQ(state.GetLocalVariables(), &space);
  state.SetEvalError(EvalDim);
  state.EndContext();
  EXPECT_EQ(state.GetLastError(), EvalOK);
  // The bottom context has no local variables, which is why the tests of locals begin a context
  // with a space first.
  EXPECT_EQ(state.GetLocalVariables(), nullptr);
}

// Fills the stack up to MaxContextDepth, which is still allowed, and then asks for one more. That
// request raises a stack overflow both in the caller's context and in the one now current, and
// later contexts begun on top still report it.
TEST(Contexts, DepthLimitStopsRunawayNesting)
{
  GameState state;
  while (state.GetContextCount() < EvalLimits::MaxContextDepth) state.BeginContext(nullptr);
  EXPECT_EQ(state.GetLastError(), EvalOK);
  // Taken before the refused call, because afterwards GetContext need not give the caller's
  // context.
  GameEvaluator *caller = state.GetContext();
  state.BeginContext(nullptr);
  EXPECT_EQ(state.GetLastError(), EvalStackOverflow);
  EXPECT_EQ(caller->_error, EvalStackOverflow);
  // The key is the prefix STR_EVAL_ and the error's name, blank included, as GetEvalErrorName
  // gives it for code 31.
  EXPECT_STREQ(caller->_errorText, "STR_EVAL_STACK OVERFLOW");
  // The refused context has local variables, so starting a text there keeps the error.
  EXPECT_NE(state.GetLocalVariables(), nullptr);
  GameVarSpace space(false);
  // Beginning a context normally starts without an error; here the overflow must carry over, or
  // the nested text would run on as if nothing had happened.
  state.BeginContext(&space);
  EXPECT_EQ(state.GetLocalVariables(), &space);
  EXPECT_EQ(state.GetLastError(), EvalStackOverflow);
  while (state.GetContextCount() > 1) state.EndContext();
  EXPECT_EQ(state.GetContextCapacity(), 64);
}

// The result is the position in the context stack counted from 0 at the bottom: outer is at 1,
// middle at 2, inner at 3. Two scopes are called "main", so 3 is found first, and 1 once the inner
// context has ended. Scope names are compared with their case, unlike variable names, and -1 means
// no match.
TEST(Contexts, FindScopeGivesTheInnermostMatch)
{
  GameState state;
  GameVarSpace outer(false), middle(&outer, false), inner(&middle, false);
  outer._scopeName = "main";
  inner._scopeName = "main";
  state.BeginContext(&outer);
  state.BeginContext(&middle);
  state.BeginContext(&inner);
  EXPECT_EQ(state.FindScope("main"), 3);
  EXPECT_EQ(state.FindScope("Main"), -1);
  EXPECT_EQ(state.FindScope("other"), -1);
  state.EndContext();
  EXPECT_EQ(state.FindScope("main"), 1);
  state.EndContext();
  state.EndContext();
}

// With no local space in the context, each way of reaching a local variable fails. A leading
// underscore makes a name local. Every attempt has a state of its own, as the first error would
// otherwise stay and the later checks would prove nothing.
TEST(Variables, LocalNamesNeedALocalSpace)
{
  GameState state;
  GameValue value = state.VarGet("_x");
  EXPECT_EQ(state.GetLastError(), EvalNamespace);
  // The failed read still returns a value, and its data is the shared nil object, not a null
  // pointer.
  EXPECT_EQ(value.GetData(), GameNilValue().GetData());

  GameState writer;
  writer.VarSet("_x", GameValue(1.0f));
  EXPECT_EQ(writer.GetLastError(), EvalNamespace);
  GameState forced;
  // The last argument asks for a local variable although the name has no underscore, so the
  // missing space is an error here too; without it the name would go to the default namespace.
  forced.VarSet("zz_y", GameValue(1.0f), false, true);
  EXPECT_EQ(forced.GetLastError(), EvalNamespace);
  GameState declarer;
  declarer.DeclareLocal("_z");
  EXPECT_EQ(declarer.GetLastError(), EvalNamespace);
  GameState localSetter;
  // Both the name and the missing space are wrong here. The error is about the name, so a name
  // without an underscore is refused whatever the context holds.
  localSetter.VarSetLocal("zz_global", GameValue(1.0f));
  EXPECT_EQ(localSetter.GetLastError(), EvalBadVar);
}

// Reads and plain assignments look for a name from the current space outwards, whatever its case.
// An assignment changes the variable where it is found and creates it in the current space when it
// is not found. VarSetLocal skips the search and stays in the current space.
TEST(Variables, ScopesChainOutwards)
{
  GameState state;
  GameVarSpace outer(false);
  state.BeginContext(&outer);
  state.VarSet("_Count", GameValue(1.0f));
  {
    GameVarSpace block(&outer, false);
    state.BeginContext(&block);
    EXPECT_EQ(Text(state.VarGet("_count")), "1");
    state.VarSet("_COUNT", GameValue(2.0f)); // changes the caller's variable
    state.VarSet("_temp", GameValue(3.0f));  // new: lives in the block
    state.VarSetLocal("_shadow", GameValue(4.0f));
    EXPECT_EQ(Text(state.VarGet("_temp")), "3");
    // The context holds the address of the space, so it must end before block goes out of scope.
    state.EndContext();
  }
  // The block's assignment reached the outer variable: 1 became 2.
  EXPECT_EQ(Text(state.VarGet("_count")), "2");
  EXPECT_TRUE(state.VarGet("_temp").IsNil());
  EXPECT_EQ(state.GetLastError(), EvalOK); // a missing local is nil here, no error

  // local _x inside a block makes a new variable; the enclosing one is unchanged.
  state.VarSet("_x", GameValue(1.0f));
  {
    GameVarSpace block(&outer, false);
    state.BeginContext(&block);
    state.VarSetLocal("_x", GameValue(5.0f));
    EXPECT_EQ(Text(state.VarGet("_x")), "5");
    state.DeclareLocal("_x"); // already there: keeps its value
    EXPECT_EQ(Text(state.VarGet("_x")), "5");
    state.EndContext();
  }
  // The 5 was stored in the block's own variable and went away with it.
  EXPECT_EQ(Text(state.VarGet("_x")), "1");
  state.EndContext();
}

// The first state is gone before the second one reads the value, so the value cannot have been
// kept in the state itself. It also stays for the rest of the test program, so other tests should
// not rely on this name being unset.
TEST(Variables, GlobalsLiveInTheDefaultNamespace)
{
  {
    GameState first;
    first.VarSet("zz_Persist", GameValue("kept"));
  }
  GameState second;
  EXPECT_EQ(Text(second.VarGet("ZZ_persist")), "\"kept\"");
  EXPECT_EQ(Text(GlobalGameState().VarGet("zz_persist")), "\"kept\"");
  // An unset global reads as nil and raises no error.
  EXPECT_TRUE(second.VarGet("zz_never_set").IsNil());
  EXPECT_EQ(second.GetLastError(), EvalOK);

  // Local spaces come first, also for names without an underscore.
  GameVarSpace script(false);
  script.Set("zz_persist", GameValue(7.0f), false);
  second.BeginContext(&script);
  EXPECT_EQ(Text(second.VarGet("zz_persist")), "7");
  EXPECT_EQ(Text(second.VarGet("zz_persist", nullptr, false)), "7");
  second.EndContext();

  // A namespace of its own.
  GameDataNamespace ns(nullptr, RString(), false);
  // A namespace passed explicitly takes the place of the default one for this call; the value of
  // the same name in the default namespace is left alone.
  second.VarSet("zz_persist", GameValue(8.0f), false, false, &ns);
  EXPECT_EQ(Text(second.VarGet("zz_persist", &ns)), "8");
  EXPECT_EQ(Text(second.VarGet("zz_persist")), "\"kept\"");
}

// Looks at the read-only flag as IsVariableReadOnly reports it. The flag is stored with the
// variable in its namespace, and the name is looked up without regard to case.
TEST(Variables, ReadOnlyGlobalRefusesAssignment)
{
  GameState state;
  state.VarSet("zz_This", GameValue("param"), true);
  EXPECT_TRUE(state.IsVariableReadOnly("zz_this"));
  EXPECT_TRUE(state.IsVariableReadOnly("ZZ_THIS"));
  EXPECT_FALSE(state.IsVariableReadOnly("zz_other"));

  // A local variable with the flag is no obstacle: only globals are tested.
  GameVarSpace space(false);
  state.BeginContext(&space);
  state.VarSet("_fixed", GameValue(1.0f), true);
  EXPECT_FALSE(state.IsVariableReadOnly("_fixed"));
  state.EndContext();

  GameDataNamespace ns(nullptr, RString(), false);
  // The same name in another namespace is a different variable; this one has none, so nothing is
  // read-only.
  EXPECT_FALSE(state.IsVariableReadOnly("zz_this", &ns));
}

// Copies go by the same rules as ordinary assignments: the underscored name lands in the current
// local space, the other one in the default namespace. The read-only flag travels along.
TEST(Variables, CopyVariablesSetsEveryVariableIntoTheCurrentScope)
{
  GameState state;
  GameVarSpace outer(false);
  state.BeginContext(&outer);
  GameVarSpace init(false);
  init.Set("_i", GameValue(1.0f), false);
  init.Set("zz_copied", GameValue(2.0f), true);
  state.CopyVariables(init._vars);
  EXPECT_EQ(Text(state.VarGet("_i")), "1");
  EXPECT_EQ(Text(state.VarGet("zz_copied")), "2");
  // The test above shows that locals are not considered here, so true also proves that the
  // variable became a global.
  EXPECT_TRUE(state.IsVariableReadOnly("zz_copied"));
  state.EndContext();
}

// For the hash named below, "az" gives 97 * 33 + 122 = 3323 and "c8" gives 99 * 33 + 56 = 3323.
// Swapping one for the other therefore never changes the sum, and 12 positions with two choices
// give 2^12 = 4,096 different names with equal hashes. The test passes only if the table's own
// hash tells them apart.
TEST(Variables, NamesBuiltToCollideSpreadOverTheBuckets)
{
  // "az" and "c8" add the same under h = h * 33 + byte: the 4,096 names of 12 such
  // blocks would all share one bucket under that hash.
  GameVarSpace space(false);
  const int count = 4096;
  for (int i = 0; i < count; i++)
  {
    std::string name = "v";
    // Bit k of i picks block k, so each i gives a different name: 0 is all "az", 4095 is all "c8".
    for (int bit = 0; bit < 12; bit++) name += (i >> bit & 1) ? "c8" : "az";
    ASSERT_TRUE(space.Set(name.c_str(), GameValue(float(i)), false));
  }
  int largest = 0;
  for (int b = 0; b < space._vars.NTables(); b++) largest = std::max(largest, space._vars.GetTable(b).Size());
  // 255 buckets for 4,096 names: about 16 a bucket
  EXPECT_LE(largest, 48);
  GameValue value;
  // The two extreme names must still be found with their own values: a good spread is of no use if
  // lookups mix names up.
  EXPECT_TRUE(space.Get("vazazazazazazazazazazazaz", value) && Text(value) == "0");
  EXPECT_TRUE(space.Get("vc8c8c8c8c8c8c8c8c8c8c8c8", value) && Text(value) == "4095");
}

TEST(Variables, ForEachVariableWalksOutwardAndMayEmptyValues)
{
  // Every variable of the space and its parents, innermost first; the walk may change
  // values and remove variables (here: empties every "_a" it meets, removes "_gone").
  GameVarSpace outer(false), middle(&outer, false), inner(&middle, false);
  outer.Set("_a", GameValue(1.0f), false);
  outer.Set("_gone", GameValue(2.0f), false);
  // Declared first so that the middle space has an "_a" of its own. The chain then holds two
  // variables of that name, and the walk must meet both.
  middle.DeclareLocal("_a");
  middle.Set("_a", GameValue(3.0f), false);
  inner.DeclareLocal("_b");
  std::vector<std::string> seen;
  inner.ForEachVariable([&](GameVariable &var) {
    seen.push_back(var._name.Data());
    if (var._name == "_a") var._value = GameValue();
  });
  // Starts from the middle space, so inner is not visited. The callback removes the very variable
  // it was handed; var must not be used after that.
  middle.ForEachVariable([&](GameVariable &var) {
    if (var._name == "_gone") outer._vars.Remove("_gone");
  });
  // The inner space, the middle one, then the outer one's two in their table order.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "_b");
  EXPECT_EQ(seen[1], "_a");
  // Only the last two are sorted, since the order within one table is not fixed, while the order
  // of the spaces is part of what is tested.
  std::sort(seen.begin() + 2, seen.end());
  EXPECT_EQ(seen[2], "_a");
  EXPECT_EQ(seen[3], "_gone");
  GameValue value;
  // An emptied variable still exists: Get succeeds and gives a value without data. A removed one
  // makes Get fail, as the last line shows.
  EXPECT_TRUE(outer.Get("_a", value) && value.GetData() == nullptr);
  EXPECT_TRUE(middle.Get("_a", value) && value.GetData() == nullptr);
  EXPECT_FALSE(outer.Get("_gone", value));
}

// SwitchNamespace returns the namespace that was current before, so a caller can put it back
// afterwards. Namespaces built with a state are found by name in that state, without regard to
// case; an unnamed one cannot be found. The default namespace belongs to the global state's list,
// not to this one's.
TEST(Namespaces, SwitchingAndLookup)
{
  GameState state;
  EXPECT_EQ(state.GetCurrentNamespace(), nullptr);
  GameDataNamespace ns(&state, RString("Mine"), false);
  GameDataNamespace unnamed(&state, RString(), false);
  EXPECT_EQ(state.SwitchNamespace(&ns), nullptr);
  EXPECT_EQ(state.SwitchNamespace(&ns), &ns);
  EXPECT_EQ(state.GetCurrentNamespace(), &ns);
  EXPECT_EQ(state.SwitchNamespace(nullptr), &ns);
  EXPECT_EQ(state.FindNamespace("MINE"), &ns);
  EXPECT_EQ(state.FindNamespace(""), nullptr);
  EXPECT_EQ(state.FindNamespace("default"), nullptr);
  EXPECT_EQ(GlobalGameState().FindNamespace("DEFAULT"), &GlobalNamespace());
  EXPECT_EQ(GameValue(&ns).GetNamespace(), &ns);
}

// Throw stores the value in the exception object of the current try and walks from the current
// local space outwards, setting _break on each space until it reaches the try's own. That one
// stays unbroken, so that execution can go on there. The chain here is inner, block, tryScope.
TEST(Exceptions, ThrowStopsEveryScopeUpToTheTry)
{
  GameState state;
  GameVarSpace tryScope(false), block(&tryScope, false), inner(&block, false);
  GameValue handler = MakeGameValue<GameDataException>(&tryScope, GameValue("code"));
  // A plain pointer into the data that handler owns, so handler has to live as long as it is used.
  auto *exception = static_cast<GameDataException *>(handler.GetData());
  EXPECT_FALSE(state.Throw(GameValue(1.0f))); // no try block

  state.SetTryHandler(exception);
  state.BeginContext(&inner);
  EXPECT_TRUE(state.Throw(GameValue("boom")));
  EXPECT_TRUE(exception->_thrown);
  EXPECT_EQ(Text(exception->_value), "\"boom\"");
  EXPECT_TRUE(inner._break);
  EXPECT_TRUE(block._break);
  EXPECT_FALSE(tryScope._break);
  state.EndContext();

  // A try whose scope is not on the chain: false, the flags set stay set.
  GameVarSpace elsewhere(false), lost(false);
  GameValue other = MakeGameValue<GameDataException>(&elsewhere, GameValue("code"));
  state.SetTryHandler(static_cast<GameDataException *>(other.GetData()));
  state.BeginContext(&lost);
  // The walk runs off the end of the chain without meeting elsewhere. Throw reports failure, yet
  // lost has already been marked and is not reset.
  EXPECT_FALSE(state.Throw(GameValue(2.0f)));
  EXPECT_TRUE(lost._break);
  state.EndContext();
  // other was declared after state and is destroyed before it, so the state is made to let go of
  // the handler first.
  state.SetTryHandler(nullptr);
}

// Codes outside the table, such as 33 and -1, give an empty string and not a null pointer, so
// callers can append the name without a test.
TEST(EvalErrors, CodesAndNames)
{
  struct Case
  {
    int code;
    const char *name;
  } cases[] = {
    {0, "OK"},
    {1, "GEN"},
    {5, "BAD_VAR"},
    {18, "OPER"},
    {20, "TYPE"},
    {21, "NAMESPACE"},
    {26, "FOREIGN"},
    {30, "UNHANDLED_EXCEPTION"},
    {31, "STACK OVERFLOW"},
    {32, "HANDLED"},
    {33, ""},
    {-1, ""},
  };
  for (const Case &c : cases) EXPECT_STREQ(GetEvalErrorName(c.code), c.name) << c.code;
}

// A second error neither replaces the code nor the text of the first. The text is looked up under
// STR_EVAL_ and the error's name; without an entry the key itself is the text, and then the
// argument "_x" does not appear.
TEST(EvalErrors, FirstErrorWinsAndTextsComeFromKeys)
{
  GameState state;
  state.SetEvalError(EvalVar, "_x");
  state.SetEvalError(EvalDim);
  EXPECT_EQ(state.GetLastError(), EvalVar);
  EXPECT_STREQ(state.GetContext()->_errorText, "STR_EVAL_VAR");

  // The table takes effect for errors raised while it is alive, so it must come before them; the
  // state above keeps its bare key.
  LocalizeTable table({{"STR_EVAL_VAR", "Undefined variable in expression: %s"}});
  GameState localised;
  localised.SetEvalError(EvalVar, "_x");
  EXPECT_STREQ(localised.GetContext()->_errorText, "Undefined variable in expression: _x");

  // A text is cut at 1023 characters.
  std::string longName(2000, 'n');
  GameState cut;
  cut.SetEvalError(EvalVar, longName.c_str());
  // The table is still in force: its text has 34 characters before the name, so 989 of the 2,000
  // letters remain.
  EXPECT_EQ(cut.GetContext()->_errorText.GetLength(), 1023);
}

// The argument's own type decides how it is written, not the conversion letter: "%s" prints 42 and
// "%lld" prints 0.5. That way a translated text with a wrong letter cannot misread an argument. In
// "%9$s%s" the numbered conversion gives nothing and does not advance the running count, so the
// plain one still takes "a".
TEST(EvalErrors, ArgumentsGoWhereTheTextAsksAndNeverPastTheLast)
{
  const EvalErrorArg args[] = {EvalErrorArg("a"), EvalErrorArg(42), EvalErrorArg(0.5)};
  const struct
  {
    const char *format;
    int count;
    const char *text;
  } cases[] = {
    {"%s %d %g", 3, "a 42 0.5"},
    {"%s, %s, %s, %s, %s", 3, "a, 42, 0.5, , "}, // conversions past the arguments give nothing
    {"%s and %d", 0, " and "},
    {"%2$s before %1$s", 2, "42 before a"},
    {"%-10s|%5.2f|%lld", 3, "a|42|0.5"}, // flags, widths and lengths are read over
    {"100%% %s", 1, "100% a"},
    {"%9$s%s", 3, "a"},
    {"trailing %", 1, "trailing "},
  };
  for (const auto &c : cases) EXPECT_STREQ(FormatEvalError(c.format, args, c.count), c.text) << c.format;

  // A code raised with arguments takes the text of its key with the count, when there is one.
  LocalizeTable table({{"STR_EVAL_DIM", "Wrong size"}, {"STR_EVAL_DIM/2", "%d items, %d expected"}});
  GameState none, two;
  none.SetEvalError(EvalDim);
  two.SetEvalError(EvalDim, 3, 4);
  EXPECT_STREQ(none.GetContext()->_errorText, "Wrong size");
  EXPECT_STREQ(two.GetContext()->_errorText, "3 items, 4 expected");
  GameState one;
  one.SetEvalError(EvalDim, 3);
  EXPECT_STREQ(one.GetContext()->_errorText, "Wrong size");
}

TEST(EvalErrors, PlacesInTheFilesOfAScript)
{
  // Three lines of a script: the first from main (line 0, four blanks dropped), then two
  // lines of inc from its line 5 on (the second told, the third counted on).
  ScriptSource source("a\nbc\nd");
  source.AddLine("main", 0, 4);
  source.AddLine("inc", 5, 2);
  const struct
  {
    int offset;
    const char *file;
    int line, column;
  } cases[] = {{0, "main", 1, 5}, {1, "main", 1, 6}, {2, "inc", 6, 3}, {4, "inc", 6, 5}, {5, "inc", 7, 1}, {6, "inc", 7, 2}};
  for (const auto &c : cases)
  {
    ScriptSource::Place place;
    ASSERT_TRUE(source.Locate(c.offset, place)) << c.offset;
    EXPECT_STREQ(place.file, c.file) << c.offset;
    EXPECT_EQ(place.line, c.line) << c.offset;
    EXPECT_EQ(place.column, c.column) << c.offset;
  }
  ScriptSource::Place place;
  // The end of the text, offset 6, still has a place, because an error can be found there; one
  // further does not.
  EXPECT_FALSE(source.Locate(7, place));
  EXPECT_FALSE(source.Locate(-1, place));
}

// Overrides ShowErrorPlace to collect the places instead of showing them. An error in a block is
// placed in the file itself, one in a compiled string at the call that ran it, with the position
// inside the string added.
TEST(EvalErrors, ReportsOfScriptTextsBeginWithTheirPlace)
{
  class Reports : public GameState
  {
  public:
    std::vector<std::string> places;
    void ShowErrorPlace(const char *line) override { places.push_back(line); }
  };
  Reports state;
  GameVarSpace space;
  state.BeginContext(&space);
  Ref<ScriptSource> source(new ScriptSource("t.zqkvs", "x = 1;\n  call {_a + 1};\ncall compile \"_b\""));
  state.EvaluateSourceText(source->GetText(), source.GetRef(), 0);
  // without a source, no place
  state.EvaluateText("_c");
  state.EndContext();
  ASSERT_EQ(state.places.size(), 2u);
  // The column is that of the character after the undefined name: two blanks, "call", a blank and
  // the brace fill 1 to 8, "_a" fills 9 and 10.
  EXPECT_EQ(state.places[0], "t.zqkvs:2:11: error: STR_EVAL_VAR (STR_EVAL_VAR)");
  EXPECT_EQ(state.places[1], "t.zqkvs:3:1: error: in code made from a string (run by call), line 1, column 3: STR_EVAL_VAR (STR_EVAL_VAR)");
  EXPECT_EQ(state.GetErrorsShown(), 3);
}

// A text run again is read from what its first run kept: operators registered between
// the runs are found there.
TEST(Reruns, ATextRunAgainSeesTheOperatorTablesOfItsRun)
{
  GameState state;
  MessageCapture capture;
  // The same string objects are used for both runs, so that the second run meets what the first
  // one kept.
  RString binary("5 zz_right 7");
  RString unary("zz_id 9");
  RString nular("zz_two");
  state.EvaluateText(binary);
  EXPECT_EQ(state.GetLastError(), EvalOper);
  state.EvaluateText(unary);
  EXPECT_EQ(state.GetLastError(), EvalOper);
  // An unknown word standing alone is read as a global variable, and an unset one is nil; so this
  // text, unlike the two before, gives a value instead of an operator error.
  EXPECT_TRUE(state.EvaluateText(nular).IsNil());

  state.RegisterBinary(Binary("zz_right", 6, GameScalar, GameScalar));
  state.RegisterUnary(Unary("zz_id", GameScalar));
  state.RegisterNular(Nular("zz_two", GiveTwo));
  // 7 is the right operand, which proves that the newly registered handler ran.
  EXPECT_EQ(state.EvaluateText(binary).GetScalar(), 7.0f);
  EXPECT_EQ(state.EvaluateText(unary).GetScalar(), 9.0f);
  EXPECT_EQ(state.EvaluateText(nular).GetScalar(), 2.0f);
}

// Both operands are compared with the registered overloads. When one has a type that no overload
// takes on its side, the error names that type and lists the accepted ones. The list follows the
// order of the types, not of registration: ARRAY comes before STRING although it was registered
// last.
TEST(EvalErrors, TypeErrorsNameTheTypes)
{
  LocalizeTable table({{"STR_EVAL_TYPE", "Type %s, expected %s"}});
  GameState state;
  BinaryOperatorRecord plus[] = {
    Binary("zz_add", 6, GameScalar, GameScalar),
    Binary("zz_add", 6, GameString, GameString),
    Binary("zz_add", 6, GameArray, GameArray),
  };
  state.RegisterBinaryArray(plus, 3);

  state.TypeErrorBinary("zz_add", GameScalar, GameString);
  // Scalar is accepted on the left and string on the right, but not together. Neither operand can
  // be blamed alone, so the error is the general one.
  EXPECT_EQ(state.GetLastError(), EvalGen);

  GameState second;
  second.RegisterBinaryArray(plus, 3);
  second.TypeErrorBinary("zz_add", GameScalar, GameBool);
  EXPECT_EQ(second.GetLastError(), EvalType);
  EXPECT_STREQ(second.GetContext()->_errorText,
               "zz_add: Type STR_EVAL_TYPEBOOL, expected STR_EVAL_TYPESCALAR,STR_EVAL_TYPEARRAY,STR_EVAL_TYPESTRING");

  GameState third;
  third.RegisterBinaryArray(plus, 3);
  third.TypeErrorBinary("zz_add", GameIf, GameScalar);
  EXPECT_STREQ(third.GetContext()->_errorText,
               "zz_add: Type if, expected STR_EVAL_TYPESCALAR,STR_EVAL_TYPEARRAY,STR_EVAL_TYPESTRING");

  GameState unary;
  unary.RegisterUnary(Unary("zz_neg", GameScalar));
  unary.RegisterUnary(Unary("zz_neg", GameArray));
  unary.TypeErrorUnary("zz_neg", GameString);
  EXPECT_STREQ(unary.GetContext()->_errorText, "zz_neg: Type STR_EVAL_TYPESTRING, expected STR_EVAL_TYPESCALAR,STR_EVAL_TYPEARRAY");

  // No group at all: nothing is accepted.
  GameState none;
  none.TypeErrorUnary("zz_nothing", GameString);
  EXPECT_STREQ(none.GetContext()->_errorText, "zz_nothing: Type STR_EVAL_TYPESTRING, expected ");

  // The context text goes in front even when an earlier error stays.
  GameState earlier;
  // The code and text of the first error stay; TypeError only puts "zz_op: " in front, so the
  // report still tells which operator was at work.
  earlier.SetEvalError(EvalDim);
  earlier.TypeError(GameScalar, GameBool, "zz_op");
  EXPECT_EQ(earlier.GetLastError(), EvalDim);
  EXPECT_STREQ(earlier.GetContext()->_errorText, "zz_op: STR_EVAL_DIM");
}

// Sets an error as the interpreter would, at an offset into text.
void ErrorAt(GameState &state, const char *text, int statementOffset, int errorOffset)
{
  GameEvaluator *context = state.GetContext();
  // Shown text begins at the statement offset, and the cursor marks the error. The callers keep
  // text alive until ShowError has run.
  context->_start = text;
  context->_statementOffset = statementOffset;
  context->_cursor = text + errorOffset;
  state.SetEvalError(EvalOper, "foo");
}

// In this text offset 7 is the "1" after the first statement and 13 is the "f" of foo. So "x = 1;
// " is left out, and the mark |#| stands right before foo.
TEST(EvalErrors, ShowErrorMarksTheErrorPosition)
{
  MessageCapture capture;
  GameState state;
  const char *text = "x = 1; 1 + 2 foo 3";
  ErrorAt(state, text, 7, 13);
  state.ShowError();
  ASSERT_EQ(capture.lines.size(), 3u);
  EXPECT_EQ(capture.lines[0].kind, "error");
  EXPECT_EQ(capture.lines[0].text, "Error in expression <1 + 2 foo 3>");
  EXPECT_EQ(capture.lines[1].text, "  Error position: <1 + 2 |#|foo 3>");
  EXPECT_EQ(capture.lines[2].text, "  Error STR_EVAL_OPER");
  ASSERT_FALSE(capture.shown.empty());
  EXPECT_EQ(capture.shown[0].text, "'1 + 2 |#|foo 3': Error STR_EVAL_OPER");
  EXPECT_EQ(capture.shown[0].duration, 10000);
  EXPECT_EQ(state.GetLastError(), EvalOper); // shown, not cleared
}

TEST(EvalErrors, ShowErrorShowsAtMost256CharactersAfterThePosition)
{
  MessageCapture capture;
  GameState state;
  std::string text(1000, 'a');
  ErrorAt(state, text.c_str(), 0, 10);
  state.ShowError();
  ASSERT_EQ(capture.lines.size(), 3u);
  // 266 is the 10 characters before the error position and the 256 after it; the remaining 734 are
  // cut off.
  EXPECT_EQ(capture.lines[0].text.size(), std::string("Error in expression <>").size() + 266);
}

// EvalHandled counts as an error already dealt with, so it is as silent as no error at all.
TEST(EvalErrors, ShowErrorShowsNothingWithoutAnError)
{
  MessageCapture capture;
  GameState state;
  state.ShowError();
  state.SetEvalError(EvalHandled);
  state.ShowError();
  EXPECT_TRUE(capture.lines.empty());
  EXPECT_TRUE(capture.shown.empty());
}

// Writes what the interpreter reports into one string, so that a test can compare both the events
// and their order. The result of OnError decides whether the state still shows the error itself.
class RecordingDebugger : public IGameDebugger
{
public:
  std::string log;
  bool handleErrors = false;

  bool OnStatement(GameState *) override { return true; }
  void Reserved1() override {}
  void Reserved2() override {}
  bool OnError(GameState *, const char *text) override
  {
    log += std::string("error ") + text + ";";
    return handleErrors;
  }
  void OnVariableSet(GameState *, const char *name, IDebugValue *value, bool added) override
  {
    char buf[32] = "";
    // A store without a value arrives as a null pointer; buf then stays empty and the log reads
    // "set _b=".
    if (value) value->GetValueText(0, buf, sizeof(buf));
    log += std::string("set ") + name + "=" + buf + (added ? " new;" : ";");
  }
};

TEST(Debugger, HearsStoresAndErrors)
{
  GameState state;
  RecordingDebugger debugger;
  state.SetDebugger(&debugger);
  GameVarSpace space(false);
  state.BeginContext(&space);
  state.VarSet("_A", GameValue(1.0f));
  state.VarSet("_a", GameValue(2.0f));
  state.VarSet("_b", GameValue()); // empty value
  // Names reach the debugger in lower case, and the second store is not marked new because "_A"
  // and "_a" are one variable.
  EXPECT_EQ(debugger.log, "set _a=1 new;set _a=2;set _b= new;");

  debugger.log.clear();
  debugger.handleErrors = true;
  MessageCapture capture;
  state.SetEvalError(EvalDim);
  state.ShowError();
  EXPECT_EQ(debugger.log, "error STR_EVAL_DIM;");
  EXPECT_TRUE(capture.lines.empty()); // the debugger showed it
  state.EndContext();
}

} // namespace

namespace
{

// With the default namespace refused, code that names no namespace gets none: lookups resolve to
// null with a message, assignments fail and reads give nil. A namespace passed explicitly works as
// before. AllowDefaultNamespace returns the previous setting, so a caller can restore it.
TEST(Namespaces, DefaultNamespaceCanBeRefused)
{
  GameState state;
  GameDataNamespace ns(nullptr, RString(), false);
  EXPECT_EQ(state.ResolveNamespace(nullptr, "a = 1"), &GlobalNamespace());
  EXPECT_EQ(state.ResolveNamespace(&ns, "a = 1"), &ns);
  state.VarSet("zz_visible", GameValue(3.0f));

  EXPECT_TRUE(state.AllowDefaultNamespace(false));
  MessageCapture capture;
  EXPECT_EQ(state.ResolveNamespace(nullptr, "a = 1"), nullptr);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].kind, "error");
  EXPECT_EQ(capture.lines[0].text, "Global namespace not passed during: a = 1");
  EXPECT_EQ(state.ResolveNamespace(&ns, "a = 1"), &ns);

  state.VarSet("zz_refused", GameValue(1.0f));
  EXPECT_EQ(state.GetLastError(), EvalNamespace);
  EXPECT_TRUE(state.VarGet("zz_visible").IsNil()); // "default" is not consulted
  EXPECT_FALSE(state.IsVariableReadOnly("zz_visible"));
  state.VarSet("zz_given", GameValue(2.0f), false, false, &ns);
  EXPECT_EQ(Text(state.VarGet("zz_given", &ns)), "2");

  EXPECT_FALSE(state.AllowDefaultNamespace(true));
  // The refused assignment must not have left anything behind in the shared default namespace.
  EXPECT_TRUE(GlobalNamespace().FindVariable("zz_refused") == nullptr);
}

} // namespace

namespace
{

// The debugger sees variables through IDebugVariable and values through IDebugValue. Both write
// into a buffer of the caller's with its size and cut the text to fit: five bytes hold "_cou" and
// the closing zero.
TEST(Debugger, VariableView)
{
  GameVarSpace space(false);
  space.Set("_counter", GameValue(42.0f), false);
  space.DeclareLocal("_empty");
  const GameVariable &counter = space._vars.Get("_counter");
  ASSERT_TRUE(space._vars.NotNull(counter));
  const IDebugVariable &view = counter;
  char name[5];
  view.GetName(name, sizeof(name));
  EXPECT_STREQ(name, "_cou");
  // GetValue adds a reference for the caller, who must Release it. Here the 1 that Release returns
  // is the reference held by the variable.
  IDebugValue *value = view.GetValue();
  ASSERT_NE(value, nullptr);
  char text[8];
  value->GetValueText(0, text, sizeof(text));
  EXPECT_STREQ(text, "42");
  EXPECT_EQ(value->Release(), 1); // the reference added for the debugger
  // A declared local holds the static nil, which the debugger sees as "any".
  IDebugValue *nil = space._vars.Get("_empty").GetValue();
  ASSERT_NE(nil, nullptr);
  nil->GetValueText(0, text, sizeof(text));
  EXPECT_STREQ(text, "any");
  // The count is not compared here, since the nil object is shared and other holders may exist.
  nil->Release();
  GameVariable blank;
  // A variable without data has no value object to hand out, so the debugger must expect null.
  EXPECT_EQ(blank.GetValue(), nullptr);
}

} // namespace
