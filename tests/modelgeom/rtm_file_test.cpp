// RTM files: the writer's bytes and text dump, reading them back into phases, and files
// that are damaged or foreign.
#include "El/QStream/LSError.hpp"
#include "modellib/BinaryStream.hpp"
#include "modellib/tools/RtmFile.hpp"
#include "modellib/tools/RtmFit.hpp"
#include "tests/common/TempFolder.hpp"
#include "tests/model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

/// Exact equality of two positions, printed when it fails.
std::string Text(const Vector3P &v)
{
  // The stream keeps its default six significant digits, so positions that differ only beyond them
  // give the same text.
  std::ostringstream s;
  s << v.X() << " " << v.Y() << " " << v.Z();
  return s.str();
}

// Builds the bytes of one integer field with the library's own PutInt, so expected files and the
// writer share one byte layout.
std::string Int(int32_t v)
{
  char b[4];
  BinaryStream::PutInt(b, v);
  // The length is given because the four bytes may hold zeros and have no terminator; a plain C
  // string would end at the first zero.
  return std::string(b, 4);
}

std::string Float(float f)
{
  char b[4];
  BinaryStream::PutFloat(b, f);
  return std::string(b, 4);
}

// Pads a name with zeros to the fixed field width, so "arm" becomes 3 letters and 29 zeros in a
// 32-byte field. A longer name would be cut by the resize, without a terminator.
std::string NameField(const std::string &name)
{
  std::string field = name;
  field.resize(RtmNameFieldSize, '\0');
  return field;
}

// Twelve floats in their array order make the 48 bytes of a matrix in a frame record.
std::string MatrixBytes(const float m[12])
{
  std::string r;
  for (int i = 0; i < 12; ++i) r += Float(m[i]);
  return r;
}

// The first nine numbers are the orientation and the last three the shift, the order in which a
// frame record holds them.
const float Identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

/// Five points in general position: the bone "arm" holds them all.
const Vector3P ArmPoints[] = {{0, 0, 0}, {1, 0.1f, 0.2f}, {0.2f, 1, -0.1f}, {0.1f, 0.3f, 1.2f}, {0.6f, 0.4f, 0.5f}};

// Gives the points from .. from + count - 1 one weight, where 255 is full membership, and stores
// them under the name. Points outside the range are not set.
void SelectAll(ObjectData &level, const char *name, int from, int count, int weight = 255)
{
  Selection sel(&level);
  for (int i = from; i < from + count; ++i) sel.SetPointWeightByte(i, weight);
  level.SaveNamedSelection(name, &sel);
}

// Each phase is made from the points the level shows now, so the level must show its base pose
// when this is called. The function returns void because ASSERT_TRUE needs that; a failed
// assertion leaves this function but not the test that called it.
void AddPhase(ObjectData &level, float time, const Matrix4P &move)
{
  AnimationPhase phase(&level);
  phase.TakePositions(level);
  for (int i = 0; i < level.NPoints(); ++i) phase[i] = move.TransformPoint(level.Point(i).Position());
  phase.SetTime(time);
  ASSERT_TRUE(level.AddAnimation(phase));
}

// A rigid move: the rotation goes into the orientation and the shift into the position, so the
// shift itself is not rotated.
Matrix4P Moved(const Vector3P &axis, float angle, const Vector3P &shift)
{
  Matrix4P m = MIdentity;
  m.Orientation().SetRotationAxis(axis, angle);
  m.SetPosition(shift);
  return m;
}

/// The arm (slots 0 and 3 are bones; 1 and 2 are not), phases at 0, 0.5 and 1.
void MakeArmLevel(ObjectData &level)
{
  for (const Vector3P &p : ArmPoints) AddPoints(level, {p});
  // The result is the index of the first new point, 5 here, and the "leg" selection below starts
  // from it.
  int leg = AddPoints(level, {{3, 0, 0}, {3, 1, 0}});
  SelectAll(level, "arm", 0, 5);
  // The two marked selections cover all seven points. If an export took them for bones, the bone
  // count and the file size would both change.
  SelectAll(level, "-helper", 0, 7);
  SelectAll(level, "*hidden", 0, 7);
  SelectAll(level, "leg", leg, 2);
  AddPhase(level, 0, MIdentity);
  AddPhase(level, 0.5f, Moved(Vector3P(0.3f, 1, 0.2f), 0.7f, Vector3P(1, 2, -3)));
  AddPhase(level, 1, Moved(Vector3P(-1, 0.2f, 0.5f), -1.1f, Vector3P(-0.5f, 0.25f, 4)));
}

// The steps are passed z first, while the file stores x, y, z. The check is an EXPECT because an
// ASSERT cannot stand in a function that returns a value.
std::string Write(const ObjectData &level, float zStep, float xStep, bool text)
{
  std::ostringstream out(std::ios::binary);
  EXPECT_TRUE(WriteRTM(out, level, zStep, xStep, text));
  return out.str();
}

TEST(RtmExport, BinaryHeaderCountsAndZeroPaddedNames)
{
  ObjectData level;
  MakeArmLevel(level);
  std::string bytes = Write(level, 2, 0.1f, false);
  // After the 8 bytes of magic come the x, y and z steps, the frame count and the bone count, 28
  // bytes in all, then one name field per bone. Three phases give 2 frames, since phase 0 is the
  // reference pose and is not written as a frame.
  std::string header = "RTM_0101" + Float(0.1f) + Float(0) + Float(2) + Int(2) + Int(2) + NameField("arm") +
                       NameField("leg");
  // A frame is its time and, for each bone, a name and a matrix: 4 + 2 * 80 = 164 bytes. With the
  // 92 bytes before the frames the file has 420.
  ASSERT_EQ(bytes.size(), header.size() + 2 * (4 + 2 * (32 + 48)));
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  // Frames: the times of phases 1 and 2; "leg" has two points only, so it keeps the
  // identity in every frame.
  size_t frame = header.size();
  // Within a frame the first name is at 4, its matrix at 36, the second name at 84 and its matrix
  // at 116. The arm's matrix comes from a fit and is not compared byte for byte here.
  for (float time : {0.5f, 1.0f})
  {
    EXPECT_EQ(bytes.substr(frame, 4), Float(time));
    EXPECT_EQ(bytes.substr(frame + 4, 32), NameField("arm"));
    EXPECT_EQ(bytes.substr(frame + 84, 32), NameField("leg"));
    EXPECT_EQ(bytes.substr(frame + 116, 48), MatrixBytes(Identity));
    frame += 4 + 160;
  }
}

// Three points are too few for a fit, so the bone gets the identity although its points move in
// phase 1. That keeps the expected matrix line free of rounding.
TEST(RtmExport, TextDumpLinesExactly)
{
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  SelectAll(level, "leg", 0, 3);
  AddPhase(level, 0, MIdentity);
  AddPhase(level, 0.25f, Moved(Vector3P(0, 1, 0), 0.5f, Vector3P(1, 0, 0)));
  EXPECT_EQ(Write(level, 1e-5f, 0.5f, true), "XStep length=0.5\r\n"
                                              "YStep length=0\r\n"
                                              "ZStep length=1e-005\r\n"
                                              "leg\r\n"
                                              "Key 0.25\r\n"
                                              "leg={1,0,0,0,1,0,0,0,1,0,0,0,};\r\n");
}

TEST(RtmExport, MovedAndRotatedBoneComesBackWithinTolerance)
{
  TempFolder folder;
  ObjectData level;
  MakeArmLevel(level);
  ASSERT_TRUE(ExportRTM(level, folder.Path("arm.rtm").c_str(), 0.25f, 0.125f));

  ObjectData back;
  MakeArmLevel(back);
  // The target already has three phases of its own, so a count of 3 after the import, and not 5 or
  // 6, shows that the import replaces them.
  ASSERT_EQ(ImportRTM(back, folder.Path("arm.rtm").c_str()), LSNoError);
  // The base phase at -0.5, then the two frames; phase 0 shows.
  ASSERT_EQ(back.NAnimations(), 3);
  EXPECT_EQ(back.CurrentAnimation(), 0);
  // The file stores no time for the reference pose. Phase 0 was exported with time 0 and comes
  // back at -0.5.
  EXPECT_EQ(back.GetAnimation(0)->GetTime(), -0.5f);
  for (int f = 1; f <= 2; ++f)
  {
    const AnimationPhase &got = *back.GetAnimation(f);
    // Frame f of the file is phase f on both sides, because the reference pose takes index 0 in
    // each level.
    const AnimationPhase &want = *level.GetAnimation(f);
    EXPECT_EQ(got.GetTime(), want.GetTime());
    for (int p = 0; p < 5; ++p)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[p][j], want[p][j], 1e-4) << "frame " << f << " point " << p;
    // The leg had no reference points: identity, so its points stay.
    for (int p = 5; p < 7; ++p)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(got[p][j], back.Point(p).Position()[j]);
  }
  // The steps come back as text properties with six decimals, the z step under "step" and the x
  // step under "xStep".
  EXPECT_STREQ(back.GetNamedProperty("step"), "0.250000");
  EXPECT_STREQ(back.GetNamedProperty("xStep"), "0.125000");
}

// The last extension decides, in either case of letters: "c.txt.rtm" is binary in spite of its
// inner ".txt", and so is a name with no extension.
TEST(RtmExport, FileNameChoosesTheForm)
{
  TempFolder folder;
  ObjectData level;
  MakeArmLevel(level);
  struct Case
  {
    const char *name;
    const char *starts;
  };
  const Case cases[] = {{"a.TXT", "XStep length="}, {"b.txt", "XStep length="}, {"c.txt.rtm", "RTM_0101"},
                        {"d.rtm", "RTM_0101"}, {"e", "RTM_0101"}};
  for (const Case &c : cases)
  {
    ASSERT_TRUE(ExportRTM(level, folder.Path(c.name).c_str(), 0, 0)) << c.name;
    EXPECT_EQ(folder.Read(c.name).substr(0, std::strlen(c.starts)), c.starts) << c.name;
  }
}

TEST(RtmExport, FailsWithoutTouchingTheFile)
{
  TempFolder folder;
  ObjectData fine;
  MakeArmLevel(fine);
  ObjectData onePhase;
  AddPoints(onePhase, {{0, 0, 0}});
  AddPhase(onePhase, 0, MIdentity);
  // A bone name of 31 characters fits its field with the terminator; 32 do not.
  ObjectData name31, name32;
  MakeArmLevel(name31);
  MakeArmLevel(name32);
  // The extra selection joins the bones the level already has, so the length of this one name is
  // what separates the two levels.
  SelectAll(name31, std::string(31, 'b').c_str(), 0, 2);
  SelectAll(name32, std::string(32, 'b').c_str(), 0, 2);
  EXPECT_TRUE(ExportRTM(name31, folder.Path("ok.rtm").c_str(), 0, 0));

  // Frames the import would take as one phase: two of one time, one at the time the
  // import gives the reference pose. The text dump, which is not read back, takes them.
  ObjectData twoFramesAsOne, frameAsReference;
  MakeArmLevel(twoFramesAsOne);
  MakeArmLevel(frameAsReference);
  // Phase 2 moves from time 1 to 0.00005 after phase 1, which is inside the tolerance of 0.0001.
  twoFramesAsOne.GetAnimation(2)->SetTime(0.50005f);
  // Phase 0's own time does not count in the check: the message gives it as -0.5, the time the
  // import assigns. The frame at -0.50005 is 0.00005 away from that and collides.
  frameAsReference.GetAnimation(0)->SetTime(-0.50005f);
  frameAsReference.GetAnimation(1)->SetTime(-0.50005f);
  EXPECT_TRUE(ExportRTM(twoFramesAsOne, folder.Path("dump.txt").c_str(), 0, 0));

  struct Failing
  {
    const ObjectData *level;
    const char *why;
  };
  const Failing failing[] = {
    {&onePhase, "the level has 1 animation phases; an RTM file needs the reference pose and a frame"},
    {&name32, "the bone name \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\" has 32 characters, more than the 31 an RTM file holds"},
    {&twoFramesAsOne, "animation phases 1 and 2 would import at the times 0.5 and 0.50005, closer than the 0.0001 "
                      "within which two phases are one"},
    {&frameAsReference, "animation phases 0 and 1 would import at the times -0.5 and -0.50005, closer than the 0.0001 "
                        "within which two phases are one"},
  };
  // Each refusal is tried against a path with no file, which must stay absent, and against an
  // existing file, which must keep its content. So the level has to be checked before the output
  // is opened for writing.
  for (const Failing &c : failing)
  {
    RString why;
    EXPECT_FALSE(ExportRTM(*c.level, folder.Path("absent.rtm").c_str(), 0, 0, &why));
    EXPECT_STREQ(why.Data(), c.why);
    EXPECT_FALSE(std::filesystem::exists(folder.SlashPath("absent.rtm")));
    folder.Write("old.rtm", "old content");
    EXPECT_FALSE(ExportRTM(*c.level, folder.Path("old.rtm").c_str(), 0, 0));
    EXPECT_EQ(folder.Read("old.rtm"), "old content");
  }
  RString why;
  EXPECT_FALSE(ExportRTM(fine, folder.Path("no-such-folder\\x.rtm").c_str(), 0, 0, &why));
  EXPECT_STREQ(why.Data(), "its folder does not exist");
}

/// A stream buffer that takes a number of bytes and then fails.
class ShortBuf : public std::streambuf
{
  size_t _left;

public:
  explicit ShortBuf(size_t left) : _left(left) {}

protected:
  // The class sets up no buffer, so every byte written to the stream arrives here singly.
  // Returning eof makes the stream record a failure, which the writer has to notice and report.
  int_type overflow(int_type c) override
  {
    if (_left == 0 || c == traits_type::eof()) return traits_type::eof();
    --_left;
    return c;
  }
};

TEST(RtmExport, ShortWriteIsAFailure)
{
  ObjectData level;
  MakeArmLevel(level);
  size_t full = Write(level, 0, 0, false).size();
  // The full file has 420 bytes, so the rooms end the writing at the very start, just after the
  // magic, in the middle (210) and one byte short (419).
  for (size_t room : {size_t(0), size_t(8), full / 2, full - 1})
  {
    ShortBuf buf(room);
    std::ostream out(&buf);
    EXPECT_FALSE(WriteRTM(out, level, 0, 0, false)) << room;
  }
  // Room for exactly the full size must be enough, which shows that the failures above come from
  // the missing room alone.
  ShortBuf enough(full);
  std::ostream out(&enough);
  EXPECT_TRUE(WriteRTM(out, level, 0, 0, false));
}

TEST(RtmImport, OldVersionTakesItsStepAsTheZStep)
{
  float shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
  // The old header has a single step where RTM_0101 has three, so it takes 20 bytes and its counts
  // come 8 bytes earlier. The frame records have the same form.
  std::string bytes = "RTM_0100" + Float(0.25f) + Int(1) + Int(1) + NameField("arm") + Float(0.5f) +
                      NameField("arm") + MatrixBytes(shift);
  TempFolder folder;
  folder.Write("old.rtm", bytes);
  ObjectData level;
  MakeArmLevel(level);
  ASSERT_EQ(ImportRTM(level, folder.Path("old.rtm").c_str()), LSNoError);
  // The base phase and the file's one frame replace the three phases the level had.
  ASSERT_EQ(level.NAnimations(), 2);
  const AnimationPhase &frame = *level.GetAnimation(1);
  EXPECT_EQ(frame.GetTime(), 0.5f);
  // The arm's points have full weight in one bone, so each moves by the whole shift: (1, 0.1, 0.2)
  // goes to (6, 6.1, 7.2).
  for (int p = 0; p < 5; ++p) EXPECT_EQ(Text(frame[p]), Text(ArmPoints[p] + Vector3P(5, 6, 7))) << p;
  EXPECT_EQ(Text(frame[5]), Text(level.Point(5).Position())); // the leg is in the level but not in the file
  EXPECT_STREQ(level.GetNamedProperty("step"), "0.250000");
  // The property is set even though the old header has no x step; it reads as zero.
  EXPECT_STREQ(level.GetNamedProperty("xStep"), "0.000000");
}

TEST(RtmImport, WeightsAreNormalisedPerPoint)
{
  // Point 0 is half in "a" (moved by +2 in x) and fully in "b" (moved by -1): weights
  // 128/255 and 1, normalised to a third and two thirds.
  float a[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0};
  float b[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 0, 0};
  std::string bytes = "RTM_0101" + Float(0) + Float(0) + Float(0) + Int(1) + Int(2) + NameField("a") +
                      NameField("b") + Float(0) + NameField("a") + MatrixBytes(a) + NameField("b") + MatrixBytes(b);
  ObjectData level;
  // The second point belongs to no bone and has to stay at (9, 9, 9).
  AddPoints(level, {{0, 0, 0}, {9, 9, 9}});
  SelectAll(level, "a", 0, 1, 128);
  SelectAll(level, "b", 0, 1, 255);
  RtmAnimation animation;
  // Parsing works on bytes in memory and fills the animation without the level; ApplyRTM then
  // changes the level. Apply it only after a parse that succeeded.
  ASSERT_EQ(ParseRTM(bytes.data(), bytes.size(), animation), LSNoError);
  ApplyRTM(level, animation);
  ASSERT_EQ(level.NAnimations(), 2);
  // The weights add up to 383/255, so the shares are 128/383 and 255/383 and x becomes (256 -
  // 255)/383, about 0.0026. Without the division by the sum it would be about 0.0039.
  EXPECT_NEAR((*level.GetAnimation(1))[0].X(), 2 * (128.0f / 383) - (255.0f / 383), 1e-6);
  EXPECT_EQ(Text((*level.GetAnimation(1))[1]), Text(Vector3P(9, 9, 9)));
}

TEST(RtmImport, BonesOfNoSelectionGiveTheBasePose)
{
  std::string bytes = "RTM_0101" + Float(0) + Float(0) + Float(0) + Int(2) + Int(1) + NameField("nobody") +
                      Float(0.25f) + NameField("nobody") + MatrixBytes(Identity) + Float(0.75f) +
                      NameField("nobody") + MatrixBytes(Identity);
  ObjectData level;
  MakeArmLevel(level);
  level.UseAnimation(1); // the points show phase 1; the import starts from phase 0
  RtmAnimation animation;
  ASSERT_EQ(ParseRTM(bytes.data(), bytes.size(), animation), LSNoError);
  ApplyRTM(level, animation);
  ASSERT_EQ(level.NAnimations(), 3);
  // The arm is compared with the constant points, so an import that started from the shown phase 1
  // would fail here. The leg is compared with the level's points, which show phase 0 after an
  // import.
  for (int f = 0; f < 3; ++f)
    for (int p = 0; p < level.NPoints(); ++p)
      EXPECT_EQ(Text((*level.GetAnimation(f))[p]), Text(p < 5 ? ArmPoints[p] : level.Point(p).Position()));
}

/// What a failed import must leave alone.
std::string Snapshot(const ObjectData &level)
{
  // The active phase, the dirty flag, the phase times and the "step" property are all things an
  // import sets or may change, so a partly applied file shows up as a different string.
  std::ostringstream s;
  s << level.NAnimations() << " active " << level.CurrentAnimation() << " dirty " << level.IsDirty();
  for (int i = 0; i < level.NAnimations(); ++i) s << " t" << level.GetAnimation(i)->GetTime();
  for (int i = 0; i < level.NPoints(); ++i) s << " " << level.Point(i).x << "," << level.Point(i).y;
  s << " step " << (level.GetNamedProperty("step") ? "set" : "none");
  return s.str();
}

TEST(RtmImport, DamagedOrForeignFilesLeaveTheLevelAsItWas)
{
  ObjectData source;
  MakeArmLevel(source);
  const std::string good = Write(source, 0, 0, false); // 28 + 64 + 2 x 164 bytes
  std::string unterminatedBone = good, unterminatedRecord = good;
  // All 32 bytes of the first bone's field become letters, which leaves no room for a terminator.
  unterminatedBone.replace(28, 32, std::string(32, 'x'));
  // Offset 176 is the second record's name in the first frame: 28 of header, 64 of bone names, 4
  // of time and 80 for the first record.
  unterminatedRecord.replace(28 + 64 + 4 + 80, 32, std::string(32, 'x'));
  struct Case
  {
    const char *what;
    std::string bytes;
    int result;
  };
  // An unknown magic gives LSUnsupportedFormat; a known one followed by contents that do not fit
  // gives LSStructure. A third frame would need 584 bytes and a third bone 612, against the 420
  // present. The huge counts need sizes beyond 32 bits, so a size check that wrapped around could
  // accept them.
  const Case cases[] = {
    {"empty", "", LSUnsupportedFormat},
    {"short magic", "RTM_01", LSUnsupportedFormat},
    {"other magic", "RTM_0102" + good.substr(8), LSUnsupportedFormat},
    {"model file", "MLOD" + good, LSUnsupportedFormat},
    {"header cut", good.substr(0, 27), LSStructure},
    {"old header cut", "RTM_0100" + Float(0) + Int(0), LSStructure},
    {"last byte missing", good.substr(0, good.size() - 1), LSStructure},
    {"negative frames", good.substr(0, 20) + Int(-1) + good.substr(24), LSStructure},
    {"negative bones", good.substr(0, 24) + Int(-1) + good.substr(28), LSStructure},
    {"one frame more", good.substr(0, 20) + Int(3) + good.substr(24), LSStructure},
    {"huge frames", good.substr(0, 20) + Int(0x7fffffff) + good.substr(24), LSStructure},
    {"huge bones", good.substr(0, 24) + Int(0x7fffffff) + good.substr(28), LSStructure},
    {"more bones", good.substr(0, 24) + Int(3) + good.substr(28), LSStructure},
    {"bone name without end", unterminatedBone, LSStructure},
    {"record name without end", unterminatedRecord, LSStructure},
  };
  TempFolder folder;
  for (const Case &c : cases)
  {
    folder.Write("bad.rtm", c.bytes);
    ObjectData level;
    MakeArmLevel(level);
    // Phase 2 is shown because a successful import shows phase 0, so a switch made too early would
    // be seen. The dirty flag is cleared last, after the steps that build the level.
    level.UseAnimation(2);
    level.SetDirty(false);
    std::string before = Snapshot(level);
    EXPECT_EQ(ImportRTM(level, folder.Path("bad.rtm").c_str()), c.result) << c.what;
    EXPECT_EQ(Snapshot(level), before) << c.what;
  }
  ObjectData level;
  MakeArmLevel(level);
  std::string before = Snapshot(level);
  EXPECT_EQ(ImportRTM(level, folder.Path("missing.rtm").c_str()), LSNoSuchFile);
  EXPECT_EQ(Snapshot(level), before);
}

TEST(RtmImport, EveryCutOfAFileIsRefusedAndExtraBytesAreNot)
{
  ObjectData source;
  MakeArmLevel(source);
  const std::string good = Write(source, 0, 0, false);
  // The lengths run from 0 to 421. Those up to 419 are cuts, 420 is the whole file and 421 has one
  // extra byte, which the parser tolerates.
  for (size_t n = 0; n <= good.size() + 1; ++n)
  {
    std::string bytes = n <= good.size() ? good.substr(0, n) : good + '\x7f';
    RtmAnimation animation;
    int result = ParseRTM(bytes.data(), bytes.size(), animation);
    EXPECT_EQ(result == LSNoError, n >= good.size()) << n;
    if (result == LSNoError)
    {
      EXPECT_EQ(animation.frames.size(), 2u);
    }
  }
}

TEST(RtmFit, InversionStopsOnAColumnWithoutPivot)
{
  RtmFitMatrix a = {}, inverse;
  // With 1, 2, 3 and so on along the diagonal and each right side three times its diagonal entry,
  // every unknown solves to 3.
  for (int i = 0; i < RtmFitSize; ++i) a[i][i] = float(i + 1);
  ASSERT_TRUE(InvertMatrix12(a, inverse));
  float rhs[RtmFitSize], x[RtmFitSize];
  for (int i = 0; i < RtmFitSize; ++i) rhs[i] = float(i + 1) * 3;
  SolveWithInverse(inverse, rhs, x);
  for (int i = 0; i < RtmFitSize; ++i) EXPECT_NEAR(x[i], 3, 1e-6);
  // The rest of column 5 is zero already, so no exchange of rows can supply a pivot and the
  // inversion has to report failure.
  a[5][5] = 0;
  EXPECT_FALSE(InvertMatrix12(a, inverse));
}

TEST(RtmFit, ReferencePointsNeedFourPointsThatSpanSpace)
{
  struct Case
  {
    const char *what;
    std::vector<Vector3P> points;
    bool found;
  };
  // The flat and straight sets have four points or more, so they fail for their shape and not for
  // their number.
  const Case cases[] = {
    {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false},
    {"flat", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0.5f, 0}}, false},
    {"straight", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false},
    {"spread", std::vector<Vector3P>(std::begin(ArmPoints), std::end(ArmPoints)), true},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    level.ReservePoints(int(c.points.size()));
    for (size_t i = 0; i < c.points.size(); ++i) level.Point(int(i)).SetPosition(c.points[i]);
    Selection bone(&level);
    for (int i = 0; i < level.NPoints(); ++i) bone.SetPointWeightByte(i, 255);
    // The reference pose is passed as a phase of its own, here a copy of the level's points.
    AnimationPhase reference(&level);
    reference.TakePositions(level);
    int quad[4];
    ChooseReferencePoints(reference, level, quad, bone);
    // The choice is all or nothing: either four point indices, or -1 in every place, so a caller
    // can test the first entry alone.
    EXPECT_EQ(quad[0] >= 0, c.found) << c.what;
    if (!c.found)
    {
      EXPECT_TRUE(quad[1] == -1 && quad[2] == -1 && quad[3] == -1) << c.what;
    }
  }
}

TEST(RtmBones, NamesBeginningWithAMarkAreNoBones)
{
  struct Case
  {
    const char *name;
    bool bone;
  };
  // The marks count at the front only: "x-" is a bone, and so is the empty name, which has no
  // first character to test.
  const Case cases[] = {{"arm", true}, {"", true}, {"*x", false}, {"-x", false}, {".x", false}, {"!x", false},
                        {"x-", true}};
  for (const Case &c : cases) EXPECT_EQ(IsRtmBoneName(c.name), c.bone) << c.name;
}

} // namespace
