#include "El/Evaluator/GameDataHelpers.hpp"
#include "tests/common/MessageCapture.hpp"
#include "tests/engine/EngineTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

TEST(GameValueText, ExactForms)
{
  GameVarSpace scope(false);
  GameDataNamespace ns(nullptr, RString(), false);
  struct Case
  {
    GameValue value;
    const char *text;
  } cases[] = {
    {GameValue(3.0f), "3"},
    {GameValue(2.5f), "2.5"},
    {GameValue(0.5f), "0.5"},
    {GameValue(100000.0f), "100000"},
    {GameValue(1e6f), "1e+006"},
    {GameValue(1.0f / 3), "0.333333"},
    {GameValue(1234.5678f), "1234.57"},
    {GameValue(-2.0f), "-2"},
    {GameValue(true), "true"},
    {GameValue(false), "false"},
    {GameValue("abc"), "\"abc\""},
    {GameValue("say \"hi\""), "\"say \"hi\"\""},
    {GameValue(""), "\"\""},
    {MakeArray({GameValue(1.0f), GameValue("a"), MakeArray({GameValue(true), MakeNil(GameAny)})}),
     "[1,\"a\",[true,any]]"},
    {MakeArray({}), "[]"},
    {MakeArray({GameValue(), GameValue(2.0f)}), "[<null>,2]"},
    {GameValue(), "<null>"},
    {MakeGameValue<GameDataNothing>(), "nothing"},
    {MakeNil(GameAny), "any"},
    {MakeNil(GameScalar | GameString), "scalar string"},
    {MakeNil(GameString | GameScalar), "scalar string"},
    {MakeNil(GameArray | GameNothing | GameBool), "bool array nothing"},
    {MakeNil(GameNamespace), "0x7"},
    {MakeNil(GameSwitch | GameScalar), "scalar 0xb"},
    {MakeNil(GameType()), ""},
    {MakeGameValue<GameDataIf>(true), "true"},
    {MakeGameValue<GameDataWhile>(GameValue("_i < 3").GetData()), "\"_i < 3\""},
    {MakeGameValue<GameDataWhile>(), ""},
    {MakeGameValue<GameDataForClass>(RString("_i")), "ForType <invisible>"},
    {MakeGameValue<GameDataSwitch>(GameValue(5.0f)), "5"},
    {MakeGameValue<GameDataException>(&scope, GameValue("x")), "ExceptionType <invisible>"},
    {MakeGameValue<GameDataWith>(&ns), "namespace"},
    {GameValue(&ns), "Namespace"},
  };
  for (const Case &c : cases) EXPECT_EQ(Text(c.value), c.text) << c.text;
}

TEST(GameValueText, DebugTextIsShortTypeNameAndText)
{
  struct Case
  {
    GameValue value;
    const char *text;
  } cases[] = {
    {GameValue(2.0f), "float 2"},
    {MakeNil(GameAny), "void any"},
    {GameValue("a"), "string \"a\""},
    {MakeArray({GameValue(false)}), "array [false]"},
    {GameValue(), "<null>"},
    {MakeGameValue<GameDataSwitch>(GameValue(1.0f)), "Switch <invisible> 1"},
  };
  for (const Case &c : cases) EXPECT_STREQ(c.value.GetDebugText(), c.text);
}

TEST(GameValueText, ArrayHoldingItselfPrintsDots)
{
  GameValue array = MakeArray({GameValue(1.0f)});
  array.GetData()->GetArrayWritable().Add(array);
  EXPECT_EQ(Text(array), "[1,...]");
  EXPECT_TRUE(ArrayContains(array.GetArray(), array));
  // Break the cycle, or the array would keep itself alive.
  array.GetData()->GetArrayWritable().Clear();
}

TEST(GameValue, EmptyValueReadsAsNil)
{
  GameValue empty;
  EXPECT_TRUE(empty.GetType() == GameAny);
  EXPECT_TRUE(empty.IsNil());
  EXPECT_FALSE(empty.GetBool());
  EXPECT_EQ(empty.GetScalar(), 0.0f);
  EXPECT_TRUE(empty.GetString().IsEmpty());
  EXPECT_EQ(&empty.GetArray(), &GameEmptyArray());
  EXPECT_EQ(empty.GetArray().Size(), 0);
}

TEST(GameValue, WrongKindAccessGivesDefaults)
{
  GameValue text("12");
  EXPECT_EQ(text.GetScalar(), 0.0f);
  EXPECT_FALSE(text.GetBool());
  EXPECT_EQ(&text.GetArray(), &GameEmptyArray());
  EXPECT_EQ(&text.GetData()->GetArrayWritable(), &GameEmptyArrayWritable());
  EXPECT_EQ(GameValue(true).GetScalar(), 1.0f);
  EXPECT_EQ(MakeGameValue<GameDataIf>(true).GetScalar(), 1.0f);
  EXPECT_TRUE(MakeGameValue<GameDataIf>(true).GetBool());
  EXPECT_TRUE(GameValue(3.0f).GetString().IsEmpty());
}

TEST(GameValue, ReferenceCounts)
{
  GameDataScalar *data = new GameDataScalar(1.0f);
  EXPECT_EQ(data->RefCounter(), 0);
  EXPECT_TRUE(data->IsShared());
  {
    GameValue a(data);
    EXPECT_EQ(data->RefCounter(), 1);
    GameValue b(a);
    EXPECT_EQ(data->RefCounter(), 2);
    EXPECT_TRUE(a.IsShared());
    a = a; // self-assignment keeps the value
    b = a;
    EXPECT_EQ(data->RefCounter(), 2);
    b.Free();
    EXPECT_TRUE(b.GetData() == nullptr);
    EXPECT_EQ(Text(a), "1");
  } // the last holder destroys the value (LeakSanitizer checks)
}

TEST(GameValue, AssignmentFromPlainValues)
{
  GameValue v;
  v = 2.0f;
  EXPECT_EQ(Text(v), "2");
  v = true;
  EXPECT_EQ(Text(v), "true");
  v = "x";
  EXPECT_EQ(Text(v), "\"x\"");
  v = RString("y");
  EXPECT_EQ(Text(v), "\"y\"");
  GameArrayType items;
  items.Add(GameValue("a"));
  v = items;
  EXPECT_EQ(Text(v), "[\"a\"]");
  // The array value holds new handles to the same item objects.
  EXPECT_EQ(v.GetArray()[0].GetData(), items[0].GetData());
}

TEST(GameValue, Equality)
{
  float nan = std::nanf("");
  GameValue one(1.0f), alsoOne(1.0f), yes(true);
  EXPECT_TRUE(one.IsEqualTo(alsoOne));
  EXPECT_FALSE(one.IsEqualTo(yes)); // types differ
  EXPECT_TRUE(GameValue(0.1f).IsEqualTo(GameValue(0.1f)));
  EXPECT_FALSE(GameValue(nan).IsEqualTo(GameValue(nan)));
  EXPECT_FALSE(MakeNil(GameScalar).IsEqualTo(MakeNil(GameScalar)));
  EXPECT_FALSE(GameValue().IsEqualTo(GameValue()));
  EXPECT_FALSE(GameValue().IsEqualTo(one));
  EXPECT_FALSE(one.IsEqualTo(GameValue()));
  EXPECT_FALSE(GameValue("abc").IsEqualTo(GameValue("ABC")));
  EXPECT_TRUE(GameValue("").IsEqualTo(GameValue(RString())));
  GameValue array = MakeArray({});
  EXPECT_FALSE(array.IsEqualTo(array)); // arrays never compare equal
  EXPECT_TRUE(GameValue(false).IsEqualTo(GameValue(false)));
}

// A number made from a float may be held in its handle until its object is asked for;
// both forms must read, copy, compare and print alike, for every float.
TEST(GameValue, NumbersReadTheSameInTheHandleAndAsObjects)
{
  const float cases[] = {0.0f, -0.0f, 1.0f, -2.5f, 1e-45f, 3.4e38f, INFINITY, -INFINITY, 1e6f};
  for (float f : cases)
  {
    GameValue held(f), object = MakeGameValue<GameDataScalar>(f);
    SCOPED_TRACE(Text(object));
    EXPECT_EQ(&held.GetType(), &GameScalar);
    EXPECT_EQ(std::signbit(held.GetScalar()), std::signbit(f));
    EXPECT_EQ(held.GetScalar(), f);
    EXPECT_EQ(Text(held), Text(object));
    EXPECT_STREQ(held.GetDebugText().Data(), object.GetDebugText().Data());
    EXPECT_TRUE(held.IsEqualTo(object));
    EXPECT_TRUE(object.IsEqualTo(held));
    EXPECT_FALSE(held.IsNil());
    EXPECT_FALSE(held.IsShared());
    EXPECT_FALSE(held.GetBool());
    EXPECT_EQ(&held.GetArray(), &GameEmptyArray());

    GameValue copy(held), assigned, duplicate;
    assigned = held;
    duplicate.Duplicate(held);
    for (const GameValue *v : {&copy, &assigned, &duplicate}) EXPECT_EQ(v->GetScalar(), f);

    // Asking for the object gives a number object of the same value, kept by the handle.
    GameData *data = held.GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data, held.GetData());
    EXPECT_EQ(&data->GetType(), &GameScalar);
    EXPECT_EQ(data->GetScalar(), f);
    EXPECT_EQ(held.GetScalar(), f);
    EXPECT_TRUE(copy.IsEqualTo(held));
  }
  float nan = std::nanf("");
  GameValue a(nan), b = MakeGameValue<GameDataScalar>(nan);
  EXPECT_FALSE(a.IsEqualTo(a));
  EXPECT_FALSE(a.IsEqualTo(b));
  EXPECT_EQ(Text(a), Text(b));
}

TEST(GameValue, TruthValuesReadTheSameInTheHandleAndAsObjects)
{
  for (bool b : {false, true})
  {
    GameValue held(b), object = MakeGameValue<GameDataBool>(b);
    EXPECT_EQ(&held.GetType(), &GameBool);
    EXPECT_EQ(held.GetBool(), b);
    EXPECT_EQ(held.GetScalar(), b ? 1.0f : 0.0f);
    EXPECT_EQ(Text(held), Text(object));
    EXPECT_STREQ(held.GetDebugText().Data(), object.GetDebugText().Data());
    EXPECT_TRUE(held.IsEqualTo(object));
    EXPECT_TRUE(object.IsEqualTo(held));
    EXPECT_FALSE(held.IsEqualTo(GameValue(!b)));
    EXPECT_FALSE(held.IsEqualTo(GameValue(b ? 1.0f : 0.0f))); // types differ
    EXPECT_FALSE(held.IsEqualTo(MakeGameValue<GameDataIf>(b)));
    GameValue duplicate;
    duplicate.Duplicate(held);
    EXPECT_TRUE(duplicate.IsEqualTo(held));
    GameData *data = held.GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(&data->GetType(), &GameBool);
    EXPECT_EQ(data->GetBool(), b);
    EXPECT_EQ(held.GetBool(), b);
  }
}

TEST(GameValue, DuplicateMakesIndependentDeepCopies)
{
  GameValue inner = MakeArray({GameValue(1.0f)});
  GameValue source = MakeArray({inner, GameValue("t"), GameValue()});
  source.GetData()->SetReadOnly(true);
  GameValue clone;
  clone.Duplicate(source);
  ASSERT_NE(clone.GetData(), source.GetData());
  EXPECT_FALSE(clone.GetData()->IsReadOnly());
  EXPECT_EQ(Text(clone), "[[1],\"t\",<null>]");
  EXPECT_NE(clone.GetArray()[0].GetData(), inner.GetData());
  EXPECT_TRUE(clone.GetArray()[2].GetData() == nullptr);
  clone.GetArray()[0].GetData()->GetArrayWritable()[0] = GameValue(5.0f);
  EXPECT_EQ(Text(source), "[[1],\"t\",<null>]");

  GameValue empty;
  clone.Duplicate(empty);
  EXPECT_TRUE(clone.GetData() == nullptr);
}

TEST(GameValue, DuplicateOfNamespaceReportsAndGivesNil)
{
  GameDataNamespace ns(nullptr, RString("dup"), false);
  GameValue source(&ns), target(1.0f);
  MessageCapture capture;
  target.Duplicate(source);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].kind, "failure");
  EXPECT_EQ(capture.lines[0].text, "Data not cloned: namespace Namespace");
  EXPECT_TRUE(target.IsNil());
  EXPECT_TRUE(target.GetType() == GameAny);
  EXPECT_EQ(source.GetNamespace(), &ns);
  EXPECT_EQ(target.GetNamespace(), nullptr);

  // An array holding the namespace clones with a nil in its place, reported once.
  GameValue array = MakeArray({source, GameValue(2.0f)});
  GameValue clone;
  clone.Duplicate(array);
  EXPECT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(Text(clone), "[any,2]");
}

TEST(GameValue, ArrayContainsSearchesNestedArrays)
{
  GameValue inner = MakeArray({GameValue(1.0f)});
  GameValue outer = MakeArray({GameValue("x"), MakeArray({inner})});
  EXPECT_TRUE(ArrayContains(inner.GetArray(), outer));
  EXPECT_FALSE(ArrayContains(outer.GetArray(), inner));
  EXPECT_FALSE(ArrayContains(outer.GetArray(), GameValue(1.0f)));
}

TEST(DebugView, TextsAreCutAndTerminated)
{
  GameValue number(12345.0f);
  IDebugValue *view = number.GetData();
  char buf[8];
  view->GetValueText(0, buf, 4);
  EXPECT_STREQ(buf, "123");
  view->GetValueText(0, buf, sizeof(buf));
  EXPECT_STREQ(buf, "12345");

  // Buffer sizes of 0 or less write nothing.
  memset(buf, 'z', sizeof(buf));
  view->GetValueText(0, buf, 0);
  view->GetTypeText(buf, -1);
  EXPECT_EQ(buf[0], 'z');

  view->GetTypeText(buf, sizeof(buf));
  EXPECT_STREQ(buf, "STR_EVA"); // the program-wide GameState's name of SCALAR, cut
  char wide[64];
  GameValue("s").GetData()->GetTypeText(wide, sizeof(wide));
  EXPECT_STREQ(wide, "STR_EVAL_TYPESTRING");
  MakeGameValue<GameDataIf>().GetData()->GetTypeText(wide, sizeof(wide));
  EXPECT_STREQ(wide, "if");
}

TEST(DebugView, ArrayItemsAndCounts)
{
  GameValue array = MakeArray({GameValue(1.0f), GameValue()});
  IDebugValue *view = array.GetData();
  EXPECT_TRUE(view->IsArray());
  EXPECT_EQ(view->GetItemCount(), 2);
  IDebugValue *item = view->GetItem(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(array.GetArray()[0].GetData()->RefCounter(), 2); // one for the debugger
  EXPECT_EQ(item->Release(), 1);
  EXPECT_EQ(view->GetItem(1), nullptr);

  GameValue number(3.0f);
  EXPECT_FALSE(number.GetData()->IsArray());
  EXPECT_EQ(number.GetData()->GetItemCount(), 0);
  EXPECT_EQ(number.GetData()->GetItem(0), nullptr);
  EXPECT_EQ(number.GetData()->AddRef(), 2);
  EXPECT_EQ(number.GetData()->Release(), 1);
}

TEST(DebugView, FirstSlotDestroysTheValue)
{
  GameDataString *value = new GameDataString(RString("gone"));
  void *address = value;
  IDebugValue *view = value;
  EXPECT_EQ(view->DestroyDebugValue(1), address);
  // (LeakSanitizer checks that the value and its text were freed.)
}

TEST(HelperValues, WhileAndWithEquality)
{
  GameValue code("_i < 3");
  GameValue same1 = MakeGameValue<GameDataWhile>(code.GetData());
  GameValue same2 = MakeGameValue<GameDataWhile>(code.GetData());
  GameValue equalText = MakeGameValue<GameDataWhile>(GameValue("_i < 3").GetData());
  GameValue otherText = MakeGameValue<GameDataWhile>(GameValue("_i < 4").GetData());
  GameValue none = MakeGameValue<GameDataWhile>();
  EXPECT_TRUE(same1.IsEqualTo(same2));
  EXPECT_TRUE(same1.IsEqualTo(equalText));
  EXPECT_FALSE(same1.IsEqualTo(otherText));
  EXPECT_FALSE(none.IsEqualTo(MakeGameValue<GameDataWhile>()));
  EXPECT_EQ(same1.GetString(), RString("_i < 3"));

  GameDataNamespace a(nullptr, RString(), false), b(nullptr, RString(), false);
  GameValue withA = MakeGameValue<GameDataWith>(&a);
  EXPECT_TRUE(withA.IsEqualTo(MakeGameValue<GameDataWith>(&a)));
  EXPECT_FALSE(withA.IsEqualTo(MakeGameValue<GameDataWith>(&b)));
  EXPECT_FALSE(withA.IsEqualTo(same1)); // the types differ
  EXPECT_EQ(withA.GetString(), RString("namespace"));
}

TEST(HelperValues, ClonesShareWhatTheyHold)
{
  GameVarSpace scope(false);
  GameValue tryCode("throw 1");
  GameValue exception = MakeGameValue<GameDataException>(&scope, tryCode);
  auto *ex = static_cast<GameDataException *>(exception.GetData());
  ex->_value = GameValue(1.0f);
  ex->_thrown = true;
  GameValue clone;
  clone.Duplicate(exception);
  auto *copy = static_cast<GameDataException *>(clone.GetData());
  EXPECT_TRUE(copy->_thrown);
  EXPECT_TRUE(copy->_value.GetData() == nullptr);
  EXPECT_EQ(copy->_code.GetData(), tryCode.GetData());
  EXPECT_EQ(copy->_scope, &scope);

  GameValue forValue = MakeGameValue<GameDataForClass>(RString("_i"));
  GameValue kept = forValue; // a handle kept from before "from"
  static_cast<GameDataForClass *>(forValue.GetData())->_from = 3.0f;
  EXPECT_EQ(static_cast<GameDataForClass *>(kept.GetData())->_from, 3.0f);
  EXPECT_EQ(static_cast<GameDataForClass *>(kept.GetData())->_step, 1.0f);
  GameValue forClone;
  forClone.Duplicate(forValue);
  EXPECT_EQ(static_cast<GameDataForClass *>(forClone.GetData())->_from, 3.0f);
  EXPECT_FALSE(forClone.IsEqualTo(forValue));

  GameValue ifValue;
  ifValue.Duplicate(MakeGameValue<GameDataIf>(true));
  EXPECT_TRUE(ifValue.GetType() == GameIf);
  EXPECT_TRUE(ifValue.GetBool());
}

} // namespace

namespace
{

// An array nested depth levels deep around the number 1.
GameValue Nest(int depth)
{
  GameValue value(1.0f);
  for (int i = 0; i < depth; i++) value = MakeArray({value});
  return value;
}

TEST(ArrayNesting, DeepArraysPrintCloneAndDieWithoutExhaustingTheStack)
{
  const int limit = EvalLimits::MaxArrayNesting;
  std::string shallow = Text(Nest(3));
  EXPECT_EQ(shallow, "[[[1]]]");
  std::string atLimit = Text(Nest(limit));
  EXPECT_EQ(atLimit, std::string(limit, '[') + "1" + std::string(limit, ']'));

  GameValue deep = Nest(200000);
  std::string text = Text(deep);
  EXPECT_EQ(text, std::string(limit, '[') + "..." + std::string(limit, ']'));

  MessageCapture capture;
  GameValue clone;
  clone.Duplicate(deep);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].text, "Data not cloned: array ...");
  EXPECT_EQ(Text(clone), std::string(limit, '[') + "any" + std::string(limit, ']'));
  EXPECT_TRUE(ArrayContains(GameArrayType(), deep)); // too deep to tell
  // deep and clone go out of scope here: destroyed level by level.
}

TEST(ArrayNesting, CyclesThroughSeveralArraysEnd)
{
  GameValue a = MakeArray({GameValue(1.0f)});
  GameValue b = MakeArray({a});
  a.GetData()->GetArrayWritable().Add(b);
  const int limit = EvalLimits::MaxArrayNesting;
  std::string text = Text(a);
  // a prints as "[1," ... "]" and b as "[" ... "]", limit levels in all, then "...".
  EXPECT_EQ(text.size(), size_t(limit / 2 * 6 + 3));
  EXPECT_EQ(text.substr(0, 8), "[1,[[1,[");
  EXPECT_TRUE(ArrayContains(a.GetArray(), b));
  a.GetData()->GetArrayWritable().Clear(); // break the cycle
}

} // namespace

namespace
{

/// An array of two items that are both the array of the step before, depth steps deep:
/// depth + 1 arrays, 2^depth paths to the innermost one.
GameValue Doubled(int depth, GameValue &innermost)
{
  innermost = MakeArray({});
  GameValue value = innermost;
  for (int i = 0; i < depth; i++) value = MakeArray({value, value});
  return value;
}

TEST(ArraySharing, TheContainmentTestLooksIntoEachDistinctArrayOnce)
{
  GameValue innermost;
  GameValue doubled = Doubled(60, innermost);
  EXPECT_FALSE(ArrayContains(MakeArray({}).GetArray(), doubled));
  EXPECT_TRUE(ArrayContains(innermost.GetArray(), doubled));
  EXPECT_TRUE(ArrayContains(doubled.GetArray(), doubled));
  EXPECT_FALSE(ArrayContains(doubled.GetArray(), innermost));
}

TEST(ArraySharing, AnArrayThatHoldsNoArraysIsLookedIntoAgainOnceItChanges)
{
  GameValue target = MakeArray({GameValue(1.0f)});
  GameValue flat = MakeArray({GameValue(2.0f), GameValue("x")});
  GameValue holder = MakeArray({flat});
  EXPECT_FALSE(ArrayContains(target.GetArray(), holder)); // flat now known to hold no arrays
  EXPECT_TRUE(static_cast<const GameDataArray *>(flat.GetData())->HoldsNoArrays());
  flat.GetData()->GetArrayWritable().Add(target);
  EXPECT_FALSE(static_cast<const GameDataArray *>(flat.GetData())->HoldsNoArrays());
  EXPECT_TRUE(ArrayContains(target.GetArray(), holder));
}

TEST(ArraySharing, ACopyHoldsOneCopyOfEachSharedArrayWhereverItStood)
{
  GameValue innermost;
  GameValue doubled = Doubled(60, innermost);
  GameValue copy;
  copy.Duplicate(doubled);
  const GameArrayType &items = copy.GetArray();
  ASSERT_EQ(items.Size(), 2);
  EXPECT_EQ(&items[0].GetArray(), &items[1].GetArray());
  EXPECT_NE(&items[0].GetArray(), &doubled.GetArray()[0].GetArray());
  // the copy of the innermost array, 60 levels down, is one array too
  GameValue a = copy, b = copy;
  for (int i = 0; i < 60; i++)
  {
    a = a.GetArray()[0];
    b = b.GetArray()[1];
  }
  EXPECT_EQ(&a.GetArray(), &b.GetArray());
  EXPECT_NE(&a.GetArray(), &innermost.GetArray());
  // an array held once, beside a shared one, is copied on its own
  GameValue shared = MakeArray({GameValue(1.0f)});
  GameValue mixed = MakeArray({shared, MakeArray({GameValue(2.0f)}), shared});
  GameValue mixedCopy;
  mixedCopy.Duplicate(mixed);
  EXPECT_EQ(Text(mixedCopy), "[[1],[2],[1]]");
  EXPECT_EQ(&mixedCopy.GetArray()[0].GetArray(), &mixedCopy.GetArray()[2].GetArray());
  EXPECT_NE(&mixedCopy.GetArray()[0].GetArray(), &shared.GetArray());
}

} // namespace
