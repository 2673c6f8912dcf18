/*
 * Runs instPartParamFile on small configs and models in a temporary folder and checks which
 * instances it groups into parts through meeting glue quads. The fixture saves the models; its
 * tests write an input config, convert it, and read the output config or the captured messages.
 * Two more tests call CollectGluePolygons and LinkGluePolygons directly, on areas built in memory.
 */
#include "InstanceFixtures.hpp"
#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

using namespace InstanceFixtures;

namespace
{

// In parts, a space separates pieces of the same part and " | " separates parts; each piece reads
// as instance:selection.
struct PartCase
{
  const char *what;
  std::vector<Instance> instances;
  std::string parts;
};

class PartFileTest : public ::testing::Test
{
protected:
  TempFolder folder;
  // Must stay below folder: members are initialised in order of declaration, and this one calls
  // folder.Root().
  std::string root = folder.Root() + "\\";

  void SetUp() override
  {
    // The number is the quad's x and the flag its vertex order, so left and right meet at x 1 with
    // opposite orders, left and same with equal ones.
    SavePieceModel(folder, "left.q3m", {{1, false}});
    SavePieceModel(folder, "same.q3m", {{1, false}});
    SavePieceModel(folder, "right.q3m", {{1, true}});
    SavePieceModel(folder, "mid.q3m", {{1, true}, {2, false}});
    SavePieceModel(folder, "end.q3m", {{0, true}});
    SavePieceModel(folder, "plain.q3m", {});
    // Both sides of one glue area in one piece.
    SavePieceModel(folder, "double.q3m", {{1, false}, {1, true}});
  }

  // The check is EXPECT because ASSERT needs a function returning void, so a failed conversion
  // still goes on to the summary.
  std::string Run(const std::vector<Instance> &instances)
  {
    folder.Write("in.cfg", InstanceClass(instances));
    EXPECT_TRUE(instPartParamFile(folder.Path("in.cfg").c_str(), folder.Path("out.cfg").c_str(), root.c_str()));
    return PartSummary(folder.Path("out.cfg"));
  }
};

TEST_F(PartFileTest, GlueContactsJoinPiecesIntoParts)
{
  // In the chain, pieces come in the order of their links, not of their instances: left meets mid
  // at x 1, and mid meets end at x 2, where end's quad is moved from 0. A missing model gives no
  // piece, but the instances after it keep their numbers.
  const PartCase cases[] = {
    {"opposite vertex order", {{"left.q3m"}, {"right.q3m"}}, "Inst0:piece Inst1:piece"},
    {"equal vertex order", {{"left.q3m"}, {"same.q3m"}}, "Inst0:piece | Inst1:piece"},
    {"no glue", {{"plain.q3m"}, {"left.q3m"}, {"right.q3m"}}, "Inst0:piece | Inst1:piece Inst2:piece"},
    // a = left, c = end placed at x 2, b = mid: walked a, b, c.
    {"chain", {{"left.q3m"}, {"end.q3m", Vector3P(2, 0, 0)}, {"mid.q3m"}},
     "Inst0:piece Inst2:piece Inst1:piece"},
    {"placed apart", {{"left.q3m"}, {"right.q3m", Vector3P(0, 0, 3)}}, "Inst0:piece | Inst1:piece"},
    // A quarter turn moves the glue quad off its place.
    {"turned", {{"left.q3m"}, {"right.q3m", Vector3P(0, 0, 0), true}}, "Inst0:piece | Inst1:piece"},
    {"both sides in one piece", {{"double.q3m"}}, "Inst0:piece"},
    {"missing model", {{"none.q3m"}, {"left.q3m"}}, "Inst1:piece"},
  };
  for (const PartCase &c : cases) EXPECT_EQ(Run(c.instances), c.parts) << c.what;
}

TEST_F(PartFileTest, WritesTheInputWithThePartClass)
{
  // The value ahead of the class has to survive while nothing named Old may. The text is compared
  // byte for byte, so "before = 1;" must come back without its spaces.
  folder.Write("in.cfg", "before = 1;\r\n" + InstanceClass({{"left.q3m"}, {"right.q3m"}}) +
                           "class PartInstancies { names[] = {\"Old\"}; class Old {}; };\r\n");
  ASSERT_TRUE(instPartParamFile(folder.Path("in.cfg").c_str(), folder.Path("out.cfg").c_str(), root.c_str()));
  // The part class of an earlier run is replaced whole.
  EXPECT_EQ(folder.Read("out.cfg"), "before=1;\r\n"
                                    "class XRefInstancies\r\n{\r\n"
                                    "\tnames[]=\r\n\t{\r\n\t\t\"Inst0\",\r\n\t\t\"Inst1\"\r\n\t};\r\n"
                                    "\tclass Inst0\r\n\t{\r\n\t\torientation[]={1,0,0,0,1,0,0,0,1};\r\n"
                                    "\t\tposition[]={0,0,0};\r\n\t\tmodel=\"left.q3m\";\r\n"
                                    "\t\tmaterialChange[]={};\r\n\t};\r\n"
                                    "\tclass Inst1\r\n\t{\r\n\t\torientation[]={1,0,0,0,1,0,0,0,1};\r\n"
                                    "\t\tposition[]={0,0,0};\r\n\t\tmodel=\"right.q3m\";\r\n"
                                    "\t\tmaterialChange[]={};\r\n\t};\r\n};\r\n"
                                    "class PartInstancies\r\n{\r\n"
                                    "\tnames[]=\r\n\t{\r\n\t\t\"Part0\"\r\n\t};\r\n"
                                    "\tclass Part0\r\n\t{\r\n"
                                    "\t\tpieces[]=\r\n\t\t{\r\n\t\t\t\"SubPart0\",\r\n\t\t\t\"SubPart1\"\r\n\t\t};\r\n"
                                    "\t\tclass SubPart0\r\n\t\t{\r\n\t\t\tXRefInstance=\"Inst0\";\r\n"
                                    "\t\t\tselection=\"piece\";\r\n\t\t};\r\n"
                                    "\t\tclass SubPart1\r\n\t\t{\r\n\t\t\tXRefInstance=\"Inst1\";\r\n"
                                    "\t\t\tselection=\"piece\";\r\n\t\t};\r\n\t};\r\n};\r\n");
}

TEST_F(PartFileTest, InputsThatGiveNoFile)
{
  MessageCapture messages;
  folder.Write("none.cfg", "class Other {};\r\n");
  folder.Write("broken.cfg", "class XRefInstancies { names[] = {\"Inst0\"};\r\n");
  for (const char *input : {"none.cfg", "broken.cfg", "missing.cfg"})
  {
    EXPECT_FALSE(instPartParamFile(folder.Path(input).c_str(), folder.Path("out.cfg").c_str(), root.c_str()))
      << input;
    EXPECT_FALSE(folder.Exists("out.cfg")) << input;
    // each says which input it could not use
    ASSERT_FALSE(messages.lines.empty()) << input;
    // Messages of earlier inputs stay in the list, so finding this input's name in the last one
    // also catches an input that reported nothing.
    EXPECT_NE(messages.lines.back().text.find(input), std::string::npos) << messages.lines.back().text;
  }
}

TEST_F(PartFileTest, NoPiecesGiveAnEmptyPartClass)
{
  // Neither name leads to an instance: Inst0 is a plain value, not a class, and Gone has no entry.
  // The call still succeeds and writes an empty names array.
  folder.Write("in.cfg", "class XRefInstancies { names[] = {\"Inst0\", \"Gone\"}; Inst0 = 1; };\r\n");
  ASSERT_TRUE(instPartParamFile(folder.Path("in.cfg").c_str(), folder.Path("out.cfg").c_str(), root.c_str()));
  EXPECT_NE(folder.Read("out.cfg").find("class PartInstancies\r\n{\r\n\tnames[]={};\r\n};\r\n"), std::string::npos)
    << folder.Read("out.cfg");
}

TEST_F(PartFileTest, AFailedSaveIsReported)
{
  MessageCapture messages;
  folder.Write("in.cfg", InstanceClass({{"left.q3m"}}));
  // The input is usable and the folder no\such is not created, so only the save can fail.
  EXPECT_FALSE(instPartParamFile(folder.Path("in.cfg").c_str(), folder.Path("no\\such\\out.cfg").c_str(),
                                 root.c_str()));
  ASSERT_FALSE(messages.lines.empty());
  EXPECT_NE(messages.lines.back().text.find("instPartParamFile: cannot write"), std::string::npos)
    << messages.lines.back().text;
}

TEST(GlueTest, AreasAreRegionsOfGlueFacesWithinThePiece)
{
  LODObject model(-1.0f);
  ObjectData &level = *model.Level(0);
  Selection piece(&level), other(&level);
  GlueQuad(level, 1, false, piece, true);
  // This quad shares the level but belongs to the other selection; were it collected, a second
  // area at x 3 would appear.
  GlueQuad(level, 3, false, other);
  AutoArray<AutoArray<Vector3P>> areas;
  CollectGluePolygons(piece, level, areas, GlueTextureName);
  ASSERT_EQ(areas.Size(), 1);
  ASSERT_EQ(areas[0].Size(), 4);
  for (const Vector3P &p : areas[0]) EXPECT_EQ(p.X(), 1.0f);
}

TEST(GlueTest, LinksOnlyCoincidingAreasOfOppositeOrderAcrossRecords)
{
  auto polygon = [](int record, std::vector<Vector3P> points) {
    GluePolygon g;
    g.record = record;
    Vector3P sum(0, 0, 0);
    for (const Vector3P &p : points)
    {
      g.points.Add(p);
      sum += p;
    }
    if (!points.empty()) g.centre = sum * (1.0f / float(points.size()));
    return g;
  };
  const std::vector<Vector3P> quad = {Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(1, 1, 0), Vector3P(0, 1, 0)};
  // With quad as A B C D, this is C B A D: the reverse order from another corner, so a match
  // cannot rely on both lists starting at the same point.
  const std::vector<Vector3P> back = {Vector3P(1, 1, 0), Vector3P(1, 0, 0), Vector3P(0, 0, 0), Vector3P(0, 1, 0)};
  const std::vector<Vector3P> shifted = {Vector3P(0, 0, 1), Vector3P(1, 0, 1), Vector3P(1, 1, 1), Vector3P(0, 1, 1)};
  struct Case
  {
    const char *what;
    GluePolygon a, b;
    int links; // of record 0 afterwards
  };
  const Case cases[] = {
    {"opposite order, other start", polygon(0, quad), polygon(1, back), 1},
    {"same order", polygon(0, quad), polygon(1, quad), 0},
    {"same record", polygon(0, quad), polygon(0, back), 0},
    {"elsewhere", polygon(0, quad), polygon(1, shifted), 0},
    {"other count", polygon(0, quad), polygon(1, {quad[0], quad[3], quad[2]}), 0},
    {"no points", polygon(0, {}), polygon(1, {}), 0},
  };
  for (const Case &c : cases)
  {
    // New records for each case keep links from carrying over. The polygons' record numbers, 0 and
    // 1, index this array, hence two entries.
    AutoArray<SubPartRecord> records;
    records.Resize(2);
    LinkGluePolygons(c.a, c.b, records);
    LinkGluePolygons(c.a, c.b, records); // a second contact adds no second link
    EXPECT_EQ(records[0].links.Size(), c.links) << c.what;
    EXPECT_EQ(records[1].links.Size(), c.what == std::string("same record") ? 0 : c.links) << c.what;
  }
}

} // namespace
