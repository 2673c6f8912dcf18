#include "El/Evaluator/CommandRecords.hpp"
#include "tests/common/MessageCapture.hpp"
#include "tests/engine/EngineTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A library type without a create function (records are static, like every type record).
const GameTypeType GTypeBare("BARE", nullptr, "@STR_BARE", "Bare", "", "Test");
const GameType GameBare(&GTypeBare);

// The members of a type by their registered names, in the set's order.
std::string Members(const GameType &type)
{
  std::string names;
  for (int i = 0; i < type.GetMemberCount(); i++)
  {
    if (i) names += "|";
    names += type.GetMember(i)->_name.Data();
  }
  return names;
}

TEST(GameTypeAlgebra, Cases)
{
  const GameType empty;
  struct Case
  {
    GameType result;
    const char *members;
    bool isSet;
  } cases[] = {
    {GameAny | GameScalar, "ANY", false},
    {GameScalar | GameAny, "ANY", false},
    {GameAny & GameScalar, "SCALAR", false},
    {GameScalar & GameAny, "SCALAR", false},
    {GameAny & (GameArray | GameString), "ARRAY|STRING", true},
    {GameScalar | GameScalar, "SCALAR", false},
    {GameString | GameArray, "ARRAY|STRING", true},
    {(GameArray | GameString) & GameString, "STRING", false},
    {GameString & (GameArray | GameString), "STRING", false},
    {(GameArray | GameString) & GameBool, "", false},
    {(GameArray | GameString | GameBool) & (GameString | GameBool | GameScalar), "BOOL|STRING", true},
    {(GameArray | GameString) | (GameString | GameBool), "BOOL|ARRAY|STRING", true},
    {empty | GameScalar, "SCALAR", false},
    {GameScalar | empty, "SCALAR", false},
    {empty & GameScalar, "", false},
    {GameScalar & empty, "", false},
    {GameScalar & GameBool, "", false},
    {(GameScalar | GameBool) & (GameArray | GameString), "", false},
    {empty | GameAny, "ANY", false},
    {empty & GameAny, "", false},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(Members(c.result), c.members);
    EXPECT_EQ(c.result.IsSet(), c.isSet) << c.members;
    EXPECT_EQ(c.result.IsDefined(), c.members[0] != 0) << c.members;
  }
}

TEST(GameTypeAlgebra, IntersectsAgreesWithTheIntersection)
{
  const GameType types[] = {GameType(), GameAny, GameScalar, GameBool, GameString, GameBare,
                            GameArray | GameString, GameString | GameBool | GameScalar,
                            GameAny | GameScalar, GameArray | GameBare};
  for (const GameType &a : types)
    for (const GameType &b : types)
      EXPECT_EQ(a.Intersects(b), (a & b).IsDefined()) << Members(a) << " & " << Members(b);
}

TEST(GameTypeAlgebra, SetsCompareByMembers)
{
  EXPECT_TRUE((GameString | GameArray) == (GameArray | GameString));
  EXPECT_TRUE((GameString | GameArray | GameArray) == (GameArray | GameString));
  EXPECT_FALSE((GameString | GameArray) == GameString);
  EXPECT_FALSE(GameString == (GameString | GameArray));
  EXPECT_TRUE(GameType() == GameType());
  EXPECT_TRUE(GameCode == GameString);
  EXPECT_TRUE(GameCodeOrString() == GameString);
  EXPECT_TRUE(GameArrayOrString() == (GameString | GameArray));
  EXPECT_EQ(Members(GameHelperTypes()), "IF|WHILE|FOR|SWITCH|EXCEPTION|WITH");
  EXPECT_TRUE((GameScalar | GameBool) != (GameScalar | GameString));
}

TEST(GameTypeAlgebra, CopiesOwnTheirSets)
{
  GameType a = GameArray | GameString;
  GameType b(a);
  GameType c;
  c = a;
  c |= GameBool;
  a = GameScalar;
  EXPECT_EQ(Members(b), "ARRAY|STRING");
  EXPECT_EQ(Members(c), "BOOL|ARRAY|STRING");
  b = b;
  EXPECT_EQ(Members(b), "ARRAY|STRING");
  b &= GameArray;
  EXPECT_EQ(Members(b), "ARRAY");
  EXPECT_FALSE(b.IsSet());
}

TEST(GameTypeRecords, NamesAreInterned)
{
  RStringB scalar("SCALAR");
  EXPECT_EQ(scalar.GetRef(), GTypeScalar._name.GetRef());
  EXPECT_STREQ(GTypeFor._typeName, "for");
  EXPECT_STREQ(GTypeScalar.GetDisplayName(), "STR_EVAL_TYPESCALAR");
  EXPECT_STREQ(GTypeIf.GetDisplayName(), "if");
  EXPECT_STREQ(GTypeWith._category, "Default");
}

TEST(GameTypeAlgebra, LibraryTypesOrderAfterTheCoreTypes)
{
  GameType set = GameBare | GameWith | GameScalar;
  EXPECT_EQ(Members(set), "SCALAR|WITH|BARE");
  EXPECT_GT(GameTypeOrder(&GTypeBare), GameTypeOrder(&GTypeWith));
}

TEST(CreateGameData, ByType)
{
  GameState state;
  state.RegisterType(&GTypeBare);
  MessageCapture capture;
  struct Case
  {
    GameType type;
    const char *text;   // text of the value made, null for none
    const char *report; // failure text, null for none
  } cases[] = {
    {GameAny, "any", nullptr},
    {GameScalar, "0", nullptr},
    {GameBool, "false", nullptr},
    {GameArray, "[]", nullptr},
    {GameString, "\"\"", nullptr},
    {GameNothing, "nothing", nullptr},
    {GameIf, "false", nullptr},
    {GameWhile, "", nullptr},
    {GameFor, "ForType <invisible>", nullptr},
    {GameSwitch, "<null>", nullptr},
    {GameException, "ExceptionType <invisible>", nullptr},
    {GameWith, "namespace", nullptr},
    {GameNamespace, nullptr, nullptr},
    {GameArray | GameString, nullptr, "Unknown data type"},
    {GameType(), nullptr, "Unknown data type"},
    {GameBare, nullptr, "Missing create function"},
  };
  for (const Case &c : cases)
  {
    capture.lines.clear();
    GameValue value = state.CreateGameValue(c.type);
    if (c.text)
    {
      ASSERT_NE(value.GetData(), nullptr) << c.text;
      EXPECT_EQ(Text(value), c.text);
      EXPECT_TRUE(value.GetType() == c.type) << c.text;
    }
    else EXPECT_EQ(value.GetData(), nullptr);
    if (c.report)
    {
      ASSERT_EQ(capture.lines.size(), 1u) << c.report;
      EXPECT_EQ(capture.lines[0].kind, "failure");
      EXPECT_EQ(capture.lines[0].text, c.report);
    }
    else EXPECT_TRUE(capture.lines.empty()) << capture.Joined();
  }

  // A type no GameState registered.
  GameState plain;
  capture.lines.clear();
  EXPECT_EQ(plain.CreateGameData(GameBare, nullptr), nullptr);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].text, "Unknown data type");

  // ANY's own create function is never called by the GameState.
  capture.lines.clear();
  EXPECT_EQ(GTypeAny._createFunction(nullptr), nullptr);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_NE(capture.lines[0].text.find("Instance of any should never be created"), std::string::npos);
}

TEST(TypeNames, WithAndWithoutLocalisation)
{
  GameState state;
  state.RegisterType(&GTypeBare);
  struct Case
  {
    GameType type;
    const char *name;
    const char *raw;
  } cases[] = {
    {GameAny, "STR_EVAL_TYPEANY", "ANY"},
    {GameNothing, "STR_EVAL_TYPENOTHING", "NOTHING"},
    {GameScalar, "STR_EVAL_TYPESCALAR", "SCALAR"},
    {GameArray | GameString, "STR_EVAL_TYPEARRAY,STR_EVAL_TYPESTRING", "ARRAY,STRING"},
    {GameIf, "if", "IF"},
    {GameIf | GameBool, "STR_EVAL_TYPEBOOL,if", "BOOL,IF"},
    {GameBare | GameScalar, "STR_EVAL_TYPESCALAR,STR_BARE", "SCALAR,BARE"},
    {GameType(), "", ""},
  };
  for (const Case &c : cases)
  {
    EXPECT_STREQ(state.GetTypeName(c.type), c.name);
    EXPECT_STREQ(state.GetTypeNameRaw(c.type), c.raw);
  }

  LocalizeTable table({{"STR_EVAL_TYPESCALAR", "Number"}, {"STR_EVAL_TYPEANY", "Anything"}, {"STR_BARE", ""}});
  EXPECT_STREQ(state.GetTypeName(GameAny), "Anything");
  EXPECT_STREQ(state.GetTypeName(GameScalar | GameWhile), "Number,while");
  // An empty display name leaves the list unchanged.
  EXPECT_STREQ(state.GetTypeName(GameBare | GameScalar), "Number");
  EXPECT_STREQ(state.GetTypeNameRaw(GameAny), "ANY");
}

} // namespace
