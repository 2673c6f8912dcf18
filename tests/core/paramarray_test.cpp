// Config arrays: appends and access levels, setting by index with padding, reads outside
// the items, nested arrays and item kinds.

#include "ParamTestUtil.hpp"

#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// Setting past the end grows the array and fills the gap with empty texts, while setting an
// existing item keeps that item's kind and converts or refuses the new value.
TEST(ParamArray, SetValuePadsWithEmptyTexts)
{
  ParamArray a("a");
  a.SetValue(3, "x");
  ASSERT_EQ(a.Size(), 4);
  for (int i = 0; i < 3; i++)
  {
    EXPECT_TRUE(a[i].IsTextValue());
    EXPECT_STREQ(a[i].GetString(), "");
  }
  EXPECT_STREQ(a[3].GetString(), "x");

  // There is no item 0 yet, so one is created, and a number set this way makes a float item even
  // though an int is passed. It is still written as 5, with no decimal point.
  ParamArray f("f");
  f.SetValue(0, 5);
  EXPECT_TRUE(f[0].IsFloatValue());
  EXPECT_FALSE(f[0].IsIntValue());
  EXPECT_EQ(ParamSaveText(f), "f[]={5};\r\n");

  ParamArray i("i");
  i.AppendInt(1);
  // The int item stays an int, so 2.5 is stored as 2.
  i.SetValue(0, 2.5f);
  EXPECT_TRUE(i[0].IsIntValue());
  EXPECT_EQ(i[0].GetInt(), 2);
  {
    MessageCapture capture;
    // A refused text leaves the 2 in place and writes two messages, not one.
    i.SetValue(0, "text");
    EXPECT_EQ(i[0].GetInt(), 2) << "an int item refuses texts";
    EXPECT_EQ(capture.lines.size(), 2u);
  }

  ParamArray t("t");
  t.AppendString("old");
  // A text item turns the number into text with six decimals.
  t.SetValue(0, 1.25f);
  EXPECT_STREQ(t[0].GetStringRaw(), "1.250000");
}

TEST(ParamArray, ReadingPastTheEndGivesTheSharedEmptyItem)
{
  ParamArray a("arr");
  a.AppendInt(1);
  a.AppendInt(2);
  MessageCapture capture;
  // Index 2 needs three entries, which is the count the message gives.
  const IParamArrayValue &item = a[2];
  EXPECT_EQ(&item, &ParamArrayEmptyItem());
  EXPECT_STREQ(item.GetString(), "");
  // Reading a float evaluates the item's empty text, and without a file that gives 0 and the
  // second message. GetString before it adds none.
  EXPECT_EQ(item.GetFloat(), 0.0f);
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[0].level, 3);
  EXPECT_EQ(capture.lines[0].text, "Config: 'arr' array does not have 3 entries.");
  EXPECT_EQ(capture.lines[1].text, "Cannot evaluate '' - no file");
}

TEST(ParamArray, NegativeAndHugeIndexesStayOutsideTheItems)
{
  ParamArray a("arr");
  a.AppendInt(7);
  MessageCapture capture;
  // Read, both kinds of set and delete get each negative index; none may touch or move the single
  // item.
  for (int index : {-1, INT_MIN})
  {
    EXPECT_EQ(&a[index], &ParamArrayEmptyItem()) << index;
    a.SetValue(index, "x");
    a.SetValue(index, 1.0f);
    a.DeleteValue(index);
  }
  // For index 2 the report says 3 entries, index plus one. That sum would overflow an int here, so
  // the text stays at 2147483647.
  EXPECT_EQ(&a[INT_MAX], &ParamArrayEmptyItem());
  a.SetValue(INT_MAX, "x");
  // The limit itself is already refused as an index, and no padding happens: the size below is
  // still 1.
  a.SetValue(ParamArrayMaxItems, 2.0f);
  a.DeleteValue(INT_MAX);
  EXPECT_EQ(a.Size(), 1);
  EXPECT_EQ(a[0].GetInt(), 7);
  std::string all = capture.Joined();
  EXPECT_NE(all.find("Config: 'arr' array index -1 is out of range."), std::string::npos);
  EXPECT_NE(all.find("Config: 'arr' array does not have 2147483647 entries."), std::string::npos);
  EXPECT_NE(all.find("Array index out of range"), std::string::npos);
  EXPECT_EQ(capture.lines.size(), 11u);

  ParamArrayValueArray nested;
  // An array item answers a bad index with the shared empty item, not with null as a scalar item
  // does.
  EXPECT_EQ(nested.GetItem(-1), &ParamArrayEmptyItem());
  EXPECT_EQ(nested.GetItem(0), &ParamArrayEmptyItem());
}

TEST(ParamArray, DeleteValuePastTheEndDoesNothing)
{
  ParamArray a("a");
  a.AppendInt(1);
  a.AppendInt(2);
  MessageCapture capture;
  // Unlike reading past the end, this is silent.
  a.DeleteValue(5);
  EXPECT_EQ(a.Size(), 2);
  EXPECT_EQ(capture.Joined(), "");
  a.DeleteValue(0);
  ASSERT_EQ(a.Size(), 1);
  EXPECT_EQ(a[0].GetInt(), 2);
}

TEST(ParamArray, AccessLevelsRefuseAppends)
{
  struct Case
  {
    int level;
    const char *message;
  } cases[] = {{PAReadAndCreate, "Attempt to modify add-only item a\n"},
               {PAReadOnly, "Attempt to modify read-only item a\n"},
               {PAReadOnlyVerified, "Attempt to modify read-only item a\n"}};
  for (const Case &c : cases)
  {
    // Each level starts with a fresh array, and the four refused appends must give four equal
    // messages and leave it empty.
    ParamArray a("a");
    a.SetAccessMode(c.level);
    MessageCapture capture;
    a.AppendString("x");
    a.AppendInt(1);
    a.AppendFloat(1);
    EXPECT_EQ(a.AppendArray(), nullptr);
    EXPECT_EQ(a.Size(), 0);
    std::string m = c.message;
    EXPECT_EQ(capture.Joined(), m + m + m + m);
    a.SetValue(0, "set"); // setting by index is not guarded
    EXPECT_EQ(a.Size(), 1);
  }
}

TEST(ParamArray, NestedArraysAndScalarItems)
{
  ParamArray a("a");
  // The returned pointer is the item now stored at index 0, so filling it changes what a[0] shows.
  IParamArrayValue *inner = a.AppendArray();
  inner->AppendString("s");
  inner->AppendFloat(1.5f);
  inner->AppendArray()->AppendInt(3);
  ASSERT_TRUE(a[0].IsArray());
  EXPECT_EQ(a[0].GetItemCount(), 3);
  EXPECT_EQ(a[0].GetItem(1)->GetFloat(), 1.5f);
  EXPECT_EQ(a[0].GetItem(2)->GetItem(0)->GetInt(), 3);
  EXPECT_STREQ(a[0].GetString(), "");

  MessageCapture capture;
  const IParamArrayValue &s = *a[0].GetItem(0);
  // Four calls on the scalar follow, yet only three of them report.
  EXPECT_EQ(s.GetItem(0), nullptr);
  EXPECT_EQ(s.GetItemCount(), 0);
  IParamArrayValue *scalar = const_cast<IParamArrayValue *>(&s);
  scalar->AppendInt(1);
  EXPECT_EQ(scalar->AppendArray(), nullptr);
  EXPECT_EQ(capture.Joined(), "Value not an array.\nValue not an array.\nValue not an array.\n");
}

TEST(ParamArray, ItemFactoryByTypeByte)
{
  // Type 5 is no known kind: it gives one report and still an item that can be asked, answering no
  // to all four questions, as type 0 does.
  for (int type = 0; type <= 5; type++)
  {
    MessageCapture capture;
    Ref<IParamArrayValue> item = CreateParamArrayValue(type);
    EXPECT_EQ(item->IsArray(), type == 3);
    EXPECT_EQ(item->IsExpression(), type == 4);
    EXPECT_EQ(item->IsFloatValue(), type == 1);
    EXPECT_EQ(item->IsIntValue(), type == 2);
    EXPECT_EQ(capture.lines.size(), type == 5 ? 1u : 0u);
  }
}

TEST(ParamArray, WrongKindOperatorsOnValues)
{
  ParamTextValue v("a", "x");
  MessageCapture capture;
  // A value that is no array hands out an empty item too, but not the shared one.
  const IParamArrayValue &item = v[0];
  EXPECT_STREQ(item.GetString(), "");
  EXPECT_NE(&item, &ParamArrayEmptyItem());
  v.SetValue(0, 1);
  v.AppendInt(1);
  EXPECT_EQ(capture.Joined(), "[]: 'a/' not an array\nSetValue: 'a/' not an array\n'a/' is not an array.\n");
}

TEST(ParamArray, ContextReachesEveryItem)
{
  ParamFile file;
  ParamEntryRef a = file.AddArray("a");
  a->AppendString("abc");
  a->AppendArray()->AppendString("def");
  ParamPrepareFile(file, "main.cfg");
  MessageCapture capture;
  // A text without a file reports "Cannot evaluate" when read as a float. Silence for the direct
  // and the nested text shows that both reach the file.
  EXPECT_EQ((*a)[0].GetFloat(), 0.0f);
  EXPECT_EQ((*a)[1].GetItem(0)->GetFloat(), 0.0f);
  EXPECT_EQ(capture.Joined(), "") << "evaluated through the file, not reported";
}

} // namespace
