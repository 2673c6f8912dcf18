// The level block and container formats: exact bytes of what the writer stores, files
// round-tripped byte for byte, the older forms read to the same content as their
// current equivalents, and damaged files refused cleanly.

#include "ModelFileFixtures.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace ModelFileFixtures;
using namespace KorvaneLib;

// A new model: container header, a header of 28 bytes, "TAGG", the UV set 0 with only
// its id, the end tag and the resolution.
const std::string EmptyModelBytes = std::string("MLOD\x01\x01\0\0\x01\0\0\0", 12) +
                                    std::string("Q3MM\x1c\0\0\0\0\x01\0\0", 12) + std::string(16, '\0') +
                                    std::string("TAGG\x01#UVSet#\0\x04\0\0\0\0\0\0\0", 21) +
                                    std::string("\x01#EndOfFile#\0\0\0\0\0", 17);

TEST(LevelFile, NewModelSavesTheExactBytes)
{
  LODObject model;
  std::string bytes = SaveBytes(model);
  EXPECT_EQ(bytes.size(), 82u);
  EXPECT_EQ(bytes, EmptyModelBytes + std::string(4, '\0'));

  // The geometry level alone carries the mass tag, here with no mass.
  LODObject geometry(1e13f);
  std::string withMass = SaveBytes(geometry);
  EXPECT_EQ(withMass.size(), 94u);
  EXPECT_EQ(withMass, EmptyModelBytes.substr(0, 12 + 28 + 4) + std::string("\x01#Mass#\0\0\0\0\0", 12) +
                        EmptyModelBytes.substr(12 + 28 + 4) + Bytes().F32(1e13f).b);
}

TEST(LevelFile, FixturesRoundTripByteForByte)
{
  const std::string fixtures[] = {
    OneLevel(EmptyBlock()),
    OneLevel(RichBlock(false), 0.5f),
    ThreeLevels().b,
    OneLevel(RichBlock(true), -1e13f),
  };
  for (const std::string &bytes : fixtures)
  {
    LODObject model;
    ASSERT_EQ(LoadBytes(model, bytes), 0);
    EXPECT_EQ(SaveBytes(model), bytes);
  }
}

TEST(LevelFile, RichLevelReadsEveryTag)
{
  LODObject model;
  ASSERT_EQ(LoadBytes(model, ThreeLevels().b), 0);
  ASSERT_EQ(model.NLevels(), 3);
  const ObjectData &level = *model.Level(2);
  EXPECT_EQ(model.Resolution(2), 1e13f);
  EXPECT_STREQ(level.Face(0).texture, "data\\wall.paa");
  EXPECT_EQ(level.NSharpEdges(), 2);
  EXPECT_EQ(level.GetSelection().PointWeight(1), 1);
  EXPECT_EQ(level.GetSelection().PointWeight(3), 128);
  EXPECT_STREQ(level.NamedSelectionName(1), "right side");
  EXPECT_STREQ(level.GetNamedProperty("CLASS"), "house");
  EXPECT_EQ(level.Mass().Get(1), 20);
  EXPECT_EQ(model.Level(0)->Mass().Size(), 0); // no mass tag: no masses
  EXPECT_EQ(level.NAnimations(), 2);
  EXPECT_EQ(level.CurrentAnimation(), 0);
  EXPECT_EQ(level.NUVSets(), 2);
  EXPECT_EQ(level.GetActiveUVSet()->GetId(), 0);
  EXPECT_EQ(level.GetUVSet(3)->Get(2, 1).u, 6);
  EXPECT_FALSE(level.IsDirty());
  EXPECT_FALSE(model.IsDirty());
}

TEST(LevelFile, NamesAreLowerCasedOnLoad)
{
  Bytes block = Q3MMHeader(3, 0, 1);
  block.Add(Point(0, 0, 0)).Add(Point(1, 0, 0)).Add(Point(0, 1, 0));
  block.Add(QFace(3, {{0}, {1}, {2}}, 0, "Data\\Wall_CO.PAA", "Mat\\Stone.RVMat")).Raw("TAGG").Add(EndTag());
  LODObject model;
  ASSERT_EQ(LoadBytes(model, OneLevel(block)), 0);
  EXPECT_STREQ(model.Level(0)->Face(0).texture, "data\\wall_co.paa");
  EXPECT_STREQ(model.Level(0)->Face(0).material, "mat\\stone.rvmat");
  const char names[] = "data\\wall_co.paa\0mat\\stone.rvmat";
  EXPECT_NE(SaveBytes(model).find(std::string(names, sizeof(names))), std::string::npos);
}

// Named selections whose names begin with "#" travel in a tag of their own and come
// back in their slots, whatever tag their names spell.
TEST(LevelFile, HashNamedSelectionsStayApartFromTags)
{
  LODObject model;
  ObjectData &level = *model.Level(0);
  level.ReservePoints(2);
  Selection first(&level), second(&level);
  first.SetPointWeightByte(0, 255);
  second.SetPointWeightByte(1, 7);
  level.SaveNamedSelection("#Selected#", &first);
  level.SaveNamedSelection("plain", &second);
  level.SaveNamedSelection("#EndOfFile#", &second);
  level.SaveNamedSelection("#Mass#", &first);
  level.Mass().Clear(); // as a level read without masses
  std::string bytes = SaveBytes(model);
  EXPECT_NE(bytes.find("#NamedSelection#"), std::string::npos);

  LODObject back;
  ASSERT_EQ(LoadBytes(back, bytes), 0);
  EXPECT_EQ(ModelDump::Model(back), ModelDump::Model(model));
  EXPECT_TRUE(back.Level(0)->GetSelection().IsEmpty());
  EXPECT_EQ(SaveBytes(back), bytes);
}

TEST(LevelFile, NamesBeginningWithExclamationAreNotWritten)
{
  LODObject model;
  ObjectData &level = *model.Level(0);
  level.ReservePoints(1);
  Selection sel(&level);
  sel.SetPointWeightByte(0, 255);
  level.SaveNamedSelection("!temp", &sel);
  level.SetNamedProperty("!note", "x");
  std::string bytes = SaveBytes(model);
  EXPECT_EQ(bytes.find("!temp"), std::string::npos);
  EXPECT_EQ(bytes.find("!note"), std::string::npos);
}

// Each older form and its current-form equivalent read to the same model.
TEST(LevelFile, OlderFormsReadAsTheirCurrentEquivalents)
{
  for (const FormPair &c : OlderFormPairs())
  {
    std::string older = DumpOf(c.older), current = DumpOf(c.current);
    EXPECT_EQ(older, current) << c.name;
    EXPECT_EQ(older.find("load failed"), std::string::npos) << c.name;
  }
}

TEST(LevelFile, TagsOfTheSectionCases)
{
  const Bytes points = Bytes().Add(Point(0, 0, 0)).Add(Point(1, 0, 0));
  auto level = [&](const Bytes &tags) {
    LODObject model;
    EXPECT_EQ(LoadBytes(model, OneLevel(Q3MMHeader(2, 0, 0).Add(points).Raw("TAGG").Add(tags).Add(EndTag()))), 0);
    return ModelDump::Level(*model.Level(0));
  };
  // A property named again in another case replaces the value.
  EXPECT_NE(level(Bytes().Add(Tag("#Property#", PropertyRecord("Class", "a"))).Add(Tag("#Property#", PropertyRecord("CLASS", "b"))))
              .find("property 0 \"Class\" = \"b\"\n mass"),
            std::string::npos);
  // Two phases within 0.0001 of each other are one.
  Bytes phase0 = Bytes().F32(0).Add(OldPoint(0, 0, 0)).Add(OldPoint(1, 0, 0));
  Bytes phase1 = Bytes().F32(0.00005f).Add(OldPoint(5, 5, 5)).Add(OldPoint(5, 5, 5));
  EXPECT_NE(level(Bytes().Add(Tag("#Animation#", phase0)).Add(Tag("#Animation#", phase1))).find("phases 1 active 0"),
            std::string::npos);
  // Unknown "#" tags are passed over.
  EXPECT_EQ(level(Bytes().Add(Tag("#Future#", Bytes().Raw("twelve bytes")))), level(Bytes()));
  // Sharp edges are ordered on load, and a short sharp-edge tag is passed over.
  EXPECT_NE(level(Bytes().Add(Tag("#SharpEdges#", Bytes().I32(1).I32(0).I32(0).I32(1)))).find(" sharp 0-1\n"),
            std::string::npos);
  EXPECT_EQ(level(Bytes().Add(Tag("#SharpEdges#", Bytes().Raw("1234567")))), level(Bytes()));
  // UV sets of ids 0, 3, 1 replace the level's sets; set 0 is active.
  EXPECT_NE(level(Bytes().Add(Tag("#UVSet#", Bytes().I32(0))).Add(Tag("#UVSet#", Bytes().I32(3))).Add(Tag("#UVSet#", Bytes().I32(1))))
              .find("uvsets 3 active 0\n  id 0\n  id 3\n  id 1\n"),
            std::string::npos);
  // A set with the reader's own placeholder id is a set like any other.
  EXPECT_NE(level(Bytes().Add(Tag("#UVSet#", Bytes().I32(2147483647))).Add(Tag("#UVSet#", Bytes().I32(0))))
              .find("uvsets 2 active 2147483647\n  id 2147483647\n  id 0\n"),
            std::string::npos);
  // Normal indexes outside the normals read as 0.
  LODObject model;
  Bytes block = Q3MMHeader(3, 0, 1).Add(points).Add(Point(0, 1, 0)).Add(QFace(3, {{0, 0}, {1, 5}, {2, -3}}, 0, "", "")).Raw("TAGG").Add(EndTag());
  ASSERT_EQ(LoadBytes(model, OneLevel(block)), 0);
  EXPECT_EQ(model.Level(0)->Face(0).vs[1].normal, 0);
  EXPECT_EQ(model.Level(0)->Face(0).vs[2].normal, 0);
}

// A "#UVSet#" tag is read as far as its payload holds pairs; the set's array covers the
// faces up to the last one that got a pair, so a tag of a few bytes never sizes four
// pairs for every face (a 466 KB file of such tags once asked for 1.26 GB).
TEST(LevelFile, UVSetTagsHoldWhatTheirPayloadHolds)
{
  Bytes faces;
  for (int i = 0; i < 3; ++i) faces.Add(QFace(0, {}, 0, "", ""));
  faces.Add(QFace(3, {{0, 0}, {1, 0}, {0, 0}}, 0, "", "")).Add(QFace(0, {}, 0, "", ""));
  const Bytes pair = Bytes().F32(0.25f).F32(0.75f);
  struct Case
  {
    const char *what;
    Bytes payload;
    int entries;     // the set's array
    float u1;        // u of vertex 1 of face 3
    bool loads = true;
  } cases[] = {
    {"only the id: no pairs, no entries", Bytes().I32(5), 0, 0},
    {"the three pairs of face 3: faces 0 to 3", Bytes().I32(5).Add(pair).Add(pair).Add(pair), 16, 0.25f},
    {"one pair: face 3 in part", Bytes().I32(5).Add(pair), 16, 0},
    {"bytes beyond the pairs are passed over", Bytes().I32(5).Add(pair).Add(pair).Add(pair).Raw("more"), 16, 0.25f},
    {"shorter than the id", Bytes().Raw("xy"), 0, 0, false},
  };
  for (const Case &c : cases)
  {
    Bytes tags;
    for (int i = 0; i < 100; ++i) tags.Add(Tag("#UVSet#", c.payload));
    LODObject model;
    Bytes block = Q3MMHeader(2, 0, 5).Add(Point(0, 0, 0)).Add(Point(1, 0, 0)).Add(faces).Raw("TAGG").Add(tags).Add(EndTag());
    ASSERT_EQ(LoadBytes(model, OneLevel(block)) == 0 && model.Level(0)->NUVSets() == 100, c.loads) << c.what;
    if (!c.loads) continue;
    const ObjUVSet *set = model.Level(0)->GetUVSet(5);
    EXPECT_EQ(set->Coords().Size(), c.entries) << c.what;
    EXPECT_EQ(set->Get(1, 3).u, c.u1) << c.what;
    EXPECT_EQ(set->Get(0, 4).v, 0) << c.what;
  }
}

TEST(LevelFile, SecondNamedSelectionBeyondTheSlotsIsPassedOver)
{
  Bytes tags;
  for (int i = 0; i <= MaxNamedSelections; ++i) tags.Add(Tag("s" + std::to_string(i), SelectionBody({255}, {})));
  LODObject model;
  ASSERT_EQ(LoadBytes(model, OneLevel(Q3MMHeader(1, 0, 0).Add(Point(0, 0, 0)).Raw("TAGG").Add(tags).Add(EndTag()))), 0);
  EXPECT_STREQ(model.Level(0)->NamedSelectionName(MaxNamedSelections - 1), "s2047");
  EXPECT_EQ(model.Level(0)->FindNamedSelection("s2048"), -1);
}

} // namespace
