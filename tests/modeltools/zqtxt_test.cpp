/*
 * Checks the ZqTXT text format in both directions: the reader's error texts and places, what it
 * builds from the sections, how read levels fit into a model that has some already, and what the
 * writer puts out or refuses. Reader tests pass a text through Read and inspect the model; writer
 * tests compare the text itself or read it back and export it again. Files hold millimetres with
 * the second and third axis swapped and V counted from the other end, so the expected numbers
 * differ from those in the texts.
 */
#include "common/ModelDump.hpp"
#include "common/TempFolder.hpp"
#include "modellib/FaceT.hpp"
#include "modeltools/TextScan.hpp"
#include "modeltools/ZqTXT.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace KorvaneLib;

namespace
{

const std::string Header = ":header\nversion 1.0 sharp edges\n";

struct ReadResult
{
  bool failed;
  std::string error;
};

// Each call uses a new reader, so no error carries over, but the model is the caller's and keeps
// the levels it had. The error text stays empty unless the reader failed, so comparing it with an
// empty text is how the tests demand success.
ReadResult Read(const std::string &text, LODObject &model)
{
  CZqTXTImportDefault reader;
  reader.SetSortFaces(true);
  reader.ImportText(text.data(), text.size(), model);
  char buf[ZqTXTErrorTextSize];
  buf[0] = 0;
  if (reader.Failed()) reader.GetErrorText(buf, sizeof(buf));
  return {reader.Failed(), buf};
}

std::string Repeat(const std::string &s, int n)
{
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

struct ErrorCase
{
  std::string text;
  const char *error; // "" for success
};

// Each file with the error text its reading gives, or "" when it reads.
const ErrorCase ErrorCases[] = {
  {":header version 1.0 sharp edges :end", ""},
  {":header version 1.0 sharp edges\n:end\ntrailing words are not read", ""},
  {":header\r\nversion 1.0\r\nsharp edges\r\n:end\r\n", ""},
  {":header version 1.0 sharp angle 0.5 index-base 0 :end", ""},
  {":header version 1 sharp edges :end", "Excepting float number at line 1 character 18"},
  {":header\nversion 2.0\n", "Unsupported file version at line 2 character 12"},
  {"version 1.0", "Missing or invalid header section. File format is unknown at line 1 character 9"},
  {":header version 1.0 :end", "Excepting 'SHARP' command at line 1 character 25"},
  {":header sharp", "Excepting 'VERSION' command at line 1 character 14"},
  {":header version 1.0 sharp index :end", "Excepting one of keywords: SG, NORMALS, EDGES, ANGLE at line 1 character 33"},
  {":header version 1.0 sharp angle :end", "Excepting float number at line 1 character 37"},
  {":header version 1.0 sharp edges index-base 1.0 :end", "Excepting integer number at line 1 character 47"},
  {":header\nversion 1.0\nfoo sharp", "Unknown command at line 3 character 5"},
  // a word that a line end ends is placed on its own line, after it
  {":header\nversion 1.0\nfoo\nsharp", "Unknown command at line 3 character 4"},
  {":header\r\nversion 1.0\r\nfoo\r\nsharp", "Unknown command at line 3 character 4"},
  // a level's name without its quotes: the word, and where the quotes go
  {":header version 1.0 sharp edges\n:lod Geometry\n:object :points :end",
   "Excepting float number or integer number or string with name of special LOD at line 2 character 14: Geometry "
   "stands without double quotes, and a level's name is written in them (:lod \"Geometry\")"},
  {":header version 1.0 sharp edges\n:lod sharp :object :points :end",
   "Excepting float number or integer number or string with name of special LOD at line 2 character 12: sharp "
   "stands without double quotes, and a level's name is written in them (:lod \"sharp\")"},
  {":header version 1.0 sharp edges\n:lod \"Geometry\"\n:object :points :end", ""},
  {":header version 1.0 sharp edges\n#", "Unknown token found at line 2 character 2"},
  {":header version 1.0 sharp edges\n+ :end", "Invalid number at line 2 character 2"},
  {":header version 1.0 sharp edges\n:lod 99999999999 :object", "Invalid number at line 2 character 17"},
  {":header version 1.0 sharp edges\n:lod \"Geom", "Missing quotes at line 2 character 11"},
  {":header version 1.0 sharp edges\n", "Unexcepted end of file at line 2 character 1"},
  {":header version 1.0 sharp edges :material", "Command or section not is currently implemnted at line 1 character 42"},
  {":header version 1.0 sharp edges :lod :object", "Excepting float number or integer number or string with name of special LOD at line 1 character 45"},
  {":header version 1.0 sharp edges :lod 1e39 :object :points :end", "Excepting float number or integer number or string with name of special LOD at line 1 character 42"},
  {":header version 1.0 sharp edges :lod \"-1e999\" :object :points :end", "Excepting float number or integer number or string with name of special LOD at line 1 character 46"},
  {":header version 1.0 sharp edges :lod 1 :points", "Excepting ':OBJECT' section at line 1 character 47"},
  {":header version 1.0 sharp edges :lod 1 :object :end", "Excepting ':POINTS' section at line 1 character 52"},
  {":header version 1.0 sharp edges :lod 1 :object :points 1.0 2.0 3.0", "Excepting section at line 1 character 67"},
  {":header version 1.0 sharp edges :lod 1 :object :points 1.0 2.0 3 :end", "Excepting float number at line 1 character 65"},
  {":header version 1.0 sharp edges :lod 1 :object :points 1.0 2.0 3.0 4 :end", "Excepting section at line 1 character 69"},
  {":header version 1.0 sharp edges :object :points :lod 1 :object :points :end", "Structure rulebreak, token is unexcepted here at line 1 character 54"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 1.0 0.0 0.0 :face index 1 2 :end",
   "Too less vertices at line 1 character 100"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 :face index 1 1 " + Repeat("1 ", 255) + ":end",
   "Too many vertices at line 1 character 593"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 :face index 1 1 2 :end",
   "Integer out of range at line 1 character 85"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 :selection \"s\" 0 1.0 :end",
   "Integer out of range at line 1 character 84"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 :selection \"s\" 1 1.5 :end",
   "Float out of range at line 1 character 88"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 :selection \"s\" 1 101 :end",
   "Integer out of range at line 1 character 88"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 :selection s :end",
   "Unknown command at line 1 character 81"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 :selection :end", "Excepting string at line 1 character 83"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 :edges 0 0.0 :end",
   "Excepting integer number at line 1 character 80"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 :edges 0 1 :end",
   "Integer out of range at line 1 character 78"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 :face index 1 2 3 uv 1 :end",
   "Excepting float number at line 1 character 114"},
  {":header version 1.0 sharp edges :lod 1 :object uvchannels 0 1 :points 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 :face index 1 2 3 uv 2 :end",
   "Integer out of range at line 1 character 129"},
  {":header version 1.0 sharp edges :lod 1 :object uvchannels 0 1 :points 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 :face index 1 2 3 uv 0.5 :end",
   "Excepting integer number at line 1 character 131"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 :face index 1 2 3 texture 5 :end",
   "Excepting string at line 1 character 119"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 :face index 1 2 3 sg 1.0 :end",
   "Excepting integer number at line 1 character 116"},
  {":header version 1.0 sharp edges :lod 1 :object :points 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 :face index 1 2 3 normal 0.0 :end",
   "Excepting float number at line 1 character 125"},
  {":header version 1.0 sharp edges :lod \"" + Repeat("x", 1023) + "\" :object :points :end", ""},
  {":header version 1.0 sharp edges :lod \"" + Repeat("x", 1024) + "\" :object :points :end", "Missing quotes at line 1 character 1063"},
};

// Places count from 1 and name the spot where reading stopped, often just after the offending
// word: "version 2.0" takes 11 characters, so its error stands at character 12. In the last row
// the opening quote is character 38 and the 1024 letters end at 1062, so the string is given up at
// 1063, while 1023 letters are still read.
TEST(ZqTXTReader, ErrorsAndTheirPlaces)
{
  for (const ErrorCase &c : ErrorCases)
  {
    LODObject model;
    ReadResult r = Read(c.text, model);
    EXPECT_EQ(r.error, c.error) << c.text.substr(0, 120);
    // Checked apart from the text, so that a failure without a text, or a text without a failure,
    // is noticed.
    EXPECT_EQ(r.failed, c.error[0] != 0) << c.text.substr(0, 120);
  }
}

TEST(ZqTXTReader, ErrorTextOutsideTheTableAndCut)
{
  // Codes on either side of the table give the fallback text instead of reading outside it.
  EXPECT_STREQ(CZqTXTCommon::ErrorText(25), "An error (Error description is missing)");
  EXPECT_STREQ(CZqTXTCommon::ErrorText(-1), "An error (Error description is missing)");
  CZqTXTImportDefault reader;
  LODObject model;
  reader.ImportText("", 0, model);
  char small[8];
  // Eight bytes hold the first seven characters of the header error and the closing zero, so the
  // text is cut and still ended.
  reader.GetErrorText(small, sizeof(small));
  EXPECT_STREQ(small, "Missing");
}

TEST(ZqTXTReader, MissingFile)
{
  TempFolder folder;
  CZqTXTImportDefault reader;
  LODObject model;
  reader.Import(folder.Path("none.txt").c_str(), model);
  char buf[ZqTXTErrorTextSize];
  reader.GetErrorText(buf, sizeof(buf));
  EXPECT_STREQ(buf, "File open error at line 1 character 1");
  // The model keeps the one level it was made with when nothing could be read.
  EXPECT_EQ(model.NLevels(), 1);
}

// Text mode drops each CR that comes before an LF and nothing else.
TEST(ZqTXTReader, TextFileLineEnds)
{
  TempFolder folder;
  // Holds a CR LF pair, a CR before such a pair, a lone CR in the middle of a line, an empty line
  // and a CR at the very end.
  const std::string raw = "a\r\nb\r\r\n\rc\r\n\r\nd\r";
  folder.Write("ends.txt", raw);
  std::string text;
  ASSERT_TRUE(ReadTextFile(folder.Path("ends.txt").c_str(), text));
  // In "b\r\r\n" only the second CR stands before the LF, so the first one stays; so do the CR
  // before c and the last one.
  EXPECT_EQ(text, "a\nb\r\n\rc\n\nd\r");
  // With false as the third argument the bytes come through unchanged.
  ASSERT_TRUE(ReadTextFile(folder.Path("ends.txt").c_str(), text, false));
  EXPECT_EQ(text, raw);
}

TEST(ZqTXTReader, LevelPointsFaceSelectionMass)
{
  LODObject model;
  std::string text = Header + ":lod \"Geometry\" :object\n:points\n1000.0 2000.0 3000.0\n0.0 0.0 0.0\n1000.0 0.0 0.0\n"
                              ":face index 1 2 3 uv 0.3 0.25 0.0 0.0 1.0 1.0 texture \"a.vta\" material \"m.rvmat\" sg 7\n"
                              ":selection \"s1\" 1 0.5 2 50\n:mass 1.0 2.0 3.0\n:end";
  ASSERT_EQ(Read(text, model).error, "");
  // The empty level of resolution 0 goes.
  ASSERT_EQ(model.NLevels(), 1);
  EXPECT_EQ(model.Resolution(0), 1e13f);
  const ObjectData &level = *model.Level(0);
  ASSERT_EQ(level.NPoints(), 3);
  // The file gives 1000 2000 3000: millimetres become metres and the last two values change
  // places.
  EXPECT_EQ(ModelDump::Vec(level.Point(0).Position()), "1 3 2");
  ASSERT_EQ(level.NFaces(), 1);
  // FaceT wants a level it may change; the face is only read here.
  FaceT face(const_cast<ObjectData &>(level), 0);
  EXPECT_EQ(face.N(), 3);
  // Indices in the file start from 1 unless the header says otherwise, so 1 becomes point 0.
  EXPECT_EQ(face.GetPoint(0), 0);
  EXPECT_EQ(face.GetPoint(2), 2);
  EXPECT_FLOAT_EQ(face.GetU(0), 0.3f);
  // V is turned over: 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(face.GetV(0), 0.75f);
  EXPECT_FLOAT_EQ(face.GetV(2), 0.0f);
  EXPECT_STREQ(face.GetTexture().Data(), "a.vta");
  EXPECT_STREQ(face.GetMaterial().Data(), "m.rvmat");
  EXPECT_EQ(face.GetFlags(), 7u); // flags stay in the mode "edges"
  const NamedSelection *s1 = level.GetNamedSelectionByName("s1");
  ASSERT_NE(s1, nullptr);
  // A float weight is a fraction and an integer one a percentage, so 0.5 and 50 both mean half,
  // which is stored as 128 of 255.
  EXPECT_EQ(s1->PointWeight(0), 128);
  EXPECT_EQ(s1->PointWeight(1), 128);
  EXPECT_EQ(s1->PointWeight(2), 0);
  // The selection lists points only, and point 2 of the face is not among them.
  EXPECT_FALSE(s1->FaceSelected(0));
  EXPECT_EQ(level.Mass().Get(0), 1.0f);
  EXPECT_EQ(level.Mass().Get(2), 3.0f);
}

TEST(ZqTXTReader, PolygonFanWithNormalsAndUVs)
{
  LODObject model;
  // The points all lie at the origin, because only the order of the corners matters here.
  std::string text = Header + ":lod 1 :object :points\n" + Repeat("0.0 0.0 0.0 ", 6) +
                     ":face index 1 2 3 4 5 normal 1.0 0.0 0.0 2.0 0.0 0.0 3.0 0.0 0.0 4.0 0.0 0.0 5.0 0.0 0.0"
                     " uv 0.1 0.0 0.2 0.0 0.3 0.0 0.4 0.0 0.5 0.0\n"
                     ":face index 1 2 3 4 5 6\n:face\n:end";
  ASSERT_EQ(Read(text, model).error, "");
  ObjectData &level = *model.Level(model.FindLevelExact(1));
  // A pentagon gives a quad and a triangle, a hexagon two quads, an empty face nothing.
  ASSERT_EQ(level.NFaces(), 4);
  // Polygons are split as a fan around their first corner: 0 1 2 3 4 gives the quad 0 1 2 3 and
  // the triangle 0 3 4, and the hexagon's second quad is 0 3 4 5.
  const char *expected[] = {"0 1 2 3", "0 3 4", "0 1 2 3", "0 3 4 5"};
  for (int f = 0; f < 4; ++f)
  {
    FaceT face(level, f);
    std::string pts;
    for (int j = 0; j < face.N(); ++j) pts += (j ? " " : "") + std::to_string(face.GetPoint(j));
    EXPECT_EQ(pts, expected[f]) << f;
  }
  // Every face's vertex 0 has a copy of the first vector; the triangle's vertex 1 shares
  // the quad's last normal.
  FaceT quad(level, 0), tri(level, 1);
  EXPECT_EQ(level.Normal(quad.GetNormal(0)).X(), 1.0f);
  EXPECT_EQ(level.Normal(quad.GetNormal(3)).X(), 4.0f);
  EXPECT_EQ(tri.GetNormal(1), quad.GetNormal(3));
  EXPECT_EQ(level.Normal(tri.GetNormal(2)).X(), 5.0f);
  EXPECT_EQ(level.Normal(tri.GetNormal(0)).X(), 1.0f);
  EXPECT_NE(tri.GetNormal(0), quad.GetNormal(0));
  // Four normals for the quad, and two more for the triangle: its own copy of the first and the
  // fifth.
  EXPECT_EQ(level.NNormals(), 6);
  // The triangle's corners are corners 0, 3 and 4 of the pentagon, so it takes the first, fourth
  // and fifth U of the list.
  EXPECT_FLOAT_EQ(tri.GetU(0), 0.1f);
  EXPECT_FLOAT_EQ(tri.GetU(1), 0.4f);
  EXPECT_FLOAT_EQ(tri.GetU(2), 0.5f);
  EXPECT_FLOAT_EQ(tri.GetV(2), 1.0f);
}

TEST(ZqTXTReader, ChannelsIndexBaseObjectsAndReplacedLevels)
{
  LODObject model;
  // Index base 0 holds for faces, edges and selections alike. Each object counts its own points
  // from there, so index 0 in object "b" is point 3 of the level. The number right after uv picks
  // one of the channels that uvchannels declared.
  std::string text = ":header version 1.0 sharp edges index-base 0\n"
                     ":lod 2 :object \"a\" uvchannels 0 1 :points 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0\n"
                     ":face index 0 1 2 uv 1 0.5 0.5 0.5 0.5 0.5 0.5 :edges 0 2 :selection \"s\" 0 100\n"
                     ":object \"b\" :points 5.0 5.0 5.0 :selection \"s\" 0 1.0\n"
                     ":lod 2.0 :object :points 7.0 7.0 7.0 8.0 8.0 8.0 :end";
  ASSERT_EQ(Read(text, model).error, "");
  // The second ":lod 2.0" is a level of its own after the first.
  ASSERT_EQ(model.NLevels(), 2);
  EXPECT_EQ(model.Level(1)->NPoints(), 2);
  EXPECT_EQ(model.Level(1)->FindNamedSelection("a"), -1);

  LODObject first;
  // Cuts the second level off and puts back the :end that went with it; the first level must come
  // out the same whether or not another one of its resolution follows.
  text = text.substr(0, text.find(":lod 2.0")) + ":end";
  ASSERT_EQ(Read(text, first).error, "");
  EXPECT_EQ(ModelDump::Level(*model.Level(0)), ModelDump::Level(*first.Level(0)));
  ObjectData &l = *first.Level(0);
  // Three points of "a" and one of "b" share the level.
  ASSERT_EQ(l.NPoints(), 4);
  EXPECT_EQ(l.NSharpEdges(), 1);
  ASSERT_NE(l.GetUVSet(1), nullptr);
  EXPECT_EQ(l.GetUVSet(1)->Get(0, 0).u, 0.5f);
  const NamedSelection *a = l.GetNamedSelectionByName("a"), *b = l.GetNamedSelectionByName("b"),
                       *s = l.GetNamedSelectionByName("s");
  ASSERT_TRUE(a && b && s);
  // An object's name becomes a selection that holds that object's points and faces at full weight.
  EXPECT_EQ(a->PointWeight(2), 255);
  EXPECT_TRUE(a->FaceSelected(0));
  EXPECT_EQ(a->PointWeight(3), 0);
  EXPECT_EQ(b->PointWeight(3), 255);
  // The two objects' selections of the same name are joined.
  EXPECT_EQ(s->PointWeight(0), 255);
  EXPECT_EQ(s->PointWeight(3), 255);
}

// A level read over one of the same resolution takes its place in the same level object
// (what a script holds of it sees the new content); the other levels stay as they were.
TEST(ZqTXTReader, LevelReadOverAnExistingOneKeepsTheOthers)
{
  // The first level gets a selection, UVs and masses that the later text does not have, so
  // anything left over from it would show in the dump.
  const std::string two = Header + ":lod 1 :object \"a\" :points 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0\n"
                                   ":face index 1 2 3 uv 0.0 0.0 1.0 0.0 1.0 1.0 :mass 1.0 2.0 3.0\n"
                                   ":lod 2 :object :points 5.0 5.0 5.0 :selection \"s\" 1 100 :end";
  const std::string over = Header + ":lod 1 :object \"b\" uvchannels 0 3 :points 7.0 7.0 7.0 8.0 8.0 8.0 "
                                    "9.0 9.0 9.0 6.0 6.0 6.0\n:face index 4 3 2 1 uv 3 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 "
                                    "texture \"t.vta\" :end";
  // fresh reads only the second text and serves as the measure: a level read over an old one must
  // equal one read into a new model.
  LODObject model, fresh;
  ASSERT_EQ(Read(two, model).error, "");
  ASSERT_EQ(model.NLevels(), 2);
  ObjectData *first = model.Level(0);
  // Dumped before the second read, to compare the level that must not change.
  std::string second = ModelDump::Level(*model.Level(1));
  ASSERT_EQ(Read(over, model).error, "");
  ASSERT_EQ(Read(over, fresh).error, "");
  ASSERT_EQ(model.NLevels(), 2);
  // Compares addresses: the content was replaced inside the same object, so pointers to the level
  // stay valid.
  EXPECT_EQ(model.Level(0), first);
  EXPECT_EQ(ModelDump::Level(*model.Level(0)), ModelDump::Level(*fresh.Level(0)));
  EXPECT_EQ(ModelDump::Level(*model.Level(1)), second);
  EXPECT_EQ(first->NPoints(), 4);
  EXPECT_NE(first->GetNamedSelectionByName("b"), nullptr);
  EXPECT_EQ(first->GetNamedSelectionByName("a"), nullptr);
}

TEST(ZqTXTReader, SharpModes)
{
  // Two triangles sharing the edge 1-2.
  std::string body = ":lod 1 :object :points 0.0 0.0 0.0 1000.0 0.0 0.0 0.0 0.0 1000.0 1000.0 1000.0 1000.0\n"
                     ":face index 1 2 3 sg 1 :face index 3 2 4 sg 2 :end";
  LODObject sg;
  ASSERT_EQ(Read(":header version 1.0 sharp sg " + body, sg).error, "");
  // The masks 1 and 2 have no bit in common, so the edge between the two faces becomes sharp.
  EXPECT_EQ(sg.Level(0)->NSharpEdges(), 1);
  // In this mode sg serves only to find the sharp edges and does not stay in the face flags,
  // unlike the mode edges, where sg 7 is kept as flags 7.
  EXPECT_EQ(sg.Level(0)->Face(0).flags, 0u);
  LODObject same;
  std::string sameGroup = body;
  // With one group on both faces the same edge is smooth.
  sameGroup.replace(sameGroup.find("sg 2"), 4, "sg 1");
  ASSERT_EQ(Read(":header version 1.0 sharp sg " + sameGroup, same).error, "");
  EXPECT_EQ(same.Level(0)->NSharpEdges(), 0);
}

// Contents straight into the level take the sharp mode once, after the last: each
// content once took it again through the whole level, and in "sg" mode the masks of the
// contents before, cleared by then, made every edge between their faces sharp.
TEST(ZqTXTReader, TopLevelContentsTakeTheSharpModeOnce)
{
  std::string pair = ":points 0.0 0.0 0.0 1000.0 0.0 0.0 0.0 0.0 1000.0 1000.0 1000.0 1000.0\n";
  // Two triangles that share the edge between points first + 1 and first + 2. Without an object
  // the indices run through the whole level, so the second set of four points is reached with
  // first = 5.
  auto faces = [](int first, int sg) {
    std::string a = std::to_string(first), b = std::to_string(first + 1), c = std::to_string(first + 2),
                d = std::to_string(first + 3), m = std::to_string(sg);
    return ":face index " + a + " " + b + " " + c + " sg 1 :face index " + c + " " + b + " " + d + " sg " + m + "\n";
  };
  LODObject smooth;
  ASSERT_EQ(Read(":header version 1.0 sharp sg\n" + pair + faces(1, 1) + pair + faces(5, 1) + ":end", smooth).error, "");
  // Both contents went into the one level, two faces from each.
  EXPECT_EQ(smooth.Level(0)->NFaces(), 4);
  EXPECT_EQ(smooth.Level(0)->NSharpEdges(), 0);
  LODObject second;
  ASSERT_EQ(Read(":header version 1.0 sharp sg\n" + pair + faces(1, 1) + pair + faces(5, 2) + ":end", second).error, "");
  ASSERT_EQ(second.Level(0)->NSharpEdges(), 1);
  EXPECT_EQ(second.Level(0)->SharpEdges()[0].first, 5); // the edge of the second pair, points 6 and 7
  EXPECT_EQ(second.Level(0)->SharpEdges()[0].second, 6);
}

TEST(ZqTXTReader, FailedLevelIsDroppedEarlierLevelsStay)
{
  LODObject model;
  // Level 2 breaks off after one of the three coordinates of its point, when level 1 is already
  // complete.
  ReadResult r = Read(Header + ":lod 1 :object :points 1.0 1.0 1.0 :lod 2 :object :points 1.0 :end", model);
  EXPECT_TRUE(r.failed);
  EXPECT_GE(model.FindLevelExact(1), 0);
  EXPECT_EQ(model.FindLevelExact(2), -1);
  // The empty level 0 stays after a failure.
  EXPECT_GE(model.FindLevelExact(0), 0);
}

TEST(ZqTXTReader, TopLevelPointsGoIntoTheActiveLevel)
{
  LODObject model;
  ASSERT_EQ(Read(Header + ":points 1000.0 0.0 0.0 :selection \"s\" 1 1.0 :end", model).error, "");
  ASSERT_EQ(model.NLevels(), 1);
  EXPECT_EQ(model.Level(0)->NPoints(), 1);
  EXPECT_EQ(model.Level(0)->GetNamedSelectionByName("s")->PointWeight(0), 255);
}

TEST(ZqTXTReader, SelectionBeyondTheSlotsIsReadAndDropped)
{
  LODObject model;
  ObjectData &level = *model.Active();
  // One point is there before the read, so the file's own point becomes the second one of the
  // level.
  level.NewPoint();
  // Fills each slot, which leaves no room for the selection in the text.
  for (int i = 0; i < MaxNamedSelections; ++i) level.SaveNamedSelection(("n" + std::to_string(i)).c_str());
  // Index 2 is accepted though the text gives only one point, because indices at the top level
  // count the points already there. The mass comes after the selection and shows that reading went
  // on past it.
  ASSERT_EQ(Read(Header + ":points 1.0 1.0 1.0 :selection \"extra\" 1 1.0 2 50 :mass 5.0 :end", model).error, "");
  EXPECT_EQ(level.FindNamedSelection("extra"), -1);
  EXPECT_EQ(level.NPoints(), 2);
  // The mass list starts at the level's first point, the one that was there before the read.
  EXPECT_EQ(level.Mass().Get(0), 5.0f);
}

TEST(ZqTXTReader, LevelsBeyondTheLimitAreDropped)
{
  LODObject model;
  std::string text = Header;
  // One level more than a model can hold, with resolutions starting at 1 so that none takes the
  // place of the empty level 0.
  for (int i = 1; i <= MaxLevels + 1; ++i) text += ":lod " + std::to_string(i) + " :object :points\n";
  ASSERT_EQ(Read(text + ":end", model).error, "");
  // The new model's empty level 0 made room for the last level that fits.
  EXPECT_EQ(model.NLevels(), MaxLevels);
  EXPECT_EQ(model.Resolution(0), 1.0f);
  EXPECT_GE(model.FindLevelExact(float(MaxLevels)), 0);
  // The level that does not fit is left out without an error.
  EXPECT_EQ(model.FindLevelExact(float(MaxLevels + 1)), -1);
}

// A model of levels (resolution, point count), each level's points on a line.
struct LevelShape
{
  float resolution;
  // Tells levels of one resolution apart, so a change of their order shows.
  int points;
};
using ModelShape = std::vector<LevelShape>;

// The shape must hold at least one entry. A failed ASSERT in here leaves only this helper, not the
// test that called it, which is why a caller should check the result with ShapeOf when the layout
// matters.
void MakeModel(LODObject &model, const ModelShape &shape)
{
  model.ChangeResolution(0, shape[0].resolution);
  for (size_t i = 0; i < shape.size(); ++i)
  {
    ObjectData level;
    for (int p = 0; p < shape[i].points; ++p) level.NewPoint().x = float(p + i);
    // A new model already has one level, so the first content moves into it; adding it instead
    // would leave an extra empty level.
    if (i == 0)
      model.Level(0)->MoveFrom(level);
    else
      ASSERT_GE(model.AddLevel(level, shape[i].resolution), 0);
  }
}

ModelShape ShapeOf(const LODObject &model)
{
  ModelShape shape;
  for (int i = 0; i < model.NLevels(); ++i) shape.push_back({model.Resolution(i), model.Level(i)->NPoints()});
  return shape;
}

// Comparing two ModelShape vectors needs this for their elements.
bool operator==(const LevelShape &a, const LevelShape &b)
{
  return a.resolution == b.resolution && a.points == b.points;
}

// Found by the test library through the type's namespace, so a failed comparison prints
// resolutions and counts instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const LevelShape &l)
{
  return out << "(" << l.resolution << ", " << l.points << ")";
}

ModelShape Numbered(int count, float resolution, float step)
{
  ModelShape shape;
  // Point counts repeat as 0, 1, 2, so empty levels are among them: Numbered(4, 1, 1) gives (1,
  // 0), (2, 1), (3, 2), (4, 0). With a step of 0 the levels share one resolution.
  for (int i = 0; i < count; ++i) shape.push_back({resolution + step * float(i), i % 3});
  return shape;
}

// A model written in each mode and read into a new model comes back with every level, in
// its order, levels of one resolution included (the new model's empty level 0 takes the
// first level of resolution 0, or goes).
TEST(ZqTXTReader, EveryLevelComesBackFromTheWriter)
{
  const ModelShape shapes[] = {
    {{0, 3}, {0, 4}},                 // a new model and the level addLevel gives it
    {{0, 0}, {0, 3}},                 // an empty level 0 of the file's own stays
    {{0, 3}, {0, 0}},
    {{1, 1}, {1, 2}, {1, 3}, {2, 4}}, // three of one resolution among others
    {{-1, 2}, {0, 0}, {1e13f, 1}, {1e13f, 2}},
    {{3.4e38f, 1}, {3.4e38f, 2}},
    Numbered(MaxLevels, 1, 1),        // a full model
    Numbered(MaxLevels, 0, 0),        // a full model of one resolution
  };
  for (const ModelShape &shape : shapes)
    for (int mode : {CZqTXTExport::ModeNormals, CZqTXTExport::ModeSmoothGroups, CZqTXTExport::ModeEdges})
    {
      LODObject model, back;
      MakeModel(model, shape);
      // Makes sure that the model has the intended levels before it is written; otherwise a fault
      // in the setup would look like one in the round trip.
      ASSERT_EQ(ShapeOf(model), shape);
      std::string text;
      ASSERT_TRUE(CZqTXTExport().ExportText(mode, model, text));
      ASSERT_EQ(Read(text, back).error, "");
      EXPECT_EQ(ShapeOf(back), shape) << "mode " << mode << ", first resolution " << shape[0].resolution;
    }
}

// Levels read into a model take the places of the model's levels of their resolution
// that were there before, the first first, and each only once; the rest are added after
// them, in the file's order.
TEST(ZqTXTReader, LevelsOfOneResolutionFillTheModelsInOrder)
{
  LODObject model;
  MakeModel(model, {{1, 5}, {1, 6}, {2, 7}});
  ObjectData *first = model.Level(0), *second = model.Level(1);
  // The first two levels of resolution 1 replace the contents with 5 and 6 points, the third finds
  // no place left and is added after them, and 0.5 is new and goes in front.
  const std::string text = Header + ":lod 1.0 :object :points 1.0 0.0 0.0\n"
                                    ":lod 1.0 :object :points 2.0 0.0 0.0 3.0 0.0 0.0\n"
                                    ":lod 1.0 :object :points\n"
                                    ":lod 0.5 :object :points 4.0 0.0 0.0\n:end";
  ASSERT_EQ(Read(text, model).error, "");
  EXPECT_EQ(ShapeOf(model), (ModelShape{{0.5f, 1}, {1, 1}, {1, 2}, {1, 0}, {2, 7}}));
  // The old first level now has index 1, because 0.5 was put before it; the object itself is the
  // same.
  EXPECT_EQ(model.Level(1), first);
  EXPECT_EQ(model.Level(2), second);
  // Read again, the same file takes the same places.
  ASSERT_EQ(Read(text, model).error, "");
  // This time three levels of resolution 1 and one of 0.5 are there, so each level of the file
  // finds a place and none is added.
  EXPECT_EQ(ShapeOf(model), (ModelShape{{0.5f, 1}, {1, 1}, {1, 2}, {1, 0}, {2, 7}}));
  EXPECT_EQ(model.Level(1), first);
}

// The triangle (0,0,0) (1,0,0) (0,0,1) of a new model.
void Triangle(LODObject &model)
{
  ObjectData &level = *model.Active();
  // The points have to exist before the face refers to them by index.
  level.NewPoint();
  level.NewPoint().x = 1;
  level.NewPoint().z = 1;
  FaceT face;
  face.CreateNew(&level);
  face.SetN(3);
  for (int i = 0; i < 3; ++i) face.SetPoint(i, i);
}

TEST(ZqTXTWriter, ExactBytesAndRoundTrip)
{
  TempFolder folder;
  LODObject model;
  Triangle(model);
  CZqTXTExport writer;
  ASSERT_TRUE(writer.Export(CZqTXTExport::ModeEdges, folder.Path("t.txt").c_str(), model));
  // Each line ends in a space and CR LF, and nothing but a space follows :end. The point with z =
  // 1 is written as 0.0 1000.0 0.0, in millimetres and with the axes swapped. There is no uv line,
  // since no UV was set, but the edges section stands even when empty.
  const std::string expected = ":header \r\nversion 1.0 \r\nsharp edges \r\n\r\n:lod 0.0 \r\n:object \r\n:points \r\n"
                               "0.0 0.0 0.0 \r\n1000.0 0.0 0.0 \r\n0.0 1000.0 0.0 \r\n\r\n:face \r\nindex 1 2 3 \r\n"
                               ":edges \r\n\r\n\r\n\r\n:end ";
  EXPECT_EQ(folder.Read("t.txt"), expected);
  LODObject back;
  CZqTXTImportDefault reader;
  reader.Import(folder.Path("t.txt").c_str(), back);
  ASSERT_FALSE(reader.Failed());
  ASSERT_TRUE(writer.Export(CZqTXTExport::ModeEdges, folder.Path("u.txt").c_str(), back));
  // Reading and writing again must give the same bytes, so nothing is lost or added on the way.
  EXPECT_EQ(folder.Read("u.txt"), expected);
}

TEST(ZqTXTWriter, ModesSelectionsMassesAndUVs)
{
  LODObject model(1e13f);
  Triangle(model);
  ObjectData &level = *model.Active();
  // Becomes the third value of its line, 2000.0, through the swap of the axes.
  level.Point(1).y = 2;
  FaceT face(level, 0);
  // Setting one corner is enough to have all three written; the corners left at (0, 0) appear as
  // 0.0 1.0.
  face.SetUV(0, 0.3f, 0.75f);
  face.SetTexture("a.vta");
  level.GetSelection().SetPointWeightByte(0, 255);
  level.GetSelection().SetPointWeightByte(2, 128);
  // Saves the current selection under the name, so the weights have to be set before this.
  level.SaveNamedSelection("s1");
  // The mass array needs a place for each point before it is written by index.
  level.Mass().ResizeToOwner();
  level.Mass()[0] = 1;
  level.Mass()[1] = 2;
  level.Mass()[2] = 3;
  // Given as 2, 0 but written as "0 2": the smaller index comes first, and edges count from 0
  // while faces and selections count from 1.
  level.AddSharpEdge(2, 0);
  CZqTXTExport writer;
  std::string text;
  ASSERT_TRUE(writer.ExportText(CZqTXTExport::ModeEdges, model, text));
  // The weight 255 is written as 1.0 and 128 as 128 / 255 = 0.501961; point 1 is not selected and
  // has no line.
  EXPECT_EQ(text, ":header \r\nversion 1.0 \r\nsharp edges \r\n\r\n:lod 1e+013 \r\n:object \r\n:points \r\n"
                  "0.0 0.0 0.0 \r\n1000.0 0.0 2000.0 \r\n0.0 1000.0 0.0 \r\n\r\n"
                  ":face \r\nindex 1 2 3 \r\nuv 0.3 0.25 0.0 1.0 0.0 1.0 \r\ntexture \"a.vta\" \r\n"
                  ":edges \r\n0 2 \r\n\r\n:selection \"s1\" \r\n1 1.0 \r\n3 0.501961 \r\n\r\n"
                  ":mass \r\n1.0 2.0 3.0 \r\n:end ");
  ASSERT_TRUE(writer.ExportText(CZqTXTExport::ModeSmoothGroups, model, text));
  EXPECT_NE(text.find("sharp sg \r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nsg 1\r\ntexture"), std::string::npos);
  ASSERT_TRUE(writer.ExportText(CZqTXTExport::ModeNormals, model, text));
  EXPECT_NE(text.find("sharp normals \r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nnormal "), std::string::npos);

  // Each mode reads back to the same file.
  for (int mode = 1; mode <= 3; ++mode)
  {
    ASSERT_TRUE(writer.ExportText(mode, model, text));
    LODObject back;
    ASSERT_EQ(Read(text, back).error, "") << mode;
    std::string again;
    ASSERT_TRUE(writer.ExportText(mode, back, again));
    // Compares texts instead of models, so a value that comes back rounded still passes as long as
    // it prints the same.
    EXPECT_EQ(again, text) << mode;
  }
}

TEST(ZqTXTWriter, UnreadableContentFailsAndKeepsTheOldFile)
{
  TempFolder folder;
  // The old content shows whether a refused export touched the file.
  folder.Write("t.txt", "old");
  CZqTXTExport writer;
  {
    LODObject model;
    Triangle(model);
    // Strings stand between double quotes in the file, so a quote inside the name would end it too
    // early.
    FaceT(*model.Active(), 0).SetTexture("a\"b");
    EXPECT_FALSE(writer.Export(CZqTXTExport::ModeEdges, folder.Path("t.txt").c_str(), model));
  }
  {
    LODObject model;
    Triangle(model);
    // The reader takes no infinite coordinate, so the writer must not produce one.
    model.Active()->Point(1).y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(writer.Export(CZqTXTExport::ModeEdges, folder.Path("t.txt").c_str(), model));
  }
  {
    LODObject model;
    Triangle(model);
    model.Active()->SaveNamedSelection("q\"");
    EXPECT_FALSE(writer.Export(CZqTXTExport::ModeEdges, folder.Path("t.txt").c_str(), model));
  }
  EXPECT_EQ(folder.Read("t.txt"), "old");
  LODObject model;
  // The model is fine here; the export fails because the folder does not exist.
  EXPECT_FALSE(writer.Export(CZqTXTExport::ModeEdges, folder.Path("no\\such\\t.txt").c_str(), model));
}

// Each refusal names the value, its place and the reader's limit; one character less
// (or a finite number) is written.
TEST(ZqTXTWriter, RefusalsNameTheValueAndTheLimit)
{
  struct Case
  {
    const char *name;
    // A plain function pointer, which the lambdas below can become because they capture nothing.
    void (*spoil)(LODObject &model, int length);
    const char *why;
  };
  const Case cases[] = {
    {"texture", [](LODObject &m, int n) { FaceT(*m.Active(), 0).SetTexture(std::string(size_t(n), 't').c_str()); },
     "level 0 (resolution 0): the texture name of face 0 has 1024 characters, more than the 1023 the ZqTXT reader "
     "takes in a string"},
    {"material", [](LODObject &m, int n) { FaceT(*m.Active(), 0).SetMaterial(std::string(size_t(n), 'm').c_str()); },
     "level 0 (resolution 0): the material name of face 0 has 1024 characters, more than the 1023 the ZqTXT reader "
     "takes in a string"},
    {"selection", [](LODObject &m, int n) { m.Active()->SaveNamedSelection(std::string(size_t(n), 's').c_str()); },
     "level 0 (resolution 0): the name of named selection 0 has 1024 characters, more than the 1023 the ZqTXT "
     "reader takes in a string"},
    // 1e36 m is finite, but not in millimetres.
    {"coordinate", [](LODObject &m, int n) { m.Active()->Point(2).z = n > 1023 ? 1e36f : 1e35f; },
     "level 0 (resolution 0): a coordinate (in millimetres) of point 2 is 1.#INF; the ZqTXT reader takes finite "
     "numbers only"},
  };
  for (const Case &c : cases)
  {
    // 1023 is the longest string the reader takes, so the pair tests both sides of the limit. The
    // coordinate case uses the length only as a switch: 1e36 m is 1e39 mm and overflows a float,
    // while 1e35 m is 1e38 mm and still fits.
    for (int length : {1023, 1024})
    {
      LODObject model;
      Triangle(model);
      c.spoil(model, length);
      std::string text;
      RString why;
      bool written = CZqTXTExport().ExportText(CZqTXTExport::ModeSmoothGroups, model, text, &why);
      EXPECT_EQ(written, length == 1023) << c.name << " " << length;
      // A successful export must leave the reason empty.
      EXPECT_STREQ(why.Data(), length == 1023 ? "" : c.why) << c.name << " " << length;
    }
  }
}

} // namespace
