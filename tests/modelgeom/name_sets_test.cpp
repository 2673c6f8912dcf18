// Name lists of a level: textures, materials and proxy models, once each, without case.
#include "modellib/FaceT.hpp"
#include "modellib/tools/NameSets.hpp"
#include "modellib/tools/Proxies.hpp"
#include "tests/model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

// Reads the set through NameSetToArray, so the order and spelling checked below are those a caller
// of that function gets.
std::vector<std::string> Listed(const NameSet &set)
{
  AutoArray<RString> names;
  NameSetToArray(set, names);
  std::vector<std::string> r;
  for (const RString &n : names) r.push_back(n.Data());
  return r;
}

// A null texture or material is not set at all; the level still gains the face, which is how a
// case without a material arises.
void AddNamedFace(ObjectData &level, const char *texture, const char *material)
{
  FaceT face;
  face.CreateNew(&level);
  if (texture) face.SetTexture(texture);
  if (material) face.SetMaterial(material);
}

TEST(NameSets, TexturesAndMaterialsOnceEachInTheFormMetFirst)
{
  ObjectData level;
  AddNamedFace(level, "Brick", "m\\b.kgmat");
  AddNamedFace(level, "alpha", nullptr);
  AddNamedFace(level, "ALPHA", "M\\B.KGMAT");
  AddNamedFace(level, "_under", "1st");
  struct Case
  {
    int kind;
    std::vector<std::string> names;
  };
  // The order compares letters as lower case: '_' (0x5F) lies below 'a' (0x61) but above 'A'
  // (0x41), so folding to capitals would put "_under" last. Unknown kinds collect nothing.
  const Case cases[] = {
    {NameKindTexture, {"_under", "alpha", "Brick"}}, // '_' before letters
    {NameKindMaterial, {"", "1st", "m\\b.kgmat"}},   // a face without one gives ""
    {2, {}},
    {-1, {}},
  };
  for (const Case &c : cases)
  {
    NameSet set;
    CollectTextureNames(level, set, c.kind);
    EXPECT_EQ(Listed(set), c.names) << "kind " << c.kind;
  }
}

TEST(NameSets, ProxyModelNames)
{
  ObjectData level;
  ASSERT_TRUE(InsertProxy(level, "data\\Tree.p3d", nullptr, nullptr));
  ASSERT_TRUE(InsertProxy(level, "data\\tree.p3d", nullptr, nullptr));
  ASSERT_TRUE(InsertProxy(level, "bush.p3d", nullptr, nullptr));
  level.SaveNamedSelection("notaproxy");
  NameSet set;
  CollectProxyNames(level, set);
  // Both tree paths give one entry in the spelling inserted first, with the backslash that the
  // insertion put in front and without extension or number.
  EXPECT_EQ(Listed(set), (std::vector<std::string>{"\\data\\Tree", "bush"}));
}

TEST(NameSets, EmptySetLeavesTheArrayAndUnflaggedItemsAreNotListed)
{
  AutoArray<RString> names;
  names.Add(RString("before"));
  NameSet empty;
  NameSetToArray(empty, names);
  ASSERT_EQ(names.Size(), 1);
  EXPECT_STREQ(names[0].Data(), "before");

  NameSet set;
  AddToNameSet(set, "b");
  NameSetItem hidden;
  hidden.name = RString("a");
  set.Add(hidden); // flag 0
  // A set with something to list replaces the array's contents: "before" is gone, and "a" stays
  // out for want of its flag.
  NameSetToArray(set, names);
  ASSERT_EQ(names.Size(), 1);
  EXPECT_STREQ(names[0].Data(), "b");
}

TEST(NameSets, ManyNamesComeOutInOrder)
{
  // Enough names for a tree of several levels (degree 40).
  NameSet set;
  std::vector<std::string> want;
  for (int i = 0; i < 5000; ++i)
  {
    char name[16];
    // 7919 and 5000 share no factor, so the products visit each number from 0 to 4999 once, out of
    // order: 0, 2919, 838 and so on.
    std::snprintf(name, sizeof(name), "t%05d", (i * 7919) % 5000);
    AddToNameSet(set, name);
    char upper[16];
    std::snprintf(upper, sizeof(upper), "T%05d", i);
    AddToNameSet(set, upper); // same names in capitals: already there or added later as lower
  }
  for (int i = 0; i < 5000; ++i)
  {
    char name[16];
    std::snprintf(name, sizeof(name), "t%05d", i);
    want.push_back(name);
  }
  std::vector<std::string> got = Listed(set);
  ASSERT_EQ(got.size(), want.size());
  // Case is ignored because the spelling kept depends on which came first: "t00000" precedes
  // "T00000", but "T00001" precedes "t00001".
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(CompareNoCaseAscii(got[i].c_str(), want[i].c_str()), 0) << i;
}

} // namespace
