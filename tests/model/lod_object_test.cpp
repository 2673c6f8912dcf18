// The model's level list and the container files: load failures and what they leave,
// binarized placeholders, saving through a temporary file.

#include "ModelFileFixtures.hpp"
#include "support/files/Pathname.hpp"
#include "support/platform/Files.hpp"
#include "tests/common/TempFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace
{

using namespace ModelFileFixtures;
using namespace KorvaneLib;

std::vector<float> Resolutions(const LODObject &model)
{
  std::vector<float> r;
  for (int i = 0; i < model.NLevels(); ++i) r.push_back(model.Resolution(i));
  return r;
}

// A model with levels of the given resolutions, built by insertion.
void Fill(LODObject &model, std::initializer_list<float> resolutions)
{
  bool first = true;
  for (float r : resolutions)
  {
    if (first) model.ChangeResolution(0, r);
    else model.AddLevel(ObjectData(), r);
    first = false;
  }
}

TEST(LODObjectLevels, InsertionKeepsResolutionOrderAndTheActiveLevel)
{
  LODObject model(1);
  model.AddLevel(ObjectData(), 3);
  model.AddLevel(ObjectData(), 2);
  ObjectData *firstTwo = model.Level(1);
  EXPECT_EQ(model.AddLevel(ObjectData(), 2), 2); // after the first 2
  EXPECT_EQ(Resolutions(model), (std::vector<float>{1, 2, 2, 3}));
  EXPECT_EQ(model.Level(1), firstTwo);

  struct Case
  {
    float inserted;
    int activeAfter;
  };
  for (Case c : {Case{0.5f, 2}, Case{1.5f, 1}, Case{5, 1}})
  {
    LODObject m;
    Fill(m, {1, 2, 3});
    m.SetActiveLevel(1);
    m.AddLevel(ObjectData(), c.inserted);
    EXPECT_EQ(m.ActiveLevel(), c.activeAfter) << c.inserted;
  }

  LODObject full;
  for (int i = 1; i < MaxLevels; ++i) EXPECT_GE(full.AddLevel(ObjectData(), float(i)), 0);
  EXPECT_EQ(full.AddLevel(ObjectData(), 100), -1);
  EXPECT_EQ(full.NLevels(), MaxLevels);
}

TEST(LODObjectLevels, DeletionAndResolutionChanges)
{
  LODObject single;
  EXPECT_FALSE(single.DeleteLevel(0));

  struct Case
  {
    int active, deleted, activeAfter;
  };
  for (Case c : {Case{2, 0, 1}, Case{0, 0, 0}, Case{1, 2, 1}, Case{2, 2, 1}})
  {
    LODObject m;
    Fill(m, {1, 2, 3});
    m.SetActiveLevel(c.active);
    m.ClearDirty();
    EXPECT_TRUE(m.DeleteLevel(c.deleted));
    EXPECT_EQ(m.ActiveLevel(), c.activeAfter);
    EXPECT_TRUE(m.IsDirty());
  }

  LODObject m;
  Fill(m, {1, 2, 3});
  ObjectData *level = m.Level(0);
  m.ChangeResolution(0, 2.5f); // the active level moves and stays active
  EXPECT_EQ(Resolutions(m), (std::vector<float>{2, 2.5f, 3}));
  EXPECT_EQ(m.Level(m.ActiveLevel()), level);
}

// NaN and the infinities are no resolutions: no level is found by them nor put in order,
// so the level list takes none in, and the active index never leaves the levels.
TEST(LODObjectLevels, NoResolutionThatIsNoFiniteNumberEntersAndTheActiveIndexStaysOnALevel)
{
  for (float r : {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY})
  {
    LODObject m(1);
    m.AddLevel(ObjectData(), 2);
    ObjectData level;
    EXPECT_EQ(m.AddLevel(level, r), -1) << r;
    EXPECT_EQ(m.AddLevel(std::move(level), r), -1) << r;
    ObjectData *taken = new ObjectData;
    EXPECT_EQ(m.InsertLevel(taken, r), -1) << r;
    delete taken;
    EXPECT_FALSE(m.ChangeResolution(1, r)) << r;
    EXPECT_EQ(Resolutions(m), (std::vector<float>{1, 2})) << r;
  }
  LODObject m(1);
  EXPECT_FALSE(m.ChangeResolution(-1, 2));
  EXPECT_FALSE(m.ChangeResolution(1, 2));
  EXPECT_FALSE(m.SetActiveLevel(-1));
  EXPECT_FALSE(m.SetActiveLevel(1));
  EXPECT_EQ(m.ActiveLevel(), 0);
  EXPECT_EQ(m.AddLevel(ObjectData(), 3.4e38f), 1);
  EXPECT_TRUE(m.SetActiveLevel(1));
  EXPECT_EQ(m.ActiveLevel(), 1);
}

TEST(LODObjectLevels, FindingLevelsByResolution)
{
  LODObject m;
  Fill(m, {1, 2});
  EXPECT_EQ(m.FindLevel(1.5f), 0);
  EXPECT_EQ(m.FindLevel(100), 1);
  LODObject g;
  Fill(g, {1.000005e13f});
  EXPECT_EQ(g.FindLevelExact(1e13f), 0);
  g.ChangeResolution(0, 1.0002e13f);
  EXPECT_EQ(g.FindLevelExact(1e13f), -1);
  LODObject z;
  Fill(z, {0.000001f});
  EXPECT_EQ(z.FindLevelExact(0), -1);
  z.ChangeResolution(0, 0);
  EXPECT_EQ(z.FindLevelExact(0), 0);
}

TEST(LODObjectLevels, CenterAllMovesPointsAndPhases)
{
  LODObject m;
  ObjectData &level = *m.Level(0);
  level.ReservePoints(2);
  level.Point(0).SetPosition(Vector3P(2, 0, 0));
  level.Point(1).SetPosition(Vector3P(4, 2, -2));
  AnimationPhase phase(&level);
  phase.TakePositions(level);
  level.AddAnimation(phase);
  Vector3P c = m.CenterAll();
  EXPECT_EQ(ModelDump::Vec(c), "3 1 -1");
  EXPECT_EQ(ModelDump::Vec(level.Point(0).Position()), "-1 -1 1");
  EXPECT_EQ(ModelDump::Vec((*level.GetAnimation(0))[1]), "1 1 -1");
}

// What a read that fails leaves behind: never a model without levels with a success.
TEST(LODObjectFile, FailedReadsAndWhatTheyLeave)
{
  Bytes damagedFirst = Q3MMHeader(1, 0, 0).Add(Point(0, 0, 0)).Raw("TAGG").Add(Tag("#Mass#", -1, Bytes()));
  struct Case
  {
    const char *what;
    std::string bytes;
    int levelsAfter;
  };
  const Case cases[] = {
    {"empty file", "", 0},
    {"short magic", "ML", 0},
    {"unknown magic", "MLOX" + Bytes().I32(257).I32(1).b + EmptyBlock().b, 0},
    {"no level", Container("MLOD", 257, {}).b, 0},
    {"negative level count", Bytes().Raw("MLOD").I32(257).I32(-1).b, 0},
    {"no level after NLOD", Container("NLOD", 0, {}).b, 0},
    {"binarized without resolutions", Bytes().Raw("ODOL").I32(7).I32(0).Field("", 149).b, 0},
    {"binarized with a huge resolution count", Bytes().Raw("ODOL").I32(7).I32(0x7fffffff).F32(1).b, 0},
    {"binarized header cut short", Bytes().Raw("ODOL").I32(7).I32(1).F32(1).Field("", 148).b, 0},
    {"binarized with a NaN resolution", Bytes().Raw("ODOL").I32(7).I32(2).F32(1).F32(std::nanf("")).Field("", 149).b, 0},
    {"binarized with an infinite resolution", Bytes().Raw("ODOL").I32(7).I32(1).F32(-INFINITY).Field("", 149).b, 0},
    {"a level of NaN resolution", Container("MLOD", 257, {{EmptyBlock(), std::nanf("")}}).b, 1},
    {"a later level of infinite resolution", Container("MLOD", 257, {{EmptyBlock(), 1}, {EmptyBlock(), INFINITY}}).b, 1},
    {"an old file's level of NaN resolution", Container("NLOD", 0, {{EmptyBlock(), 1}, {EmptyBlock(), -std::nanf("")}}).b, 1},
    {"first level damaged", OneLevel(damagedFirst), 1},
    {"count beyond the levels, first cut", Container("MLOD", 257, {{EmptyBlock(), 1}}).b.substr(0, 30), 1},
  };
  for (const Case &c : cases)
  {
    LODObject model;
    EXPECT_EQ(LoadBytes(model, c.bytes), -1) << c.what;
    EXPECT_EQ(model.NLevels(), c.levelsAfter) << c.what;
    if (c.levelsAfter == 1)
    {
      EXPECT_EQ(model.Resolution(0), 0) << c.what;
      EXPECT_EQ(model.Level(0)->NPoints(), 0) << c.what;
    }
  }
}

TEST(LODObjectFile, FileCutInsideALaterBlockFailsAndSaysWhere)
{
  // A model that lost its later levels is not the model of the file: the read fails as
  // for a damaged first level, and says which level is damaged and where it begins.
  Bytes file = ThreeLevels();
  const size_t secondBlock = 12 + RichBlock(false).Size() + 4;
  const size_t thirdBlock = secondBlock + EmptyBlock().Size() + 4;
  const struct
  {
    size_t cut;
    std::string why;
  } cases[] = {
    {secondBlock + 1, "level 2 of 3, from byte " + std::to_string(secondBlock) + ", is damaged"},
    {secondBlock + 10, "level 2 of 3, from byte " + std::to_string(secondBlock) + ", is damaged"},
    {secondBlock + EmptyBlock().Size() - 1, "level 2 of 3, from byte " + std::to_string(secondBlock) + ", is damaged"},
    {thirdBlock + 10, "level 3 of 3, from byte " + std::to_string(thirdBlock) + ", is damaged"},
  };
  for (const auto &c : cases)
  {
    LODObject model;
    std::istringstream in(file.b.substr(0, c.cut), std::ios::binary);
    RString why;
    ASSERT_EQ(LoadLodFile(in, model, &why), -1) << c.cut;
    EXPECT_STREQ(why, c.why.c_str());
    EXPECT_EQ(model.NLevels(), 1);
    EXPECT_EQ(model.Resolution(0), 0);
    EXPECT_EQ(model.Level(0)->NPoints(), 0);
  }
  // A level whose resolution is no finite number is damaged as much.
  {
    Bytes nan = Container("MLOD", 257, {{EmptyBlock(), 1}, {EmptyBlock(), std::nanf("")}});
    LODObject model;
    std::istringstream in(nan.b, std::ios::binary);
    RString why;
    ASSERT_EQ(LoadLodFile(in, model, &why), -1);
    const size_t second = 12 + EmptyBlock().Size() + 4;
    EXPECT_STREQ(why, ("level 2 of 2, from byte " + std::to_string(second) + ", is damaged").c_str());
  }
  // The same with a count that promises more levels than the file holds.
  Bytes two = Container("MLOD", 257, {{EmptyBlock(), 1}, {EmptyBlock(), 2}});
  two.b[8] = 9;
  LODObject model;
  EXPECT_EQ(LoadBytes(model, two.b), 0);
  EXPECT_EQ(model.NLevels(), 2);
}

// A level read from a file has its current, hidden and locked selections at its counts,
// as a level built in memory, also where the file holds no tag of theirs.
TEST(LODObjectFile, ALevelReadHasItsSelectionsAtItsCounts)
{
  Bytes block = Q3MMHeader(2, 0, 0).Add(Point(0, 0, 0)).Add(Point(0, 0, 1)).Raw("TAGG").Add(EndTag());
  LODObject model;
  ASSERT_EQ(LoadBytes(model, Container("MLOD", 257, {{block, 1}}).b), 0);
  const ObjectData &level = *model.Level(0);
  for (const Selection *sel : {&level.GetSelection(), &level.GetHidden(), &level.GetLocked()})
  {
    EXPECT_EQ(sel->Weights().Size(), 2);
    EXPECT_EQ(sel->FaceFlagArray().Size(), 0);
  }
}

TEST(LODObjectFile, VersionsAndTheMassesOfOldFiles)
{
  // Version 0 moves the masses of the first level to the geometry level: onto a point
  // at the same place, or spread by inverse squared distance.
  Bytes first = Q3MMHeader(2, 0, 0).Add(Point(0, 0, 0)).Add(Point(0, 0, 1)).Raw("TAGG");
  first.Add(Tag("#Mass#", Bytes().F32(6).F32(3))).Add(EndTag());
  Bytes geometry = Q3MMHeader(2, 0, 0).Add(Point(0, 0, 0.01f)).Add(Point(0, 0, 3)).Raw("TAGG").Add(EndTag());
  LODObject model;
  ASSERT_EQ(LoadBytes(model, Container("NLOD", 0, {{first, 1}, {geometry, 1e13f}}).b), 0);
  EXPECT_EQ(model.Level(0)->Mass().Get(0), 0);
  EXPECT_EQ(model.Level(0)->Mass().Get(1), 0);
  // Point (0,0,1) lies at squared distances 0.9801 and 4: shares 4/4.9801 and 0.9801/4.9801.
  EXPECT_NEAR(model.Level(1)->Mass().Get(0), 6 + 3 * 4 / 4.9801, 1e-4);
  EXPECT_NEAR(model.Level(1)->Mass().Get(1), 3 * 0.9801 / 4.9801, 1e-4);

  // Version 9999 reads as 1: no transfer.
  LODObject newer;
  ASSERT_EQ(LoadBytes(newer, Container("MLOD", 9999, {{first, 1}, {geometry, 1e13f}}).b), 0);
  EXPECT_EQ(newer.Level(0)->Mass().Get(0), 6);
  EXPECT_EQ(newer.Level(1)->Mass().Size(), 0);
}

// Many masses over many points go through an octree instead of point by point (35,000
// over 35,000 points once took seconds): the masses agree with the plain sums within
// 1e-3 and none is lost.
TEST(LODObjectFile, MassesOfLargeOldFilesSpreadByTheOctree)
{
  const int spread = 1900, points = 9000; // past the work done point by point
  uint32_t seed = 7;
  auto random = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24);
  };
  std::vector<Vector3P> at, on;
  std::vector<float> masses;
  Bytes first = Q3MMHeader(spread + 1, 0, 0), geometry = Q3MMHeader(points, 0, 0);
  for (int p = 0; p < spread; ++p)
  {
    at.push_back(Vector3P(10 * random(), 10 * random(), 10 * random() + 0.5f));
    masses.push_back(1 + random());
    first.Add(Point(at.back().X(), at.back().Y(), at.back().Z()));
  }
  first.Add(Point(3, 3, 3)); // lands on a point of the geometry level
  for (int q = 0; q < points; ++q)
  {
    on.push_back(q == 0 ? Vector3P(3, 3, 3.01f) : Vector3P(10 * random(), 10 * random(), 10 * random()));
    geometry.Add(Point(on.back().X(), on.back().Y(), on.back().Z()));
  }
  Bytes massTag;
  for (float m : masses) massTag.F32(m);
  massTag.F32(5);
  first.Raw("TAGG").Add(Tag("#Mass#", massTag)).Add(EndTag());
  geometry.Raw("TAGG").Add(EndTag());
  LODObject model;
  ASSERT_EQ(LoadBytes(model, Container("NLOD", 0, {{first, 1}, {geometry, 1e13f}}).b), 0);

  std::vector<double> expected(points, 0.0);
  expected[0] = 5;
  double total = 5;
  for (int p = 0; p < spread; ++p)
  {
    total += masses[p];
    int near = -1; // a mass that lies on a point goes there whole
    for (int q = 0; q < points && near < 0; ++q)
      if ((at[p] - on[q]).SquareSize() < 0.001f) near = q;
    if (near >= 0)
    {
      expected[near] += masses[p];
      continue;
    }
    double sum = 0;
    for (const Vector3P &q : on) sum += 1 / double((at[p] - q).SquareSize());
    for (int q = 0; q < points; ++q) expected[q] += masses[p] / (double((at[p] - on[q]).SquareSize()) * sum);
  }
  const PointAttrib<float> &mass = model.Level(1)->Mass();
  double got = 0, worst = 0;
  for (int q = 0; q < points; ++q)
  {
    got += mass.Get(q);
    worst = std::max(worst, std::fabs(mass.Get(q) - expected[q]) / expected[q]);
  }
  EXPECT_LT(worst, 1e-3);
  EXPECT_NEAR(got, total, total * 1e-4);
  EXPECT_EQ(model.Level(0)->Mass().Get(0), 0);
}

TEST(LODObjectFile, BinarizedFileLoadsAsPlaceholderBoxes)
{
  ASSERT_EQ(BinarizedFile().Size(), 4 + 8 + 8 + 149 + 20u);
  LODObject model;
  ASSERT_EQ(LoadBytes(model, BinarizedFile().b), 0);
  ASSERT_EQ(Resolutions(model), (std::vector<float>{1, 1e13f}));
  EXPECT_TRUE(model.IsDirty());
  for (int i = 0; i < 2; ++i)
  {
    const ObjectData &level = *model.Level(i);
    EXPECT_EQ(level.NPoints(), 8);
    EXPECT_EQ(level.NFaces(), 6);
    EXPECT_EQ(ModelDump::Vec(level.Point(0).Position()), "-0.5 -2 -3");
    EXPECT_EQ(ModelDump::Vec(level.Point(7).Position()), "1.5 2 3");
    EXPECT_STREQ(level.NamedSelectionName(0), "Binarized model, cannot import - loaded fake for some calculations");
    EXPECT_EQ(level.GetNamedSelection(0)->NPoints(), 8);
    EXPECT_EQ(level.GetNamedSelection(0)->NFaces(), 6);
    std::string properties;
    for (int slot = 0; slot < MaxNamedProperties && level.GetNamedPropertyName(slot); ++slot)
      properties += std::string(level.GetNamedPropertyName(slot)) + "=" + level.GetNamedPropertyValue(slot) + ";";
    EXPECT_EQ(properties, "autocenter=1;-lockAutoCenter=0;-canOcclude=1;-canBeOccluded=0;-allowAnimation=1;"
                          "-spehere=2.5;-viewDensity=-100;-binarized=1;");
    EXPECT_GT(level.NNormals(), 0);
  }

  // Saving it is refused and writes nothing.
  TempFolder folder;
  Pathname path;
  path.SetPathName(folder.Path("box.q3m").c_str());
  EXPECT_EQ(model.Save(path), -1);
  EXPECT_FALSE(std::filesystem::exists(folder.SlashPath("box.q3m")));
  folder.Write("box.q3m", "old content");
  EXPECT_EQ(model.Save(path), -1);
  EXPECT_EQ(folder.Read("box.q3m"), "old content");
}

TEST(LODObjectFile, SaveAndLoadThroughFiles)
{
  TempFolder folder;
  folder.Write("in.q3m", ThreeLevels().b);
  LODObject model;
  Pathname in, out;
  in.SetPathName(folder.Path("in.q3m").c_str());
  out.SetPathName(folder.Path("out.q3m").c_str());
  ASSERT_EQ(model.Load(in), 0);
  ASSERT_EQ(model.Save(out), 0);
  EXPECT_EQ(folder.Read("out.q3m"), ThreeLevels().b);

  // A missing file or an empty path leaves the model as it was.
  Pathname missing, empty;
  missing.SetPathName(folder.Path("missing.q3m").c_str());
  empty.SetPathName("");
  EXPECT_EQ(model.Load(missing), -1);
  EXPECT_EQ(model.Load(empty), -1);
  EXPECT_EQ(model.NLevels(), 3);

  // A save that cannot replace the file leaves it whole and no temporary behind.
  folder.Write("locked.q3m", "old content");
  ASSERT_TRUE(Platform::SetFileReadOnly(folder.Path("locked.q3m").c_str(), true));
  Pathname locked;
  locked.SetPathName(folder.Path("locked.q3m").c_str());
  EXPECT_EQ(model.Save(locked), -1);
  EXPECT_EQ(folder.Read("locked.q3m"), "old content");
  int files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder.SlashPath("")))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 3);

  // A model without levels is not saved.
  LODObject none;
  LoadBytes(none, "XXXX");
  EXPECT_EQ(none.Save(out), -1);
  EXPECT_EQ(folder.Read("out.q3m"), ThreeLevels().b);
}

#if !defined(_WIN32)
// A write past the file-size limit once ended the program with SIGXFSZ and left the
// temporary file beside the target; now the write fails, the save says so, and the
// target keeps its old content with nothing beside it. In a child: the limit holds for
// the whole process.
// Saves a model of about 320 KB under a 64 KB file-size limit; exits 0 when the save
// failed and left the old file alone, with nothing beside it.
void SaveUnderTheSizeLimit(TempFolder &folder)
{
  LODObject model;
  model.Level(0)->ReservePoints(20000);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &limit);
  Pathname path;
  path.SetPathName(folder.Path("big.q3m").c_str());
  int saved = model.Save(path);
  int files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder.SlashPath("")))
    files += entry.is_regular_file() ? 1 : 0;
  std::exit(saved == -1 && files == 1 && folder.Read("big.q3m") == "old content" ? 0 : 1);
}

TEST(LODObjectFileDeathTest, SaveCutByTheFileSizeLimitLeavesNoTemporary)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  folder.Write("big.q3m", "old content");
  EXPECT_EXIT(SaveUnderTheSizeLimit(folder), testing::ExitedWithCode(0), "");
}
#endif

} // namespace
