/*
 * Breaks or merges small houses described by config text and checks what comes out. Inst and Parts
 * build that text, the fixture saves one wall model into a temporary folder, and Break writes the
 * config, runs breakableHouse on it and reduces the outcome to relative paths and proxy positions.
 * The tests compare these for parts that match, differ, lack an instance or cannot be saved. The
 * last test calls unbreakableHouse directly and looks at the levels it leaves.
 */
#include "InstanceFixtures.hpp"
#include "common/MessageCapture.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/BreakableHouse.hpp"
#include "modeltools/ModelToolsLimits.hpp"

#include <gtest/gtest.h>

using namespace InstanceFixtures;

namespace
{

/// An instance class with a full orientation (a turn about y by quarter turns) and a
/// rename list.
std::string Inst(const std::string &name, const std::string &model, float x, int quarters = 0,
                 const std::string &renames = "")
{
  // quarters indexes this table unchecked, so it must be 0, 1 or 2: no turn, a quarter or a half.
  const char *orientations[] = {"1,0,0,0,1,0,0,0,1", "0,0,1,0,1,0,-1,0,0", "-1,0,0,0,1,0,0,0,-1"};
  std::string changes = renames.empty() ? "materialChange[] = {};"
                                        : "materialChange[] = {\"Mat0\"}; class Mat0 { " + renames + " };";
  return "class " + name + " { orientation[] = {" + orientations[quarters] + "}; position[] = {" +
         std::to_string(x) + ",0,0}; model = \"" + model + "\"; " + changes + " };\r\n";
}

/// "class PartInstancies" of parts given as lists of instance:selection.
std::string Parts(const std::vector<std::vector<std::string>> &parts)
{
  std::string names, classes;
  for (size_t p = 0; p < parts.size(); ++p)
  {
    std::string name = "Part" + std::to_string(p), pieces, pieceClasses;
    names += (p ? ",\"" : "\"") + name + "\"";
    for (size_t k = 0; k < parts[p].size(); ++k)
    {
      const std::string &piece = parts[p][k];
      std::string sub = "SubPart" + std::to_string(k);
      pieces += (k ? ",\"" : "\"") + sub + "\"";
      // "Inst0:a" splits at its first colon into instance "Inst0" and selection "a". Each entry
      // needs a colon: without one, npos + 1 wraps to 0 and both values become the whole string.
      pieceClasses += "class " + sub + " { XRefInstance = \"" + piece.substr(0, piece.find(':')) +
                      "\"; selection = \"" + piece.substr(piece.find(':') + 1) + "\"; };";
    }
    classes += "class " + name + " { pieces[] = {" + pieces + "}; " + pieceClasses + " };\r\n";
  }
  return "class PartInstancies { names[] = {" + names + "};\r\n" + classes + "};\r\n";
}

class HouseTest : public ::testing::Test
{
protected:
  TempFolder folder;
  // Initialised from folder, so it must stay declared below it. The closing backslash counts in
  // root.size(), which lets Break cut a full path down to a relative one.
  std::string root = folder.Root() + "\\";

  /// A wall: level -1 with the pieces "a" (a triangle at the origin) and "b" (one at
  /// x 3), level 1 with a triangle textured "w.vta", level 2000 and level 0.
  void SetUp() override
  {
    LODObject model(-1.0f);
    ObjectData &level = *model.Level(0);
    AddPoints(level, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
    AddFace(level, {0, 1, 2});
    AddPoints(level, {Vector3P(3, 0, 0), Vector3P(4, 0, 0), Vector3P(3, 1, 0)});
    AddFace(level, {3, 4, 5});
    // Face 0 has points 0 to 2 and face 1 points 3 to 5, hence 3 * piece + p.
    for (int piece = 0; piece < 2; ++piece)
    {
      Selection sel(&level);
      sel.SetFaceSelected(piece);
      for (int p = 0; p < 3; ++p) sel.SetPointWeightByte(3 * piece + p, 255);
      level.SaveNamedSelection(piece ? "b" : "a", &sel);
    }
    ObjectData textured;
    AddPoints(textured, {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0)});
    AddFace(textured, {0, 1, 2});
    textured.Face(0).texture = "w.vta";
    model.AddLevel(textured, 1.0f);
    model.AddLevel(textured, 2000.0f);
    model.AddLevel(textured, 0.0f);
    ASSERT_EQ(model.Save(Pathname(folder.Path("wall.q3m").c_str())), 0);
  }

  struct Result
  {
    std::vector<std::string> written; // below the folder
    std::vector<Vector3P> proxies;    // the position of each proxy, in order
  };

  // The instances text must bring its own names[] list, as only the class around it is added here.
  // Each call overwrites house.cfg and starts from an empty level, but part models of earlier
  // calls stay in the folder.
  Result Break(const std::string &instances, const std::string &parts, const std::string &partFolder = "parts")
  {
    folder.Write("house.cfg", "class XRefInstancies {\r\n" + instances + "};\r\n" + parts);
    ObjectData level;
    AutoArray<RString> written;
    breakableHouse(level, written, folder.Path("house.cfg").c_str(), folder.Path(partFolder).c_str(), root.c_str());
    Result r;
    for (const RString &path : written) r.written.push_back(std::string(path.Data()).substr(root.size()));
    AutoArray<NamedSelection *> proxies;
    EnumProxySelections(level, &proxies);
    for (NamedSelection *proxy : proxies)
      r.proxies.push_back(GetProxyTransform(FaceT(level, FindProxyFace(level, proxy->Name().Data()))).Position());
    return r;
  }
};

const std::string TwoPairs = "names[] = {\"Inst0\",\"Inst1\",\"Inst2\",\"Inst3\"};\r\n";

// In both parts the instance of piece b stands 5 further along x than that of piece a (0 and 5, 20
// and 25), so one file serves two proxies.
TEST_F(HouseTest, PartsOfTheSamePiecesShareOneModel)
{
  const std::string instances = TwoPairs + Inst("Inst0", "wall.q3m", 0) + Inst("Inst1", "wall.q3m", 5) +
                                Inst("Inst2", "wall.q3m", 20) + Inst("Inst3", "wall.q3m", 25);
  // The second part lists its pieces the other way round: its master is Inst2's "a".
  Result r = Break(instances, Parts({{"Inst0:a", "Inst1:b"}, {"Inst3:b", "Inst2:a"}}));
  ASSERT_EQ(r.written, std::vector<std::string>{"parts\\part1\\part1.q3m"});
  ASSERT_EQ(r.proxies.size(), 2u);
  // Piece a at 0..1, piece b at 5 + 3..4: the part's box centre lies at x 4.5, y 0.5.
  EXPECT_FLOAT_EQ(r.proxies[0].X(), 4.5f);
  EXPECT_FLOAT_EQ(r.proxies[0].Y(), 0.5f);
  // Piece a starts at 20 and piece b ends at 25 + 4, so the centre is (20 + 29) / 2.
  EXPECT_FLOAT_EQ(r.proxies[1].X(), 24.5f);

  LODObject part;
  ASSERT_EQ(part.Load(Pathname(folder.Path("parts\\part1\\part1.q3m").c_str())), 0);
  ASSERT_EQ(part.NLevels(), 1);
  EXPECT_EQ(part.Resolution(0), 1.0f);
  const ObjectData &level = *part.Level(0);
  EXPECT_EQ(level.NPoints(), 6);
  EXPECT_GE(level.FindNamedSelection("SubPart0"), 0);
  EXPECT_GE(level.FindNamedSelection("SubPart1"), 0);
  // The part's points are relative to the box centre, where its proxy stands: the corner of a at
  // 0, 0 becomes 0 - 4.5 and 0 - 0.5.
  EXPECT_FLOAT_EQ(level.Point(0).x, -4.5f);
  EXPECT_FLOAT_EQ(level.Point(0).y, -0.5f);
}

TEST_F(HouseTest, PartsThatDifferGetModelsOfTheirOwn)
{
  struct Case
  {
    const char *what;
    std::string instances;
    std::vector<std::string> written;
  };
  const std::vector<std::string> two = {"parts\\part1\\part1.q3m", "parts\\part2\\part2.q3m"};
  // The placement of the pieces relative to each other and their renames decide. SetUp gives the
  // faces of level -1 no texture, so the rename list of Inst2 sets the parts apart even with no
  // face to change. In the last case Inst3 lies at 15 - 20 = -5 from Inst2, which the half turn
  // makes +5 in Inst2's own axes, as in the first part.
  const Case cases[] = {
    {"one piece turned", TwoPairs + Inst("Inst0", "wall.q3m", 0) + Inst("Inst1", "wall.q3m", 5) +
                           Inst("Inst2", "wall.q3m", 20) + Inst("Inst3", "wall.q3m", 25, 1), two},
    {"other renames", TwoPairs + Inst("Inst0", "wall.q3m", 0) + Inst("Inst1", "wall.q3m", 5) +
                        Inst("Inst2", "wall.q3m", 20, 0, "from_texture = \"w.vta\"; to_texture = \"x.vta\";") +
                        Inst("Inst3", "wall.q3m", 25), two},
    {"all turned alike", TwoPairs + Inst("Inst0", "wall.q3m", 0) + Inst("Inst1", "wall.q3m", 5) +
                           Inst("Inst2", "wall.q3m", 20, 2) + Inst("Inst3", "wall.q3m", 15, 2),
     {"parts\\part1\\part1.q3m"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Break(c.instances, Parts({{"Inst0:a", "Inst1:b"}, {"Inst3:b", "Inst2:a"}})).written, c.written)
      << c.what;
}

TEST_F(HouseTest, PiecesWithoutInstanceAndFilesWithoutParts)
{
  const std::string one = "names[] = {\"Inst0\"};\r\n" + Inst("Inst0", "wall.q3m", 0);
  struct Case
  {
    const char *what;
    std::string instances, parts;
    size_t written, proxies;
  };
  // A part whose only piece names an unknown instance gives neither file nor proxy; one that also
  // has a piece of Inst0 is still made, so two parts give one of each.
  const Case cases[] = {
    {"no part class", one, "", 0, 0},
    {"unknown instance", one, Parts({{"Nobody:a"}, {"Inst0:a", "Nobody:b"}}), 1, 1},
    // The part model then holds one empty level; it is written and placed all the same.
    {"missing model", "names[] = {\"Inst0\"};\r\n" + Inst("Inst0", "none.q3m", 0), Parts({{"Inst0:a"}}), 1, 1},
  };
  for (const Case &c : cases)
  {
    Result r = Break(c.instances, c.parts);
    EXPECT_EQ(r.written.size(), c.written) << c.what;
    EXPECT_EQ(r.proxies.size(), c.proxies) << c.what;
  }
}

TEST_F(HouseTest, PartPathsLongerThanTheLimitAreLeftOut)
{
  MessageCapture messages;
  const std::string one = "names[] = {\"Inst0\"};\r\n" + Inst("Inst0", "wall.q3m", 0);
  // "\part1\part1.q3m" adds 16 characters to the folder.
  const int room = PartPathMaxLength - 16 - int(folder.Path("").size());
  // With extra 0 the full path is exactly PartPathMaxLength long and is still written; one
  // character more and both file and proxy are left out. That run comes last, so its report is the
  // last message.
  for (int extra : {0, 1})
  {
    // The 4 taken off is the length of "\sub", so the folder name has room + extra characters in
    // all.
    const std::string partFolder = std::string(size_t(room + extra - 4), 'x') + "\\sub";
    Result r = Break(one, Parts({{"Inst0:a"}}), partFolder);
    EXPECT_EQ(r.written.size(), extra ? 0u : 1u) << extra;
    EXPECT_EQ(r.proxies.size(), extra ? 0u : 1u) << extra;
    if (!extra)
    {
      EXPECT_EQ(r.written[0].size() + root.size(), size_t(PartPathMaxLength));
    }
  }
  ASSERT_FALSE(messages.lines.empty());
  EXPECT_NE(messages.lines.back().text.find("longer than 255 characters"), std::string::npos);
}

TEST_F(HouseTest, AFailedPartSaveIsReportedAndLeftOut)
{
  MessageCapture messages;
  // A plain file holds the name, so no folder can be made there and the save has to fail.
  folder.Write("blocked", "a file where the part folder would be");
  const std::string one = "names[] = {\"Inst0\"};\r\n" + Inst("Inst0", "wall.q3m", 0);
  Result r = Break(one, Parts({{"Inst0:a"}}), "blocked");
  EXPECT_EQ(r.written.size(), 0u);
  EXPECT_EQ(r.proxies.size(), 0u);
  EXPECT_NE(messages.Joined().find("cannot write the part model"), std::string::npos) << messages.Joined();
}

// Of the wall's levels -1, 1, 2000 and 0, just level 1 reaches the house, and the level 0 that the
// house was created with is gone too. The instances are merged in order: face 0 and points 0 to 2
// come from Inst0, face 1 and points 3 to 5 from Inst1, so point 3 is the wall's origin moved to x
// 10.
TEST_F(HouseTest, UnbreakableHouseKeepsThePositiveLevelsWithTheRenames)
{
  folder.Write("house.cfg", "class XRefInstancies {\r\nnames[] = {\"Inst0\",\"Inst1\"};\r\n" +
                              Inst("Inst0", "wall.q3m", 0, 0, "from_texture = \"w.vta\"; to_texture = \"x.vta\";") +
                              Inst("Inst1", "wall.q3m", 10) + "};\r\n");
  LODObject house(0);
  unbreakableHouse(house, folder.Path("house.cfg").c_str(), root.c_str());
  ASSERT_EQ(house.NLevels(), 1);
  EXPECT_EQ(house.Resolution(0), 1.0f);
  const ObjectData &level = *house.Level(0);
  ASSERT_EQ(level.NFaces(), 2);
  // Renames belong to their own instance: the same texture on the face from Inst1 stays.
  EXPECT_STREQ(level.Face(0).texture.Data(), "x.vta");
  EXPECT_STREQ(level.Face(1).texture.Data(), "w.vta");
  EXPECT_FLOAT_EQ(level.Point(3).x, 10.0f);
}

} // namespace
