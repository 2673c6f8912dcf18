// Damaged model files: each kind of damage is refused with -1, and sweeps that cut
// small files at every byte and flip every byte run clean (under the sanitizers).

#include "ModelFileFixtures.hpp"
#include "tests/fuzz/ModelReaderCheck.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace ModelFileFixtures;
using namespace KorvaneLib;

// The smallest point table that a header with the counts 2, 0, 0 describes in full. Index cases
// build on its size: 0 and 1 are valid, 2 and -1 are the nearest values outside.
Bytes TwoPoints()
{
  return Bytes().Add(Point(0, 0, 0)).Add(Point(1, 0, 0));
}

// Puts the given tag bytes behind a good header and good points, with no faces, so that a refusal
// can only come from the tags. No end tag is added here: each caller appends its own, which lets a
// case leave it out.
Bytes Tagged(const Bytes &tags)
{
  return Q3MMHeader(2, 0, 0).Add(TwoPoints()).Raw("TAGG").Add(tags);
}

TEST(ModelReaderDamage, EveryDamageFailsTheLoad)
{
  // A good face whose two indices both lie inside TwoPoints(), for the cases whose damage sits in
  // the header or in a tag.
  const Bytes face = QFace(2, {{0}, {1}}, 0, "", "");
  struct Case
  {
    const char *what;
    Bytes block;
    // Bytes that follow the block could supply the zero that an unterminated name lacks, so those
    // cases must stop right at the damage.
    bool endsTheFile = false; // no resolution after the block
  };
  // Each block has one kind of damage, mostly at the nearest wrong value: index 2 with two points,
  // or size 27 where other headers give 28. The counts that overflow together are chosen for their
  // products: 0x10000000 items of 16 bytes make exactly 2^32 bytes, and 0x15555556 items of 12
  // bytes make 2^32 + 8, so a size held in 32 bits would wrap to 0 or 8 and seem to fit the file.
  const Case cases[] = {
    {"negative point count", Q3MMHeader(-1, 0, 0).Add(TwoPoints())},
    {"negative normal count", Q3MMHeader(2, -5, 0).Add(TwoPoints())},
    {"negative face count", Q3MMHeader(2, 0, -1).Add(TwoPoints())},
    {"huge point count", Q3MMHeader(0x7fffffff, 0, 0).Add(TwoPoints())},
    {"huge face count", Q3MMHeader(2, 0, 0x10000000).Add(TwoPoints()).Add(face)},
    {"huge counts that overflow 32 bits together", Q3MMHeader(0x10000000, 0x15555556, 0x2000000)},
    {"header size 27", Q3MMHeader(0, 0, 0, 27).Raw("TAGG").Add(EndTag())},
    {"header size 0", Q3MMHeader(0, 0, 0, 0).Raw("TAGG").Add(EndTag())},
    {"header size negative", Q3MMHeader(0, 0, 0, -100).Raw("TAGG").Add(EndTag())},
    {"header size beyond the file", Q3MMHeader(0, 0, 0, 0x7fffffff).Raw("TAGG").Add(EndTag())},
    {"vertex count 5", Q3MMHeader(2, 0, 1).Add(TwoPoints()).Add(QFace(5, {{0}, {1}}, 0, "", "")).Raw("TAGG").Add(EndTag())},
    {"vertex count -1", Q3MMHeader(2, 0, 1).Add(TwoPoints()).Add(QFace(-1, {}, 0, "", "")).Raw("TAGG").Add(EndTag())},
    {"old face vertex count 9", SQ3MHeader(2, 0, 1).Add(OldPoint(0, 0, 0)).Add(OldPoint(0, 0, 0)).Add(OldFace(9, {}))},
    {"fixed face vertex count 7", Q3MMHeader(2, 0, 1, 28, "XXXX").Add(TwoPoints()).Add(FixedFace(7, {}, 0, "t"))},
    {"point index = point count", Q3MMHeader(2, 0, 1).Add(TwoPoints()).Add(QFace(2, {{0}, {2}}, 0, "", "")).Raw("TAGG").Add(EndTag())},
    {"negative point index", Q3MMHeader(2, 0, 1).Add(TwoPoints()).Add(QFace(2, {{-1}, {0}}, 0, "", "")).Raw("TAGG").Add(EndTag())},
    {"old face point index", SQ3MHeader(2, 0, 1).Add(OldPoint(0, 0, 0)).Add(OldPoint(0, 0, 0)).Add(OldFace(1, {{7}}))},
    {"fixed face point index", Q3MMHeader(2, 0, 1, 28, "XXXX").Add(TwoPoints()).Add(FixedFace(1, {{2}}, 0, "t"))},
    {"fixed face name without terminator", Q3MMHeader(2, 0, 1, 28, "XXXX").Add(TwoPoints()).Add(FixedFace(1, {{0}}, 0, std::string(32, 'x')))},
    {"texture name without terminator", Q3MMHeader(2, 0, 1).Add(TwoPoints()).Add(Bytes().Raw(QFace(2, {{0}, {1}}, 0, "", "").b.substr(0, 72)).Raw("endless")), true},
    {"texture name too long", Q3MMHeader(2, 0, 1).Add(TwoPoints()).Add(QFace(2, {{0}, {1}}, 0, std::string(9000, 'a'), "")).Raw("TAGG").Add(EndTag())},
    {"negative tag length", Tagged(Tag("#Future#", -1, Bytes()).Add(EndTag()))},
    {"negative end tag length", Tagged(Tag("#EndOfFile#", -4, Bytes()))},
    {"huge tag length", Tagged(Tag("#Future#", 0x7ffffff0, Bytes()).Add(EndTag()))},
    {"huge length of a passed-over selection", Tagged(Tag("#NamedSelection#", 0x7ffffff0, Bytes().Z("#x")).Add(EndTag()))},
    {"huge sharp-edge count", Tagged(Tag("#SharpEdges#", 0x7ffffff8, Bytes().I32(0).I32(1)).Add(EndTag()))},
    {"tag name without terminator", Tagged(Bytes().Byte(1).Raw("#Selec")), true},
    {"old tag name cut short", Tagged(Bytes().Raw("#Selected#"))},
    {"selection cut short", Tagged(Tag("#Selected#", 2, Bytes().Byte(1)))},
    {"mass cut short", Tagged(Tag("#Mass#", Bytes().F32(1)))},
    {"phase cut short", Tagged(Tag("#Animation#", Bytes().F32(0).F32(1)))},
    {"UV set cut short", Q3MMHeader(2, 0, 1).Add(TwoPoints()).Add(face).Raw("TAGG").Add(Tag("#UVSet#", Bytes().I32(0).F32(1)))},
    {"no end tag", Tagged(Tag("#Selected#", SelectionBody({1, 1}, {})))},
    {"neither TAGG nor SS3D", Q3MMHeader(2, 0, 0).Add(TwoPoints()).Raw("JUNKJUNKJUNKJUNKJUNKJUNK")},
    {"SS3D negative counts", Q3MMHeader(2, 0, 0).Add(TwoPoints()).Raw("SS3D").I32(-2).I32(0).I32(0).I32(0)},
    {"SS3D huge sharp-edge bytes", Q3MMHeader(2, 0, 0).Add(TwoPoints()).Raw("SS3D").I32(2).I32(0).I32(0).I32(0x7ffffff8)},
  };
  for (const Case &c : cases)
  {
    LODObject model;
    // The container is written by hand for the cases that end the file, because OneLevel adds a
    // resolution after the block.
    std::string file = c.endsTheFile ? Bytes().Raw("MLOD").I32(257).I32(1).Add(c.block).b : OneLevel(c.block);
    EXPECT_EQ(LoadBytes(model, file), -1) << c.what;
    // Many blocks hold two good points ahead of the damage, so a load that stopped halfway could
    // leave them behind. A refused file must leave one level with no points.
    EXPECT_EQ(model.NLevels(), 1) << c.what;
    EXPECT_EQ(model.Level(0)->NPoints(), 0) << c.what;
  }
}

// Every prefix and every byte flipped of the fixtures: no crash, no read outside the
// data, and whatever loads saves and loads again.
TEST(ModelReaderDamage, TruncatedAndFlippedFilesRunClean)
{
  // The fixtures differ in signature and block layout, so the sweeps reach different branches of
  // the reader. They stay small because a file of n bytes costs 2n + 1 runs: n + 1 prefixes and n
  // flips.
  const std::string fixtures[] = {
    ThreeLevels().b,
    OneLevel(RichBlock(true), 1e13f),
    Container("NLOD", 0, {{SQ3MHeader(2, 1, 1).Add(OldPoint(0, 0, 0)).Add(OldPoint(1, 0, 0)).Add(Normal(0, 1, 0)).Add(OldFace(2, {{0}, {1, 0}})), 1}}).b,
    OneLevel(Q3MMHeader(2, 0, 1, 28, "OLDM").Add(TwoPoints()).Add(FixedFace(2, {{0}, {1}}, 0, "t")).Raw("SS3D").I32(2).I32(1).I32(0).I32(8).Add(SelectionBody({1, 2}, {1})).I32(0).I32(1).Field("$Mass$", 64).F32(1).F32(2).Field("sel", 64).Add(SelectionBody({1, 2}, {1})).Field("$EndOfFile$", 64)),
    Bytes().Raw("ODOL").I32(7).I32(2).F32(1).F32(1e13f).Field("", 149).b,
  };
  int loaded = 0, runs = 0;
  for (const std::string &bytes : fixtures)
  {
    // The bound is inclusive, so the sweep goes from the empty file to the whole one.
    for (size_t cut = 0; cut <= bytes.size(); ++cut, ++runs)
      loaded += ModelReaderCheck::Run(bytes.substr(0, cut)) == 0;
    for (size_t at = 0; at < bytes.size(); ++at, ++runs)
    {
      std::string flipped = bytes;
      // Inverting all eight bits makes large changes: a low count byte 2 becomes 253, and a high
      // byte 0 becomes 0xFF, which turns the count negative.
      flipped[at] = char(~flipped[at]);
      loaded += ModelReaderCheck::Run(flipped) == 0;
    }
  }
  // No single run has an expected result, since a flip inside a coordinate can still load. The two
  // bounds only show that the sweep met both outcomes.
  EXPECT_GT(loaded, 0);
  EXPECT_LT(loaded, runs);
}

} // namespace
