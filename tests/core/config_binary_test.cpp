#include "El/ParamFile/ParamArray.hpp"
#include "El/ParamFile/ParamBinary.hpp"
#include "El/ParamFile/ParamEntryIndex.hpp"
#include "El/ParamFile/ParamFile.hpp"
#include "El/QStream/QIStream.hpp"
#include "El/QStream/QOStream.hpp"
#include "El/QStream/SerializeBinStream.hpp"
#include "common/MessageCapture.hpp"
#include "core/ConfigTestUtil.hpp"
#include "core/ParamTestUtil.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

Bytes Write(ParamClass &cls, int version = 8)
{
  QOStrStream out;
  ParamWriteBinary(cls, out, version);
  return Bytes(out.Str(), out.Str() + out.GetLength());
}

int Read(ParamClass &cls, const Bytes &bytes, int version = 8, IParamClassSource *source = nullptr)
{
  QIStrStream in(bytes.data(), int32_t(bytes.size()));
  return ParamReadBinary(cls, in, version, source);
}

void ParseInto(ParamFile &file, const std::string &text)
{
  ConfigInput input(text);
  file.SetName("test.cfg");
  ASSERT_EQ(file.ParseStream(input.in), 0);
}

TEST(ConfigBinary, ClassOfTwoValues)
{
  ParamFile file;
  ParseInto(file, "a = 1;\nb = \"x\";\n");
  // base name, count, then a: kind 1, type 2 (int), name, value; b: kind 1, type 0
  // (text), name, text; then the end position, which points just past itself
  const Bytes expected = {0x00, 0x02, 0x01, 0x02, 0x61, 0x00, 0x01, 0x00, 0x00, 0x00,
                          0x01, 0x00, 0x62, 0x00, 0x78, 0x00, 0x14, 0x00, 0x00, 0x00};
  EXPECT_EQ(Write(file), expected);

  ParamFile back;
  EXPECT_EQ(Read(back, expected), 0);
  ASSERT_EQ(back.GetEntryCount(), 2);
  EXPECT_TRUE(back.FindEntry("a")->IsIntValue());
  EXPECT_EQ(back.FindEntry("a")->GetInt(), 1);
  EXPECT_TRUE(back.FindEntry("b")->IsTextValue());
  EXPECT_STREQ(back.FindEntry("b")->GetStringRaw().Data(), "x");
}

TEST(ConfigBinary, NestedClassBodyComesAfterTheRecord)
{
  ParamFile file;
  ParseInto(file, "class N { x = 1; };");
  // N's body starts just past the root's end position (13); both records end at 27
  const Bytes expected = {0x00, 0x01, 0x00, 'N',  0x00, 0x0D, 0x00, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00, 0x00,
                          0x01, 0x01, 0x02, 'x',  0x00, 0x01, 0x00, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00};
  EXPECT_EQ(Write(file), expected);
  ParamFile back;
  EXPECT_EQ(Read(back, expected), 0);
  ParamEntryRef n = back.FindEntry("N");
  ASSERT_TRUE(n->IsClass());
  EXPECT_EQ(n->FindEntry("x")->GetInt(), 1);
  EXPECT_EQ(n.GetClass()->GetSourceOffset(), 13);
  EXPECT_EQ(n.GetClass()->GetStoredSize(), 14);
}

TEST(ConfigBinary, KindsOfMembersAndItems)
{
  ParamFile file;
  ParseInto(file, "e[] = {};\nclass D;\ndelete G;\nf = 2.5;\nx = @\"a+b\";\n"
                  "list[] = {1, 1.5, \"t\", @\"q\", {2, {}}};");
  Bytes bytes = Write(file);
  // the empty array: kind 2, the name and a count byte 0
  const Bytes emptyArray = {0x02, 'e', 0x00, 0x00};
  EXPECT_TRUE(std::search(bytes.begin(), bytes.end(), emptyArray.begin(), emptyArray.end()) == bytes.begin() + 2);

  ParamFile back;
  ASSERT_EQ(Read(back, bytes), 0);
  EXPECT_EQ(ParamSaveText(back), ParamSaveText(file));
  EXPECT_FALSE(back.FindEntry("D")->IsDefined());
  EXPECT_TRUE(back.FindEntry("G")->IsDelete());
  EXPECT_TRUE(back.FindEntry("x")->IsExpression());
  EXPECT_TRUE((*back.FindEntry("list"))[3].IsExpression());
  EXPECT_TRUE((*back.FindEntry("list"))[4].IsArray());
}

// NaNs come from the binary form with any bits; their texts read back as floats.
TEST(ConfigBinary, NaNsKeepTheirKindThroughTheText)
{
  ParamFile file;
  ParseInto(file, "a = 1.5;\nb = 1.5;\n");
  Bytes bytes = Write(file);
  const Bytes oneAndAHalf = {0x00, 0x00, 0xC0, 0x3F};
  const uint32_t nans[] = {0xFFC00000u, 0x7FC12345u};
  auto at = bytes.begin();
  for (uint32_t bits : nans)
  {
    at = std::search(at, bytes.end(), oneAndAHalf.begin(), oneAndAHalf.end());
    ASSERT_NE(at, bytes.end());
    for (int i = 0; i < 4; i++) at[i] = (unsigned char)(bits >> (8 * i));
  }
  ParamFile back;
  ASSERT_EQ(Read(back, bytes), 0);
  std::string text = ParamSaveText(back);
  EXPECT_EQ(text, "a=-1.#IND;\r\nb=1.#QNAN;\r\n");
  ParamFile again;
  ParseInto(again, text);
  EXPECT_TRUE(again.FindEntry("a")->IsFloatValue());
  EXPECT_TRUE(again.FindEntry("b")->IsFloatValue());
  EXPECT_EQ(ParamSaveText(again), text);
}

TEST(ConfigBinary, GoldenConfigRoundTrip)
{
  std::ifstream in(std::string(VEXA_TEST_DATA) + "/config/golden_input.cfg", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MessageCapture quiet;
  ParamFile file;
  ParseInto(file, text);
  ParamFile back;
  ASSERT_EQ(Read(back, Write(file)), 0);
  EXPECT_EQ(ParamSaveText(back), ParamSaveText(file));
  // bases are resolved by name when read
  EXPECT_EQ(back.FindEntry("Car").GetClass()->GetBaseClass(), back.FindEntry("Vehicle").GetClass());
}

TEST(ConfigBinary, CompactInts)
{
  struct Case
  {
    uint32_t value;
    Bytes bytes;
  };
  const Case cases[] = {{0, {0x00}},
                        {127, {0x7F}},
                        {128, {0x80, 0x01}},
                        {300, {0xAC, 0x02}},
                        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}};
  for (const Case &c : cases)
  {
    QOStrStream out;
    SerializeBinStream w(&out);
    uint32_t v = c.value;
    TransferCompactInt(w, v);
    EXPECT_EQ(Bytes(out.Str(), out.Str() + out.GetLength()), c.bytes);
    QIStrStream in(c.bytes.data(), int32_t(c.bytes.size()));
    SerializeBinStream r(&in);
    uint32_t back = 1;
    TransferCompactInt(r, back);
    EXPECT_EQ(back, c.value);
  }
  // cut off: the groups read so far; too many groups: the extra ones are dropped
  const Bytes cut = {0xAC};
  QIStrStream in(cut.data(), 1);
  SerializeBinStream r(&in);
  uint32_t v = 0;
  TransferCompactInt(r, v);
  EXPECT_EQ(v, 0x2Cu);
  const Bytes longer = {0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
  QIStrStream in2(longer.data(), int32_t(longer.size()));
  SerializeBinStream r2(&in2);
  TransferCompactInt(r2, v);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(in2.TellG(), 8);
}

TEST(ConfigBinary, OlderVersionsWithAStringTable)
{
  // version 4: the record starts with the class's name; strings are table indexes, an
  // index equal to the table size brings a new text; no end position
  const Bytes v4 = {0x00, 'R', 0x00, 0x00, 0x01, 0x01, 0x02, 0x01, 'a', 0x00, 0x07, 0x00, 0x00, 0x00};
  ParamClass cls;
  EXPECT_EQ(Read(cls, v4, 4), 0);
  EXPECT_STREQ(cls.GetName().Data(), "R");
  EXPECT_EQ(cls.FindEntry("a")->GetInt(), 7);

  // version 2: counts and indexes are raw ints
  const Bytes v2 = {0x00, 0x00, 0x00, 0x00, 'R', 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03,
                    0x01, 0x00, 0x00, 0x00, 'D', 0x00};
  ParamClass old;
  EXPECT_EQ(Read(old, v2, 2), 0);
  EXPECT_FALSE(old.FindEntry("D")->IsDefined());

  // an index past the table is damage
  MessageCapture messages;
  const Bytes bad = {0x05};
  ParamClass broken;
  EXPECT_EQ(Read(broken, bad, 7), SerializeBinStream::EOFInString);
  EXPECT_NE(messages.Joined().find("FileStructure error"), std::string::npos);
}

struct DamageCase
{
  const char *what;
  Bytes bytes;
};

TEST(ConfigBinary, DamagedRecordsAreErrors)
{
  const DamageCase cases[] = {
    // a member count far beyond the data: refused before anything is reserved
    {"huge count", {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x01, 0x02, 'a', 0x00}},
    // the body of N points back at the start of the root record: a loop
    {"position loop", {0x00, 0x01, 0x00, 'N', 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00}},
    // the body of N points into its own member list
    {"body inside the list", {0x00, 0x01, 0x00, 'N', 0x00, 0x03, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00}},
    {"body past the data", {0x00, 0x01, 0x00, 'N', 0x00, 0x00, 0x01, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00}},
    {"end before the list", {0x00, 0x01, 0x03, 'D', 0x00, 0x02, 0x00, 0x00, 0x00}},
    {"end past the data", {0x00, 0x01, 0x03, 'D', 0x00, 0xFF, 0x00, 0x00, 0x00}},
    {"cut member list", {0x00, 0x03, 0x03, 'D', 0x00}},
    {"name twice", {0x00, 0x02, 0x03, 'D', 0x00, 0x03, 'd', 0x00, 0x0B, 0x00, 0x00, 0x00}},
  };
  for (const DamageCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    MessageCapture messages;
    ParamFile file;
    EXPECT_EQ(Read(file, c.bytes), SerializeBinStream::EOFInString);
    EXPECT_NE(messages.Joined().find("FileStructure error"), std::string::npos) << messages.Joined();
  }
}

TEST(ConfigBinary, UnknownKindsAreReported)
{
  MessageCapture messages;
  const Bytes bytes = {0x00, 0x02, 0x09, 0x01, 0x07, 'v', 0x00, 't', 0x00, 0x0D, 0x00, 0x00, 0x00};
  ParamFile file;
  EXPECT_EQ(Read(file, bytes), 0);
  EXPECT_NE(messages.Joined().find("Uknown entry type"), std::string::npos);
  EXPECT_NE(messages.Joined().find("Unknown value type 7"), std::string::npos);
  EXPECT_STREQ(file.FindEntry("v")->GetStringRaw().Data(), "t");
}

TEST(ConfigBinary, DeepNestingIsBounded)
{
  // arrays nested far deeper than any config text may nest them
  Bytes bytes = {0x00, 0x01, 0x02, 'a', 0x00, 0x01};
  for (int i = 0; i < 5000; i++)
  {
    bytes.push_back(0x03);
    bytes.push_back(0x01);
  }
  MessageCapture messages;
  ParamFile file;
  EXPECT_EQ(Read(file, bytes), SerializeBinStream::EOFInString);
}

/// A source whose classes may unload, so that reading leaves bodies unloaded.
class UnloadingSource : public IParamClassSource
{
public:
  ParamFile *file = nullptr;
  std::vector<std::string> loads;
  bool SourceQuery(int, int) override { return true; }
  void LoadClassBody(ParamClass &cls, const char *name) override
  {
    loads.push_back(std::string(name) + " " + std::to_string(cls.GetSourceOffset()) + " " +
                    std::to_string(cls.GetStoredSize()));
  }
  bool ReadBaseName(RString &, const ParamClassPlaceholder &) override { return true; }
  ParamFile *GetUnloadFile() const override { return file; }
  RString GetOwnerName() const override { return RString("owner"); }
  RString GetOwnerFullName() const override { return RString("owner"); }
  RString GetDebugName() const override { return RString("source"); }
  void SetOwnerName(const char *) override {}
  bool CanUnload() const override { return true; }
  bool QueryReserved(int) const override { return false; }
  void NotifyReserved(int) override {}
};

TEST(ConfigBinary, UnloadingSourceLeavesPlaceholders)
{
  ParamFile file;
  ParseInto(file, "class A { x = 1; };\nv = 2;\nclass B { y = 2; z = 3; };");
  Bytes bytes = Write(file);
  Ref<UnloadingSource> source(new UnloadingSource);
  ParamFile back;
  source->file = &back;
  MessageCapture messages;
  EXPECT_EQ(Read(back, bytes, 8, source.GetRef()), 0);
  ASSERT_EQ(back.GetEntryCount(), 3);
  EXPECT_EQ(messages.Joined(), "");
  // each body stays in the source: its size is the distance to the next body or the end
  back.GetEntry(0);
  back.GetEntry(2);
  EXPECT_EQ(source->loads, (std::vector<std::string>{"A 28 14", "B 42 22"}));
  EXPECT_EQ(back.GetEntry(1)->GetInt(), 2);

  // writing loads what is still unloaded, so the written data holds whole bodies
  ParamFile more;
  Ref<UnloadingSource> second(new UnloadingSource);
  second->file = &more;
  ASSERT_EQ(Read(more, bytes, 8, second.GetRef()), 0);
  Write(more);
  EXPECT_EQ(second->loads, (std::vector<std::string>{"A 28 14", "B 42 22"}));
  more.Clear();
  back.Clear();
}

TEST(ConfigFile, FreeingMemoryUnloadsTheOldestClass)
{
  MessageCapture messages;
  ParamFile text;
  ParseInto(text, "class A { x = 1; };");
  // classes parsed from text never unload
  EXPECT_EQ(text.FreeOneItem(), 0u);
  EXPECT_EQ(text.GetMemoryControlled(), 0u);
  EXPECT_FALSE(text.IMemoryFreeOnDemand::IsInList());

  ParamFile file;
  ParseInto(file, "class A { x = 1; };\nv = 2;\nclass B { y = 2; z = 3; };");
  Bytes bytes = Write(file);
  Ref<UnloadingSource> source(new UnloadingSource);
  ParamFile back;
  source->file = &back;
  QIStrStream in(bytes.data(), int32_t(bytes.size()));
  ASSERT_EQ(ParamReadBinary(back, in, 8, source.GetRef(), true), 0);
  back.SetSourceAndRegister(source.GetRef());
  EXPECT_TRUE(back.IMemoryFreeOnDemand::IsInList());
  EXPECT_EQ(back.GetUnloadCount(), 2);
  EXPECT_EQ(back.GetMemoryControlled(), 400u);
  EXPECT_EQ(back.FreeOneItem(), 200u);
  EXPECT_EQ(back.GetUnloadCount(), 1);
  // A is unloaded: using it loads it from the source again
  EXPECT_TRUE(source->loads.empty());
  back.GetEntry(0);
  EXPECT_EQ(source->loads, std::vector<std::string>{"A 28 14"});
  EXPECT_EQ(back.FreeAll(), 400u); // B, then A again
  EXPECT_EQ(back.FreeOneItem(), 0u);
  EXPECT_EQ(messages.Joined(), "");
  back.Clear();
  EXPECT_EQ(back.GetUnloadCount(), 0);
}

TEST(ConfigFile, ASourceThatCanUnloadIsWrappedWhenParsingText)
{
  MessageCapture messages;
  Ref<UnloadingSource> source(new UnloadingSource);
  ParamFile file;
  source->file = &file;
  ConfigInput input("class A { x = 1; };");
  file.SetName("test.cfg");
  ASSERT_EQ(file.ParseStream(input.in, source.GetRef()), 0);
  EXPECT_EQ(messages.Joined(), "Strange - source source of .cpp file can unload\n");
  // text loading never keeps a source that can unload: nothing to register or unload
  EXPECT_FALSE(file.IMemoryFreeOnDemand::IsInList());
  ASSERT_NE(file.GetSource(), nullptr);
  EXPECT_FALSE(file.GetSource()->CanUnload());
  EXPECT_STREQ(file.GetSource()->GetDebugName().Data(), "(source - no unload)");
  EXPECT_EQ(file.GetUnloadCount(), 0);
  EXPECT_EQ(file.FreeOneItem(), 0u);
}

TEST(ParamEntryIndex, GrowsRemovesAndFindsInAnyCase)
{
  ParamEntryIndex index;
  EXPECT_EQ(index.GetBucketCount(), 15);
  struct Step
  {
    int items;
    int buckets;
  };
  // 16 items a bucket; then (count + 1) * 2^k - 1 buckets
  const Step steps[] = {{240, 15}, {241, 31}, {496, 31}, {497, 63}};
  int added = 0;
  for (const Step &step : steps)
  {
    for (; added < step.items; added++) index.Add(("name" + std::to_string(added)).c_str(), added);
    EXPECT_EQ(index.GetBucketCount(), step.buckets) << step.items;
  }
  EXPECT_EQ(index.Find("NAME321"), 321);
  EXPECT_EQ(index.Find("name999"), -1);
  // a name already present takes the new position
  index.Add("Name5", 1000);
  EXPECT_EQ(index.Find("name5"), 1000);
  EXPECT_EQ(index.GetItemCount(), 497);

  ParamEntryIndex reserved;
  reserved.Reserve(1000);
  EXPECT_EQ(reserved.GetBucketCount(), 63);

  ParamEntryIndex one;
  one.Add("last", 0);
  EXPECT_FALSE(one.Remove("other"));
  EXPECT_TRUE(one.Remove("LAST"));
  EXPECT_EQ(one.GetBucketCount(), 15);
  EXPECT_EQ(one.GetItemCount(), 0);
  EXPECT_EQ(one.Find("last"), -1);
  one.Add("again", 3);
  EXPECT_EQ(one.Find("AGAIN"), 3);
}

TEST(ParamEntryIndex, ClassLookupsThroughTheIndex)
{
  MessageCapture messages;
  std::string text;
  for (int i = 0; i < 1000; i++) text += "v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  ParamFile file;
  ParseInto(file, text);
  file.OptimizeFind();
  EXPECT_EQ(file.FindEntry("V777")->GetInt(), 777);
  file.AddIntValue("added", 5);
  EXPECT_EQ(file.FindEntry("ADDED")->GetInt(), 5);
  file.Delete("v3");
  EXPECT_FALSE(file.FindEntryNoInheritance("v3"));
  EXPECT_EQ(file.FindEntry("v999")->GetInt(), 999);
  EXPECT_EQ(file.IndexOf("v4"), 3);
  EXPECT_EQ(messages.Joined(), "");

  // a class whose body may be unloaded keeps no index
  Ref<UnloadingSource> source(new UnloadingSource);
  source->file = &file;
  ParamClassRef cls = file.AddClass("Streamed");
  cls->SetOwner(source.GetRef(), false);
  cls->OptimizeFind();
  EXPECT_EQ(messages.Joined(), "test.cfg/Streamed/: Cannot optimize entry find for restorable classes\n");
  cls->SetOwner(nullptr, false);
}

// Classes past the size where they index their own members: the index must answer
// exactly as the member list does (first definition stays, any case, positions after a
// delete), and must not load bodies that a source keeps unloaded.
TEST(ParamEntryIndex, LargeClassesIndexTheirOwnMembers)
{
  const int n = ParamEntryIndex::OwnIndexFrom * 3;
  std::string text;
  for (int i = 0; i < n; i++) text += "class C" + std::to_string(i) + " { v = " + std::to_string(i) + "; };\n";
  text += "class Derived : C5 { w = 1; };\nclass c7 { v = -1; };\n";
  ParamFile file;
  {
    MessageCapture messages;
    ConfigInput input(text);
    file.SetName("test.cfg");
    EXPECT_EQ(file.ParseStream(input.in), 0);
    EXPECT_EQ(messages.Joined(), "File , line " + std::to_string(n + 3) + ": test.cfg.c7: Member already defined.\n");
  }
  ASSERT_EQ(file.GetEntryCount(), n + 1);
  EXPECT_EQ(file.IndexOf("c7"), 7);
  EXPECT_EQ(file.FindEntry("C7")->FindEntry("v")->GetInt(), 7);
  EXPECT_EQ(file.FindEntry("derived")->FindEntry("v")->GetInt(), 5);
  EXPECT_EQ(file.IndexOf("Derived"), n);
  file.Delete("c0");
  EXPECT_EQ(file.IndexOf("C1"), 0);
  EXPECT_EQ(file.IndexOf("DERIVED"), n - 1);
  EXPECT_EQ(file.IndexOf("c0"), -1);

  Bytes bytes = Write(file);
  Ref<UnloadingSource> source(new UnloadingSource);
  ParamFile back;
  source->file = &back;
  MessageCapture messages;
  EXPECT_EQ(Read(back, bytes, 8, source.GetRef()), 0);
  EXPECT_TRUE(source->loads.empty());
  EXPECT_EQ(back.IndexOf("c100"), 99);
  EXPECT_EQ(back.IndexOf("derived"), n - 1);
  EXPECT_TRUE(source->loads.empty());
  EXPECT_EQ(messages.Joined(), "");
  back.Clear();
}

TEST(ConfigBinary, DamagedAndCutDataNeverCrash)
{
  std::ifstream in(std::string(VEXA_TEST_DATA) + "/config/golden_input.cfg", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MessageCapture quiet;
  ParamFile file;
  ParseInto(file, text);
  Bytes bytes = Write(file);
  for (size_t cut = 0; cut < bytes.size(); cut++)
  {
    ParamFile back;
    Read(back, Bytes(bytes.begin(), bytes.begin() + long(cut)));
  }
  std::mt19937 random(7);
  for (int round = 0; round < 3000; round++)
  {
    Bytes damaged = bytes;
    for (int n = 0; n < 3; n++) damaged[random() % damaged.size()] = (unsigned char)random();
    ParamFile back;
    Read(back, damaged);
  }
}

} // namespace
