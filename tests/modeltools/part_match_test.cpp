/*
 * Checks when two parts count as the same, so that one can take over the other's model. The
 * helpers build instance records and parts whose pieces name an instance by index and a selection.
 * PartsEqual is tried on these, then TransformsEqual and TextureSetsEqual are tested alone.
 */
#include "InstanceFixtures.hpp"
#include "modeltools/BreakableHouse.hpp"
#include "modeltools/ModelToolsLimits.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace InstanceFixtures;

namespace
{

Matrix4P Placed(Vector3P position, bool turned = false)
{
  Matrix4P m = MIdentity;
  if (turned) m.SetRotationY(1.5707964f);
  // Set after the turn, so the position stands as given whatever the rotation writes.
  m.SetPosition(position);
  return m;
}

// The default argument is evaluated at each call, so every record gets a texture set of its own,
// and matching records hold different but equal objects.
XRefInstanceRecord Record(const char *name, const char *model, const Matrix4P &transform,
                          Ref<TextureSetLoadable> textures = new TextureSetLoadable)
{
  XRefInstanceRecord r;
  r.name = name;
  r.model = model;
  r.transform = transform;
  r.textures = textures;
  return r;
}

PartRecord Part(std::initializer_list<PartPiece> pieces, const char *model = "")
{
  PartRecord p;
  for (const PartPiece &piece : pieces) p.pieces.Add(piece);
  p.model = model;
  return p;
}

TEST(PartMatchTest, PiecesInAnotherOrderShareThePartAndItsMaster)
{
  AutoArray<XRefInstanceRecord> instances;
  // Inst0 to Inst1 and Inst2 to Inst3 are both a step of 1 in x, so parts made of them match
  // although they stand 10 apart: only relative placement counts.
  instances.Add(Record("Inst0", "m.q3m", Placed(Vector3P(0, 0, 0))));
  instances.Add(Record("Inst1", "m.q3m", Placed(Vector3P(1, 0, 0))));
  instances.Add(Record("Inst2", "m.q3m", Placed(Vector3P(10, 0, 0))));
  instances.Add(Record("Inst3", "m.q3m", Placed(Vector3P(11, 0, 0))));
  instances.Add(Record("Inst4", "m.q3m", Placed(Vector3P(11, 0, 0), true)));
  instances.Add(Record("Inst5", "n.q3m", Placed(Vector3P(11, 0, 0))));
  PartRecord first = Part({{0, "s1"}, {1, "s2"}}, "part1.q3m");
  first.offset = Vector3P(1, 2, 3);

  struct Case
  {
    const char *what;
    PartRecord part;
    bool equal;
    // Index of the part's piece that corresponds to the first piece of first. With the pieces
    // listed as s2, s1, the partner of s1 is at 1.
    int master;
  };
  const Case cases[] = {
    {"same order", Part({{2, "s1"}, {3, "s2"}}), true, 0},
    {"other order", Part({{3, "s2"}, {2, "s1"}}), true, 1},
    {"one piece turned", Part({{4, "s2"}, {2, "s1"}}), false, 0},
    {"other model", Part({{5, "s2"}, {2, "s1"}}), false, 0},
    {"other selection", Part({{3, "s3"}, {2, "s1"}}), false, 0},
    {"fewer pieces", Part({{2, "s1"}}), false, 0},
  };
  for (const Case &c : cases)
  {
    // PartsEqual writes the master, model and offset into its first argument on a match, so it
    // needs a copy of the const case.
    PartRecord part = c.part;
    EXPECT_EQ(PartsEqual(part, first, instances), c.equal) << c.what;
    EXPECT_EQ(part.master, c.master) << c.what;
    EXPECT_STREQ(part.model.Data(), c.equal ? "part1.q3m" : "") << c.what;
    if (c.equal)
    {
      EXPECT_EQ(part.offset.Z(), 3.0f) << c.what;
    }
  }
}

TEST(PartMatchTest, OnePiecePartsCompareNoPlacement)
{
  AutoArray<XRefInstanceRecord> instances;
  instances.Add(Record("Inst0", "m.q3m", Placed(Vector3P(0, 0, 0))));
  // Moved and turned against Inst0, yet equal: a single piece has no other piece to be placed
  // against.
  instances.Add(Record("Inst1", "m.q3m", Placed(Vector3P(5, 0, 0), true)));
  PartRecord first = Part({{0, "s"}}, "part1.q3m");
  PartRecord second = Part({{1, "s"}});
  EXPECT_TRUE(PartsEqual(second, first, instances));
  EXPECT_STREQ(second.model.Data(), "part1.q3m");
}

TEST(PartMatchTest, PartsPastTheSearchDepthAreDistinct)
{
  AutoArray<XRefInstanceRecord> instances;
  instances.Add(Record("Inst0", "m.q3m", Placed(Vector3P(0, 0, 0))));
  instances.Add(Record("Inst1", "m.q3m", Placed(Vector3P(5, 0, 0))));
  // All pieces of a part are alike, so the count alone decides: equal at the limit, distinct one
  // piece above it.
  for (int count : {PartMatchMaxPieces, PartMatchMaxPieces + 1})
  {
    PartRecord first, second;
    for (int k = 0; k < count; ++k)
    {
      first.pieces.Add(PartPiece{0, "s"});
      second.pieces.Add(PartPiece{1, "s"});
    }
    EXPECT_EQ(PartsEqual(second, first, instances), count <= PartMatchMaxPieces) << count;
  }
}

TEST(PartMatchTest, TransformsEqualWithinTheTolerance)
{
  const Matrix4P r = Placed(Vector3P(1, 2, 3), true);
  EXPECT_TRUE(TransformsEqual(r, r));
  // An offset of 0.005 passes and one of 0.02 does not, so the position tolerance lies between
  // them.
  EXPECT_TRUE(TransformsEqual(r, Placed(Vector3P(1.005f, 2, 3), true)));
  EXPECT_FALSE(TransformsEqual(r, Placed(Vector3P(1.02f, 2, 3), true)));
  EXPECT_FALSE(TransformsEqual(r, Placed(Vector3P(1, 2, 3))));
}

TEST(PartMatchTest, TextureSetsEqualAsRenameLists)
{
  auto set = [](std::initializer_list<std::array<const char *, 4>> renames) {
    Ref<TextureSetLoadable> s = new TextureSetLoadable;
    for (const auto &r : renames)
    {
      s->from.Add(TextureMaterialPair{r[0], r[1]});
      s->to.Add(TextureMaterialPair{r[2], r[3]});
    }
    return s;
  };
  const auto ab = set({{"a", "1", "b", "2"}, {"c", "3", "d", "4"}});
  struct Case
  {
    const char *what;
    Ref<TextureSetLoadable> other;
    bool equal;
  };
  const Case cases[] = {
    {"same", set({{"a", "1", "b", "2"}, {"c", "3", "d", "4"}}), true},
    {"other order", set({{"c", "3", "d", "4"}, {"a", "1", "b", "2"}}), true},
    {"other target", set({{"a", "1", "b", "2"}, {"c", "3", "d", "5"}}), false},
    {"other case", set({{"A", "1", "b", "2"}, {"c", "3", "d", "4"}}), false},
    {"fewer", set({{"a", "1", "b", "2"}}), false},
  };
  for (const Case &c : cases)
  {
    // Compared both ways, since a test of mere containment would accept the shorter list of
    // "fewer" from one side.
    EXPECT_EQ(TextureSetsEqual(ab.GetRef(), c.other.GetRef()), c.equal) << c.what;
    EXPECT_EQ(TextureSetsEqual(c.other.GetRef(), ab.GetRef()), c.equal) << c.what;
  }
  EXPECT_TRUE(TextureSetsEqual(nullptr, set({}).GetRef()));
  EXPECT_FALSE(TextureSetsEqual(nullptr, ab.GetRef()));
}

} // namespace
