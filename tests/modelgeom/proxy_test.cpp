// Proxy triangles: their selection names, the placement read back, and lookups.
#include "modellib/tools/Proxies.hpp"
#include "tests/model/ModelFixtures.hpp"
#include "common/CpuTime.hpp"
#include "common/ModelDump.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

std::string ProxyName(const char *path, int number)
{
  char buffer[256];
  int size = FormatProxySelectionName(path, buffer, number, int(sizeof(buffer)));
  return size > 0 ? std::string(buffer) : std::string("<none>");
}

TEST(ProxyNames, PrefixBackslashExtensionAndNumber)
{
  struct Case
  {
    const char *path;
    int number;
    const char *name;
  };
  // Only the last extension is cut, so "b.c.d" keeps "b.c", and the number is padded to three
  // digits. A backslash is put in front only if the path contains one elsewhere.
  const Case cases[] = {
    {"data\\tree.ext", 1, "proxy:\\data\\tree.001"},
    {"\\data\\tree.ext", 2, "proxy:\\data\\tree.002"}, // already starts with one
    {"tree.ext", 12, "proxy:tree.012"},                 // no backslash at all
    {"data.v2\\tree", 999, "proxy:\\data.v2\\tree.999"}, // a dot in a folder is no extension
    {"a\\b.c.d", 5, "proxy:\\a\\b.c.005"},
    {"", 7, "proxy:.007"},
    {"tree.ext", 1000, "<none>"},
  };
  for (const Case &c : cases) EXPECT_EQ(ProxyName(c.path, c.number), c.name) << c.path;
}

TEST(ProxyNames, RequiredSizeAndSmallBuffers)
{
  char buffer[32];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  // The size includes the terminating zero: 14 characters make 15, so a buffer of size - 1 is one
  // byte short.
  const int size = int(std::string("proxy:tree.001").size()) + 1;
  EXPECT_EQ(FormatProxySelectionName("tree.p3d", buffer, 1, size - 1), size);
  EXPECT_EQ(buffer[0], 'x'); // too small: nothing written
  // A null buffer of size 0 is the way to ask for the size needed before allocating.
  EXPECT_EQ(FormatProxySelectionName("tree.p3d", nullptr, 1, 0), size);
  EXPECT_EQ(FormatProxySelectionName("tree.p3d", buffer, 1, size), size);
  EXPECT_STREQ(buffer, "proxy:tree.001");
  // A number out of range returns 0 even though the buffer is large enough, which keeps it
  // distinct from a short buffer, where the result is the positive size needed.
  EXPECT_EQ(FormatProxySelectionName("tree.p3d", buffer, MaxProxyNumber + 1, 32), 0);
}

TEST(ProxyNames, ModelNameOfASelectionName)
{
  struct Case
  {
    const char *selection;
    const char *model;
  };
  // The prefix is matched without case and the number is cut whatever its width, as ".12" shows. A
  // name without a dot is kept whole, and one shorter than the prefix gives an empty model name.
  const Case cases[] = {
    {"proxy:\\data\\tree.001", "\\data\\tree"}, {"PROXY:tree.12", "tree"}, {"proxy:noDot", "noDot"},
    {"proxy:", ""}, {"prox", ""},
  };
  for (const Case &c : cases)
  {
    RString model;
    GetProxyModelName(model, c.selection);
    EXPECT_STREQ(model.Data(), c.model) << c.selection;
  }
}

TEST(ProxyInsert, TwoProxiesOfOnePathAreNumberedOnAndTheLastIsCurrent)
{
  ObjectData level;
  ASSERT_TRUE(InsertProxy(level, "data\\tree.ext", nullptr, nullptr));
  // Only the second proxy gets a pin; its direction stays null and takes the default, one unit
  // along z, which puts the third corner at (1, 2, 4).
  Vector3P pin(1, 2, 3);
  ASSERT_TRUE(InsertProxy(level, "data\\tree.ext", &pin, nullptr));
  EXPECT_STREQ(level.NamedSelectionName(0), "proxy:\\data\\tree.001");
  EXPECT_STREQ(level.NamedSelectionName(1), "proxy:\\data\\tree.002");

  // The second triangle: pin, pin + 2 up, pin + direction, flagged; one face.
  ASSERT_EQ(level.NPoints(), 6);
  ASSERT_EQ(level.NFaces(), 2);
  const Vector3P want[] = {{1, 2, 3}, {1, 4, 3}, {1, 2, 4}};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(level.Point(3 + i).x, want[i].X());
    EXPECT_EQ(level.Point(3 + i).y, want[i].Y());
    EXPECT_EQ(level.Point(3 + i).z, want[i].Z());
    EXPECT_EQ(level.Point(3 + i).flags, ProxyPointFlags);
  }
  EXPECT_EQ(FacePoints(level, 1), (std::vector<int>{3, 4, 5}));
  // Two insertions leave a single normal in the level, so the count must not grow with each proxy.
  EXPECT_EQ(level.NNormals(), 1);
  // Inserting replaces the current selection: the first triangle, points 0 to 2 and face 0, is no
  // longer in it.
  EXPECT_EQ(Weights(level.GetSelection()), (std::vector<int>{0, 0, 0, 255, 255, 255}));
  EXPECT_EQ(Flags(level.GetSelection()), (std::vector<int>{0, 1}));
  EXPECT_EQ(FindProxyFace(level, "proxy:\\data\\tree.002"), 1);
  EXPECT_EQ(FindProxyFace(level, "proxy:\\data\\tree.003"), -1);
}

TEST(ProxyInsert, TransformReadBackForEveryVertexOrder)
{
  Matrix4P placed = MIdentity;
  placed.Orientation().SetRotationAxis(Vector3P(0.2f, 1, -0.4f), 0.9f);
  placed.SetPosition(Vector3P(10, -2, 0.5f));
  ObjectData level;
  ASSERT_TRUE(InsertProxyByMatrix(placed, level, "rock.p3d"));
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  // Keeps the matrix read with the first vertex order. Later orders must equal it exactly, while
  // the placement itself is only met within 2e-6 because of rounding.
  Matrix4P first = MIdentity;
  for (int o = 0; o < 6; ++o)
  {
    // Only the face's point indices are permuted; the points stay where they are. The corners can
    // still be told apart by the side lengths, since legs of 2 and 1 give a hypotenuse of about
    // 2.236.
    for (int i = 0; i < 3; ++i) level.Face(0).vs[i].point = orders[o][i];
    Matrix4P got = GetProxyTransform(FaceT(level, 0));
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
      {
        EXPECT_NEAR(got.Get(r, c), placed.Get(r, c), 2e-6) << "order " << o << " at " << r << "," << c;
        if (o == 0) first.Set(r, c) = got.Get(r, c);
        else EXPECT_EQ(got.Get(r, c), first.Get(r, c)) << "order " << o;
      }
  }
}

TEST(ProxyInsert, FacesThatAreNoTrianglesGiveTheIdentity)
{
  ObjectData level;
  AddPoints(level, {{5, 5, 5}, {6, 5, 5}, {5, 7, 5}});
  int line = AddFace(level, {0, 1});
  // Point 9 does not exist in a level of three points, so the transform must check the indices
  // before it reads any position.
  int outside = AddFace(level, {0, 1, 9});
  for (int f : {line, outside})
  {
    Matrix4P m = GetProxyTransform(FaceT(level, f));
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(m.Get(r, c), MIdentity.Get(r, c)) << f;
  }
}

TEST(ProxyInsert, NoFreeNameOrSlotFailsPromptly)
{
  struct Case
  {
    const char *what;
    int names;
    bool proxyNames;
  };
  // The two cases fail for different reasons: in the first the path has no number left, in the
  // second number 1 is free but there is no slot to store the name in.
  const Case cases[] = {
    {"every number of the path taken", MaxProxyNumber, true},
    {"every slot taken", MaxNamedSelections, false},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Selection empty(&level);
    for (int i = 1; i <= c.names; ++i)
    {
      std::string name = c.proxyNames ? ProxyName("data\\tree.ext", i) : "s" + std::to_string(i);
      ASSERT_TRUE(level.SaveNamedSelection(name.c_str(), &empty));
    }
    // The clock starts after the names are saved, so the limit covers the insertion alone and not
    // the filling of the level.
    double start = ThreadCpuSeconds();
    EXPECT_FALSE(InsertProxy(level, "data\\tree.ext", nullptr, nullptr)) << c.what;
    EXPECT_LT(ThreadCpuSeconds() - start, 5.0) << c.what;
    // The triangle stays; the current selection is not replaced.
    EXPECT_EQ(level.NFaces(), 1) << c.what;
    EXPECT_EQ(level.GetSelection().NPoints(), 0) << c.what;
  }
  // Numbers are counted per path: another path still has its own.
  ObjectData level;
  Selection empty(&level);
  for (int i = 1; i <= MaxProxyNumber; ++i)
    level.SaveNamedSelection(ProxyName("data\\tree.ext", i).c_str(), &empty);
  EXPECT_TRUE(InsertProxy(level, "data\\bush.ext", nullptr, nullptr));
  // The 999 names saved above hold slots 0 to 998, so the new selection lands in slot 999.
  EXPECT_STREQ(level.NamedSelectionName(MaxProxyNumber), "proxy:\\data\\bush.001");
}

// A path takes its first number that no selection has: a freed number is taken again,
// and names that only look alike (another path that begins the same, a number of
// another width, letters for digits) take none.
TEST(ProxyInsert, FirstFreeNumberOfThePath)
{
  ObjectData level;
  Selection empty(&level);
  for (const char *name : {"proxy:\\data\\tree.0010", "proxy:\\data\\tree.0a2", "proxy:\\data\\tree1.002",
                           "proxy:\\data\\tree.000", "proxy:\\data\\tree.00", "proxy:\\data\\tree.1000"})
    ASSERT_TRUE(level.SaveNamedSelection(name, &empty)) << name;
  // The six names above hold slots 0 to 5, so these four proxies take slots 6 to 9 with the
  // numbers 1 to 4.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(InsertProxy(level, "data\\tree.ext", nullptr, nullptr));
  for (int number = 1; number <= 4; ++number)
    EXPECT_GE(level.FindNamedSelection(ProxyName("data\\tree.ext", number).c_str()), 0) << number;
  // Number 2 sits in slot 7. Deleting it frees both, and the next insertion must reuse them before
  // number 5 and slot 10 come into use.
  ASSERT_TRUE(level.DeleteNamedSelection("proxy:\\data\\tree.002"));
  ASSERT_TRUE(InsertProxy(level, "data\\tree.ext", nullptr, nullptr));
  EXPECT_STREQ(level.NamedSelectionName(7), "proxy:\\data\\tree.002"); // the slot freed too
  ASSERT_TRUE(InsertProxy(level, "data\\tree.ext", nullptr, nullptr));
  EXPECT_STREQ(level.NamedSelectionName(10), "proxy:\\data\\tree.005");
  ASSERT_TRUE(InsertProxy(level, "data\\tree1.ext", nullptr, nullptr));
  // The name "tree1.002" saved at the start takes number 2 of this path only, so number 1 is still
  // the first free one.
  EXPECT_STREQ(level.NamedSelectionName(11), "proxy:\\data\\tree1.001");
}

// Proxies added together (as the ZqFXT reader adds them) make the level that adding
// them one by one makes, selections and all: past the numbers of one path, with a
// second path among them, over a level that had points, a face and a named selection.
TEST(ProxyInsert, ManyAtOnceAsOneByOne)
{
  std::vector<ProxyPlacement> proxies;
  for (int i = 0; i < MaxProxyNumber + 20; ++i) // 11 of another path, 1,008 of one
  {
    Matrix4P m = MIdentity;
    m.SetPosition(Vector3P(float(i), float(i % 7), 0));
    proxies.push_back(ProxyPlacement{m, i % 100 == 3 ? "data\\bush.ext" : "data\\tree.ext"});
  }
  ObjectData oneByOne, atOnce;
  for (ObjectData *level : {&oneByOne, &atOnce})
  {
    level->ReservePoints(4);
    level->NewFace();
    Selection some(level);
    // A partial weight on an old point shows up in the comparison if either way of adding loses or
    // rounds the weights of selections that were there before.
    some.SetPointWeightByte(1, 128);
    level->SaveNamedSelection("some", &some);
  }
  int unnamed = 0;
  for (const ProxyPlacement &p : proxies)
    if (!InsertProxyByMatrix(p.matrix, oneByOne, p.modelPath.c_str())) ++unnamed;
  // The 1,008 proxies of the tree path have 999 numbers between them, which leaves 9 without a
  // name. Their triangles are still added, so both levels keep the same geometry.
  EXPECT_EQ(unnamed, 9);
  EXPECT_EQ(InsertProxiesByMatrix(atOnce, proxies), unnamed);
  EXPECT_EQ(ModelDump::Level(atOnce), ModelDump::Level(oneByOne));
}

TEST(ProxyLookup, EnumerationAndSelectionOfProxyFaces)
{
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  AddFace(level, {0, 1, 2});
  Vector3P pin(4, 0, 0);
  ASSERT_TRUE(InsertProxy(level, "a.p3d", &pin, nullptr)); // face 1, points 4..6
  Selection other(&level);
  other.SetFaceSelected(0);
  level.SaveNamedSelection("wall", &other);
  // A name with the prefix in capitals counts; its lowest face is 0.
  Selection upper(&level);
  upper.SetFaceSelected(0);
  upper.SetFaceSelected(1);
  level.SaveNamedSelection("PROXY:b.001", &upper);
  // A proxy selection without faces still counts in the enumeration, but looking up its face gives
  // -1, just as an unknown name does.
  Selection noFace(&level);
  level.SaveNamedSelection("proxy:c.001", &noFace);

  AutoArray<NamedSelection *> found;
  // A null array asks for the count alone. With an array the selections come in the order they
  // were saved, and "wall" is left out because it lacks the prefix.
  EXPECT_EQ(EnumProxySelections(level, nullptr), 3);
  EXPECT_EQ(EnumProxySelections(level, &found), 3);
  ASSERT_EQ(found.Size(), 3);
  EXPECT_STREQ(found[0]->Name(), "proxy:a.001");
  EXPECT_STREQ(found[1]->Name(), "PROXY:b.001");
  EXPECT_STREQ(found[2]->Name(), "proxy:c.001");
  EXPECT_EQ(FirstSelectedFace(level, nullptr), -1);
  EXPECT_EQ(FindProxyFace(level, "proxy:c.001"), -1);
  EXPECT_EQ(FindProxyFace(level, "PROXY:b.001"), 0);

  Selection sel(&level);
  SelectProxyFaces(level, sel);
  EXPECT_EQ(Flags(sel), (std::vector<int>{1, 1}));
  // The points follow from the selected faces: 0 to 2 belong to face 0 and 4 to 6 to face 1. Point
  // 3 is on neither and keeps weight 0.
  EXPECT_EQ(Weights(sel), (std::vector<int>{255, 255, 255, 0, 255, 255, 255}));
}

TEST(ProxyLookup, ThePrefixIsOneSetting)
{
  EXPECT_STREQ(GetProxyPrefix(), "proxy:");
  EXPECT_TRUE(IsProxySelectionName("Proxy:x"));
  EXPECT_FALSE(IsProxySelectionName("proxy"));
  // With an empty prefix each name passes the test, and formatted names begin directly with the
  // path, its leading backslash still added.
  SetProxyPrefix("");
  EXPECT_TRUE(IsProxySelectionName("anything"));
  EXPECT_EQ(ProxyName("data\\tree.ext", 3), "\\data\\tree.003");
  // The prefix outlives this test, so it has to be put back or later tests in the same process
  // would build and look up names without it. The checks above are EXPECT, not ASSERT, so a
  // failure does not skip this line.
  SetProxyPrefix("proxy:");
}

} // namespace
