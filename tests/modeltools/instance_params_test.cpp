/*
 * Checks how texture and material renames are found between two levels, and how instances and
 * parts pass through config text into records. The matching tests use small levels built in
 * memory; the record tests parse hand-written text, or text that instParamFile wrote from proxies,
 * and compare the fields. Renames flattens two parallel lists into one string, so that count,
 * order and content are checked together.
 */
#include "InstanceFixtures.hpp"
#include "common/MessageCapture.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/InstanceEntries.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace InstanceFixtures;

namespace
{

/// A level with one triangle (0,0,0) (1,0,0) (0,1,0), in order or reversed, textured.
void Triangle(ObjectData &level, bool reversed, const char *texture, const char *material)
{
  // The index of the first new point comes back, so repeated calls append triangles that coincide
  // but share no points.
  int p = AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
  int f = reversed ? AddFace(level, {p + 2, p + 1, p}) : AddFace(level, {p, p + 1, p + 2});
  level.Face(f).texture = texture;
  level.Face(f).material = material;
}

std::string Renames(const AutoArray<TextureMaterialPair> &from, const AutoArray<TextureMaterialPair> &to)
{
  std::string s;
  for (int i = 0; i < from.Size(); ++i)
    s += std::string(from[i].texture.Data()) + "/" + from[i].material.Data() + ">" + to[i].texture.Data() + "/" +
         to[i].material.Data() + ";";
  return s;
}

TEST(FindMatchingFaceTest, SameCyclicOrderOnly)
{
  ObjectData level;
  AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0)});
  AddFace(level, {0, 1, 2});
  AddFace(level, {0, 1, 2, 3});
  // near is 0.005 from a and still matches, off is 0.02 away and does not, so the tolerance lies
  // between. A match may start at any corner, but winding and point count must agree: a, b, c, d
  // finds face 1, though face 0 has the first three.
  const Vector3P a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0), near(0.005f, 0, 0), off(0.02f, 0, 0);
  struct Case
  {
    std::vector<Vector3P> points;
    int face;
  };
  const Case cases[] = {
    {{a, b, c}, 0},         {{b, c, a}, 0},          {{c, b, a}, -1},   {{a, b, c, d}, 1}, {{c, d, a, b}, 1},
    {{a, d, c, b}, -1},     {{near, b, c}, 0},       {{off, b, c}, -1}, {{a, b}, -1},      {{}, -1},
  };
  for (const Case &c : cases) EXPECT_EQ(FindMatchingFace(level, c.points.data(), int(c.points.size())), c.face);
}

TEST(MaterialChangesTest, RenamesOfCoincidingFaces)
{
  struct Case
  {
    const char *what;
    bool reversed;
    std::string renames;
  };
  const Case cases[] = {
    {"same triangle", false, "t1.vta/m1.kgmat>t2.vta/m2.kgmat;"},
    {"reversed in B", true, ""},
  };
  for (const Case &c : cases)
  {
    ObjectData a, b;
    Triangle(a, false, "t1.vta", "m1.kgmat");
    Triangle(b, c.reversed, "t2.vta", "m2.kgmat");
    AutoArray<TextureMaterialPair> from, to;
    materialChanges(a, from, to, b);
    EXPECT_EQ(Renames(from, to), c.renames) << c.what;
  }
}

TEST(MaterialChangesTest, EachPairOnceAtItsFirstFaceWithACounterpart)
{
  ObjectData a, b;
  // The first t1 face lies where B has nothing; the second finds B's face.
  int p = AddPoints(a, {Vector3P(5, 5, 5), Vector3P(6, 5, 5), Vector3P(5, 6, 5)});
  int f = AddFace(a, {p, p + 1, p + 2});
  a.Face(f).texture = "t1.vta";
  // The second of these faces repeats a known pair and adds nothing, while T1.vta counts as a pair
  // of its own, since case matters. The unmatched face before them does not use up the pair for
  // t1.vta.
  Triangle(a, false, "t1.vta", "");
  Triangle(a, false, "t1.vta", "");
  Triangle(a, false, "T1.vta", "");
  Triangle(b, false, "t2.vta", "m2");
  AutoArray<TextureMaterialPair> from, to;
  materialChanges(a, from, to, b);
  EXPECT_EQ(Renames(from, to), "t1.vta/>t2.vta/m2;T1.vta/>t2.vta/m2;");
}

TEST(InstanceRecordTest, ReadsInstancesAndTheirRenames)
{
  TempFolder folder;
  // NoClass is a value, and Missing and Gone have no entry at all. Names without a class are
  // passed over, which leaves two records, and two renames in the first.
  folder.Write("in.cfg", "class XRefInstancies {\r\n"
                         " names[] = {\"Inst0\", \"NoClass\", \"Missing\", \"Inst1\"};\r\n"
                         " NoClass = 3;\r\n"
                         " class Inst0 { orientation[] = {0,0,1, 0,1,0, -1,0,0}; position[] = {1,2,3};\r\n"
                         "  model = \"ca\\house.q3m\"; materialChange[] = {\"Mat0\", \"Gone\", \"Mat1\"};\r\n"
                         "  class Mat0 { from_texture = \"a.vta\"; from_kgmat = \"a.kgmat\"; to_texture = \"b.vta\";\r\n"
                         "   to_kgmat = \"b.kgmat\"; u_shift = 0.5; v_shift = 2; };\r\n"
                         "  class Mat1 { from_texture = \"c.vta\"; }; };\r\n"
                         " class Inst1 {};\r\n};\r\n");
  ParamFile file;
  ASSERT_EQ(file.Parse(folder.Path("in.cfg").c_str()), 0);
  AutoArray<XRefInstanceRecord> records;
  // The array goes in with one record, so a size of 2 afterwards shows that reading replaces the
  // contents and does not append.
  records.Resize(1);
  ReadXRefInstancies(file, records);
  ASSERT_EQ(records.Size(), 2);
  const XRefInstanceRecord &first = records[0];
  EXPECT_STREQ(first.name.Data(), "Inst0");
  EXPECT_STREQ(first.model.Data(), "ca\\house.q3m");
  const Matrix4P &m = first.transform;
  // The nine numbers fill the matrix row by row: the seventh, -1, is the z of the aside column,
  // and the third, 1, is the x of the direction column. Read column by column, both would change
  // sign.
  EXPECT_EQ(m.Orientation().Aside().Z(), -1.0f);
  EXPECT_EQ(m.Orientation().Direction().X(), 1.0f);
  EXPECT_EQ(m.Orientation().Up().Y(), 1.0f);
  EXPECT_EQ(m.Position().Z(), 3.0f);
  ASSERT_TRUE(first.textures.NotNull());
  EXPECT_EQ(Renames(first.textures->from, first.textures->to), "a.vta/a.kgmat>b.vta/b.kgmat;c.vta/>/;");
  // Each rename has two shifts, u then v, even where its class gives none: 2 * 2 = 4.
  ASSERT_EQ(first.textures->uvShifts.Size(), 4);
  EXPECT_EQ(first.textures->uvShifts[0], 0.5f);
  EXPECT_EQ(first.textures->uvShifts[1], 2.0f);
  // A class without entries reads as empty values.
  EXPECT_STREQ(records[1].model.Data(), "");
  EXPECT_EQ(records[1].transform.Position().X(), 0.0f);
  EXPECT_EQ(records[1].textures->from.Size(), 0);

  // A file without the class empties the array, so no old records survive.
  ParamFile none;
  ReadXRefInstancies(none, records);
  EXPECT_EQ(records.Size(), 0);
}

TEST(InstanceRecordTest, WrittenTransformsReadBackAsTheProxyTransforms)
{
  TempFolder folder;
  const std::string root = folder.Root() + "\\";
  LODObject box(1.0f);
  Triangle(*box.Level(0), false, "box.vta", "");
  ASSERT_EQ(box.Save(Pathname(folder.Path("box.q3m").c_str())), 0);
  ObjectData level;
  const float angles[] = {0.3f, -2.1f, 1.5707964f};
  const Vector3P pins[] = {Vector3P(1.25f, -3, 7.5f), Vector3P(-100.125f, 0.001f, 3), Vector3P(1e5f, 2, -0.5f)};
  AutoArray<NamedSelection *> proxies;
  for (int i = 0; i < 3; ++i)
  {
    // A turn about y times one about x, with the angles paired from opposite ends, gives matrices
    // that differ from their transposes, so swapped rows and columns would show.
    Matrix4P m = MIdentity;
    m.SetRotationY(angles[i]);
    Matrix4P x = MIdentity;
    x.SetRotationX(angles[2 - i]);
    // m is operand and target at once, so the operand is a copy that writing the result cannot
    // disturb.
    m.SetMultiply(Matrix4P(m), x);
    ASSERT_TRUE(InsertProxy(level, "box.q3m", &pins[i], &m));
  }
  EnumProxySelections(level, &proxies);
  ASSERT_EQ(proxies.Size(), 3);
  ObjectData reference;
  ASSERT_TRUE(instParamFile(folder.Path("inst.cfg").c_str(), reference, level, proxies.Data(), proxies.Size(),
                            root.c_str()));

  {
    MessageCapture messages;
    EXPECT_FALSE(instParamFile(folder.Path("no\\such\\inst.cfg").c_str(), reference, level, proxies.Data(),
                               proxies.Size(), root.c_str()));
    EXPECT_NE(messages.Joined().find("instParamFile: cannot write"), std::string::npos) << messages.Joined();
    EXPECT_NE(messages.Joined().find("its folder does not exist"), std::string::npos) << messages.Joined();
  }

  ParamFile file;
  ASSERT_EQ(file.Parse(folder.Path("inst.cfg").c_str()), 0);
  AutoArray<XRefInstanceRecord> records;
  ReadXRefInstancies(file, records);
  ASSERT_EQ(records.Size(), 3);
  for (int i = 0; i < 3; ++i)
  {
    // The expected transform is read from the proxy's face and not kept from m, so rounding in the
    // face's points does not count as an error of the file.
    const Matrix4P expected = GetProxyTransform(FaceT(level, FindProxyFace(level, proxies[i]->Name().Data())));
    EXPECT_STREQ(records[i].model.Data(), "box.q3m");
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
      {
        // The config text keeps eight significant digits.
        const float e = expected.Get(r, c);
        // The tolerance grows with the value but keeps a floor: about 0.01 at 1e5, and 1e-7 at 0.
        EXPECT_NEAR(records[i].transform.Get(r, c), e, 1e-7f * (1 + std::fabs(e))) << i << " " << r << c;
      }
  }
}

TEST(InstanceRecordTest, NumberedNamesTakeAnyNumber)
{
  EXPECT_STREQ(NumberedName("Inst", 0).Data(), "Inst0");
  EXPECT_STREQ(NumberedName("Part", 100000).Data(), "Part100000");
  EXPECT_STREQ(NumberedName("SubPart", INT_MAX).Data(), "SubPart2147483647");
  EXPECT_STREQ(NumberedName("Mat", INT_MIN).Data(), "Mat-2147483648");
}

TEST(PartRecordTest, ReadsPartsBoundToInstances)
{
  TempFolder folder;
  folder.Write("in.cfg", InstanceClass({{"a.q3m"}, {"b.q3m"}}) +
                           "class PartInstancies { names[] = {\"Part0\", \"X\", \"Part1\"};\r\n"
                           " class Part0 { pieces[] = {\"SubPart0\", \"Y\", \"SubPart1\"};\r\n"
                           "  class SubPart0 { XRefInstance = \"Inst1\"; selection = \"s\"; };\r\n"
                           "  class SubPart1 { XRefInstance = \"inst0\"; selection = \"t\"; }; };\r\n"
                           " class Part1 {}; };\r\n");
  // X and Y have no class and drop out. "inst0" differs from Inst0 in case and binds to nothing,
  // yet its piece stays with a negative instance, shown as "?". Part1 is kept without pieces,
  // hence the bare separator at the end.
  EXPECT_EQ(PartSummary(folder.Path("in.cfg")), "Inst1:s ?:t | ");
}

} // namespace
