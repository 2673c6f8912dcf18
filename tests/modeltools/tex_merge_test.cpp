/*
 * Checks how atlas definitions are loaded, how texture coordinates move into an atlas, how texture
 * names are split, and how materials are compared and converted. Definition and Item build the
 * definition texts, which tests write into a TempFolder to have them parsed from disk. The
 * expected coordinates rest on the 512 x 512 atlas that Definition fixes, so changing that size
 * changes them. The last test runs the whole chain: it loads a definition, converts the materials
 * of two levels, then checks the face materials and the files.
 */
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "modeltools/ModelToolsLimits.hpp"
#include "modellib/FaceT.hpp"
#include "modeltools/TexMerge.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace KorvaneLib;

namespace
{

/// A definition of one 512 x 512 atlas "atlas\set1_co.vta" with the given items.
std::string Definition(const std::string &items)
{
  return "class InfTexMerge { class Set1 { w = 512; h = 512; file = \"atlas\\set1_co.vta\"; class Items { " + items +
         " }; }; };\n";
}

std::string Item(const std::string &name, const std::string &values)
{
  // The class name is a hash of the name and values, so two items of one definition normally get
  // different classes even where their texture names differ only in case. Lookups go by the name
  // value, not by this class name.
  return "class I" + std::to_string(std::hash<std::string>()(name + values) % 100000) + " { name = \"" + name +
         "\"; " + values + " };";
}

// Position and size are divided by the atlas size, and scale works as a power of two: with x =
// 256, w = 256 and scale = -1, U 1 gives 256/512 + 256/512 * 0.5 = 0.75. Turned items count from
// the last pixel instead of the edge: with angle 1, V runs from (256 - 1)/512 at U 0 to -1/512 at
// U 1.
struct MapCase
{
  const char *values;
  float u, v, mappedU, mappedV;
};

// An item at X 256, Y 0 of 256 x 256 pixels in the 512 x 512 atlas.
const MapCase MapCases[] = {
  {"x = 256; y = 0; w = 256; h = 256; scale = 0; angle = 0;", 0, 0, 0.5f, 0},
  {"x = 256; y = 0; w = 256; h = 256; scale = 0; angle = 0;", 1, 1, 1, 0.5f},
  {"x = 256; y = 0; w = 256; h = 256; scale = -1; angle = 0;", 1, 1, 0.75f, 0.25f},
  {"x = 256; y = 0; w = 256; h = 256; scale = 1; angle = 0;", 1, 1, 1.5f, 1},
  // quarter turns: (0, 0) goes to the corner the turn brings there
  {"x = 256; y = 0; w = 256; h = 256; angle = 1;", 0, 0, 0.5f, 255.0f / 512},
  {"x = 256; y = 0; w = 256; h = 256; angle = 1;", 1, 0, 0.5f, -1.0f / 512},
  {"x = 256; y = 0; w = 256; h = 256; angle = 2;", 0, 0, 511.0f / 512, 255.0f / 512},
  {"x = 256; y = 0; w = 256; h = 256; angle = 2;", 1, 1, 255.0f / 512, -1.0f / 512},
  {"x = 256; y = 0; w = 256; h = 256; angle = 3;", 0, 0, 511.0f / 512, 0},
  {"x = 256; y = 0; w = 256; h = 256; angle = 3;", 1, 0, 511.0f / 512, 0.5f},
  // any other turn puts every pair on the corner
  {"x = 256; y = 128; w = 256; h = 256; angle = 7;", 0.3f, 0.9f, 0.5f, 0.25f},
  // values that are missing or not integers count as 0
  {"x = \"256\"; y = 1.5; w = 256; h = 256;", 1, 1, 0.5f, 0.5f},
};

TEST(TexMerge, ItemTransforms)
{
  TempFolder folder;
  for (const MapCase &c : MapCases)
  {
    // The one file is overwritten for each row and info is new in each, so no item of an earlier
    // row can be found.
    folder.Write("t.qtx", Definition(Item("tex\\rock_co.vta", c.values)));
    TexMergeInfo info;
    ASSERT_EQ(info.Load(folder.Path("t.qtx").c_str()), 0) << c.values;
    // The name is asked for in other letter case than the definition has it; the lookup must
    // ignore case.
    const TexMergeItem *item = info.FindItem("TEX\\Rock_CO.vta");
    ASSERT_NE(item, nullptr) << c.values;
    EXPECT_EQ(std::string(item->atlas), "atlas\\set1_co.vta");
    float u, v;
    item->Map(c.u, c.v, u, v);
    EXPECT_EQ(u, c.mappedU) << c.values << " (" << c.u << ", " << c.v << ")";
    EXPECT_EQ(v, c.mappedV) << c.values << " (" << c.u << ", " << c.v << ")";
  }
}

TEST(TexMerge, FirstItemOfANameWins)
{
  TempFolder folder;
  folder.Write("t.qtx", Definition(Item("tex\\a.vta", "x = 256; w = 256; h = 256;") +
                                   Item("TEX\\A.vta", "x = 0; w = 256; h = 256;") + Item("tex\\b.vta", "")));
  TexMergeInfo info;
  ASSERT_EQ(info.Load(folder.Path("t.qtx").c_str()), 0);
  // The two spellings of a.vta count as one name, so only that item and b.vta remain.
  EXPECT_EQ(info.Items().Count(), 2);
  float u, v;
  info.FindItem("tex\\A.VTA")->Map(0, 0, u, v);
  // 256 / 512 from the first item; the second one, at x = 0, would give 0.
  EXPECT_EQ(u, 0.5f);
  EXPECT_EQ(info.FindItem("tex\\c.vta"), nullptr);
}

TEST(TexMerge, LoadResults)
{
  const std::string item = "class Items { class A { name = \"a.vta\"; }; };";
  // result is what Load returns, 0 for a definition taken and 3 for one refused; items is what
  // info holds afterwards. A refusal does not empty it: a good atlas before a bad one leaves its 1
  // item.
  struct Case
  {
    const char *what;
    std::string text;
    int result;
    int items;
  } cases[] = {
    {"one atlas", "class InfTexMerge { class S { w = 4; h = 8; file = \"s.vta\"; " + item + " }; };", 0, 1},
    {"values of the atlas and its items from base classes",
     "class Base { w = 4; h = 8; file = \"s.vta\"; }; class InfTexMerge { version = 2; class S : Base { " + item +
       " }; };",
     0, 1},
    {"no class InfTexMerge", "class Other { };", 3, 0},
    {"InfTexMerge not a class", "InfTexMerge = 1;", 3, 0},
    {"no atlas class", "class InfTexMerge { version = 2; };", 3, 0},
    {"w given as a text", "class InfTexMerge { class S { w = \"512\"; h = 8; file = \"s.vta\"; " + item + " }; };", 3, 0},
    {"h given as a float", "class InfTexMerge { class S { w = 4; h = 8.5; file = \"s.vta\"; " + item + " }; };", 3, 0},
    {"w of 0", "class InfTexMerge { class S { w = 0; h = 8; file = \"s.vta\"; " + item + " }; };", 3, 0},
    {"h below 0", "class InfTexMerge { class S { w = 4; h = -8; file = \"s.vta\"; " + item + " }; };", 3, 0},
    {"no file", "class InfTexMerge { class S { w = 4; h = 8; " + item + " }; };", 3, 0},
    {"Items not a class", "class InfTexMerge { class S { w = 4; h = 8; file = \"s.vta\"; Items = 1; }; };", 3, 0},
    {"a bad atlas after a good one",
     "class InfTexMerge { class S { w = 4; h = 8; file = \"s.vta\"; " + item + " }; class T { w = 4; }; };", 3, 1},
    {"a syntax error", "class InfTexMerge { class S { w = 4 h = 8; }; };", 3, 0},
  };
  TempFolder folder;
  for (const Case &c : cases)
  {
    folder.Write("t.qtx", c.text);
    MessageCapture messages;
    TexMergeInfo info;
    EXPECT_EQ(info.Load(folder.Path("t.qtx").c_str()), c.result) << c.what;
    EXPECT_EQ(info.Items().Count(), c.items) << c.what;
  }
  TexMergeInfo missing;
  // A file that does not exist gives the same result as a definition that is refused.
  EXPECT_EQ(missing.Load(folder.Path("missing.qtx").c_str()), 3);
}

TEST(TexMerge, TextureNameParts)
{
  // The extension is cut whether or not there is a suffix: tex\rock_nohq.vta gives tex\rock and
  // _nohq. An underscore with nothing or with 2 after it stays in the base, and so do dots and
  // underscores in folder names, as in a.b\rock_co.
  struct Case
  {
    const char *name, *strippedBase, *suffix;
  } cases[] = {
    {"tex\\rock_nohq.vta", "tex\\rock", "_nohq"},
    {"tex\\rock.vta", "tex\\rock", ""},
    {"tex\\rock_co", "tex\\rock", "_co"},
    {"tex\\rock_2.vta", "tex\\rock_2", ""},
    {"tex\\rock_.vta", "tex\\rock_", ""},
    {"tex_co\\rock.vta", "tex_co\\rock", ""},
    {"a.b\\rock_co", "a.b\\rock", "_co"},
    {"_co.vta", "", "_co"},
    {"", "", ""},
  };
  for (const Case &c : cases)
  {
    RString base, suffix;
    SplitTextureName(c.name, base, suffix);
    EXPECT_EQ(std::string(base), c.strippedBase) << c.name;
    EXPECT_EQ(std::string(suffix), c.suffix) << c.name;
  }
}

/// Parses both texts as files and compares them as materials.
bool Equal(const std::string &a, const std::string &b)
{
  TempFolder folder;
  folder.Write("a.kgmat", a);
  folder.Write("b.kgmat", b);
  ParamFile fa, fb;
  // ASSERT macros need a function that returns void, so a parse failure is only recorded here and
  // the comparison still runs.
  EXPECT_EQ(fa.Parse(folder.Path("a.kgmat").c_str()), 0) << a;
  EXPECT_EQ(fb.Parse(folder.Path("b.kgmat").c_str()), 0) << b;
  return MaterialsEqual(fa, fb);
}

TEST(TexMerge, MaterialsEqual)
{
  // Names and texts match without regard to case, but types must agree: 1 and 1.0 differ. Floats
  // have a small tolerance that takes 1.0000005 for 1.0 and not 1.00001. The contents of
  // uvTransform do not count, and an array inside an array is compared by its length alone, so
  // {{1, 2}} equals {{3, 4}} but not {{1}}.
  struct Case
  {
    const char *a, *b;
    bool equal;
  } cases[] = {
    {"f = 1.0000005;", "f = 1.0;", true},
    {"f = 1.00001;", "f = 1.0;", false},
    {"f = 1;", "f = 1.0;", false},
    {"i = 3;", "i = 3;", true},
    {"i = 3;", "i = 4;", false},
    {"t = \"ABC\";", "t = \"abc\";", true},
    {"t = \"ABC\";", "t = \"abd\";", false},
    {"t = \"1\";", "t = 1;", false},
    {"class Stage1 { texture = \"a.vta\"; };", "class stage1 { TEXTURE = \"A.vta\"; };", true},
    {"class Stage1 { a = 1; };", "class Stage2 { a = 1; };", false},
    {"class Stage1 { a = 1; };", "class Stage1 { a = 1; b = 2; };", false},
    {"class Stage1 { a = 1; class uvTransform { aside[] = {1, 0, 0}; }; };",
     "class Stage1 { a = 1; class uvTransform { aside[] = {0, 1, 0}; pos[] = {0, 0, 0}; }; };", true},
    {"a[] = {1, 2.0, \"x\"};", "a[] = {1, 2.0000001, \"X\"};", true},
    {"a[] = {1};", "a[] = {1, 2};", false},
    {"a[] = {1};", "a[] = {1.0};", false},
    {"a[] = {{1, 2}};", "a[] = {{3, 4}};", true},
    {"a[] = {{1, 2}};", "a[] = {{1}};", false},
    {"a[] = {1};", "a = 1;", false},
    {"", "", true},
  };
  for (const Case &c : cases) EXPECT_EQ(Equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(TexMerge, MaterialComparisonDepthBound)
{
  auto nested = [](ParamFile &file, int depth) {
    ParamClass *cls = &file;
    // Each new class becomes the parent of the next, so the depth is the number of classes below
    // the file itself.
    for (int i = 0; i < depth; ++i) cls = cls->AddClass("c").GetClass();
  };
  ParamFile a, b, c, d;
  nested(a, MaterialCompareMaxDepth);
  nested(b, MaterialCompareMaxDepth);
  EXPECT_TRUE(MaterialsEqual(a, b));
  nested(c, MaterialCompareMaxDepth + 1);
  nested(d, MaterialCompareMaxDepth + 1);
  MessageCapture messages;
  // One level past the limit the answer is false although both files are alike, and a message
  // tells why.
  EXPECT_FALSE(MaterialsEqual(c, d));
  EXPECT_NE(messages.Joined().find("nested deeper than"), std::string::npos) << messages.Joined();
}

} // namespace

namespace
{

/// A level of one face for each material.
ObjectData LevelOf(std::initializer_list<const char *> materials)
{
  // The level gets no points; its faces serve only to carry the material names.
  ObjectData level;
  for (const char *material : materials)
  {
    FaceT face;
    face.CreateNew(&level);
    face.SetN(3);
    face.SetMaterial(material);
  }
  return level;
}

std::string MaterialOf(LODObject &model, int level, int face)
{
  return FaceT(model.Level(level), face).GetMaterial().Data();
}

// Converted materials that differ only in their texture-coordinate transforms end on one
// file, also across levels; a material without merged textures keeps its name.
TEST(TexMerge, EqualConvertedMaterialsShareOneFile)
{
  TempFolder folder;
  std::filesystem::create_directories(folder.Native("atlas"));
  std::filesystem::create_directories(folder.Native("mat"));
  // The definition names rock_co while the materials use rock_nohq, so the match has to come from
  // the name without its suffix.
  folder.Write("t.qtx", Definition(Item("tex\\rock_co.vta", "w = 256; h = 256;")));
  folder.Write("mat\\a.kgmat", "class Stage1 { texture = \"tex\\rock_nohq.vta\"; class uvTransform { aside[] = {1, 0, 0}; }; };");
  folder.Write("mat\\b.kgmat", "class Stage1 { texture = \"tex\\rock_nohq.vta\"; class uvTransform { aside[] = {2, 0, 0}; }; };");
  folder.Write("mat\\c.kgmat", "class Stage1 { texture = \"tex\\grass_nohq.vta\"; };");
  LODObject model;
  // A new model already has a level; without this the added ones would not be levels 0 and 1.
  model.DeleteAllLevels();
  model.AddLevel(LevelOf({"mat\\a.kgmat", "mat\\c.kgmat"}), 1);
  model.AddLevel(LevelOf({"mat\\b.kgmat"}), 2);
  TexMergeInfo info;
  ASSERT_EQ(info.Load(folder.Path("t.qtx").c_str()), 0);
  // True means that some material was converted. The root is passed with its closing backslash,
  // and the names on the faces stay relative to it.
  EXPECT_TRUE(MergeMaterialsAllLevels(model, info, (folder.Root() + "\\").c_str()));
  EXPECT_EQ(CompareNoCaseAscii(MaterialOf(model, 0, 0).c_str(), "atlas\\Me_a.kgmat"), 0) << MaterialOf(model, 0, 0);
  EXPECT_EQ(CompareNoCaseAscii(MaterialOf(model, 0, 1).c_str(), "mat\\c.kgmat"), 0) << MaterialOf(model, 0, 1);
  // The face that used b gets the file made for a, since the two differ only in uvTransform.
  EXPECT_EQ(CompareNoCaseAscii(MaterialOf(model, 1, 0).c_str(), "atlas\\Me_a.kgmat"), 0) << MaterialOf(model, 1, 0);
  EXPECT_TRUE(folder.Exists("atlas\\Me_a.kgmat"));
  EXPECT_FALSE(folder.Exists("atlas\\Me_b.kgmat"));
  // Nothing left to convert: a second run changes nothing.
  EXPECT_FALSE(MergeMaterialsAllLevels(model, info, (folder.Root() + "\\").c_str()));
}

} // namespace
