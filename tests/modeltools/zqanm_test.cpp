/*
 * Feeds short texts to CZQANMImport and checks the bones, poses, result codes and error lines that
 * come out. The calls have a fixed order: LoadSkeleton once, then LoadFrame on the same ZqanmInput
 * until it gives a result other than 0. Each frame changes the importer's bones in place, so a
 * bone read after a call shows the latest pose. ReadAll runs that sequence into one string for the
 * tables, while the later tests call the steps themselves to look at the bones between frames.
 */
#include "common/ModelDump.hpp"
#include "modeltools/ZqAnm.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace KorvaneLib;

namespace
{

// The results of reading a whole file: "skeleton" and the frame results up to the first
// that is not 0, each code with the line of an error ("-13@4").
std::string ReadAll(const std::string &text, CZQANMImport &importer)
{
  // The input is given the text's address and size, so the text has to outlive the reading of the
  // frames.
  ZqanmInput in;
  in.text = text.data();
  in.size = text.size();
  int line = 0;
  int r = importer.LoadSkeleton(in, &line);
  if (r != 0) return std::to_string(r) + "@" + std::to_string(line);
  std::string s = "ok";
  // The bound ends the loop even if the reader never reported an end; the string would then match
  // no expected result.
  for (int frames = 0; frames < 100; ++frames)
  {
    // Reset so that a line number left by an earlier call cannot show up in this result.
    line = 0;
    r = importer.LoadFrame(in, &line);
    if (r == 0)
      s += " frame";
    else
      return s + " " + std::to_string(r) + (r == ZqanmNoMoreFrames ? "" : "@" + std::to_string(line));
  }
  return s;
}

// Only hip has a channel; knee moves because hip is its parent.
const std::string TwoBones = "ROOT: hip TRANSLATE: XYZ 0 0 0 CHANNELS: tx END\n"
                             "JOINT: knee PARENT: hip TRANSLATE: XYZ 0 1 0 END\n"
                             "XSTEP: 0.1\n"
                             "FRAME: 0 hip: 0.5 END\n"
                             "FRAME: 1 hip: 1 END\n";

struct Case
{
  std::string text;
  const char *result;
};

// Code -12 is the normal end and carries no line. A parent may be left empty or be defined later,
// but a name that is never defined gives -2, and a bone that is its own ancestor gives -10, as
// does an unknown bone in a frame. Channel names are case sensitive, and a tenth channel is
// refused with -4.
const Case Cases[] = {
  {TwoBones, "ok frame frame -12"},
  {TwoBones.substr(0, TwoBones.size() - 1), "ok frame frame -12"},
  {"", "-1@1"},
  {"JOINT: a PARENT: END", "ok -12"},
  {"JOINT: a PARENT: END\nXSTEP: 0.1\n", "-1@2"},
  {"ROOT: a END FRAME: 0\nEND FRAME: 1 END", "ok frame frame -12"},
  {"FOO", "ok -14@1"},
  {"ROOT: END", "-3@1"},
  {"ROOT: a\nFOO END", "-4@2"},
  {"ROOT: a TRANSLATE: XYW 1 END", "-5@1"},
  {"ROOT: a TRANSLATE: XY 1 b END", "-6@1"},
  {"ROOT: a CHANNELS: tx ty tz rx ry rz sx sy sz tx END", "-4@1"},
  {"ROOT: a CHANNELS: tx qq END", "-7@1"},
  {"ROOT: a CHANNELS: TX END", "-7@1"},
  {"JOINT: a PARENT: b END\nEND", "-2@2"},
  {"JOINT: a PARENT: b END JOINT: b PARENT: a END", "-10@1"},
  {"JOINT: a PARENT: a END", "-10@1"},
  {"ROOT: a TRANSLATE: YZ 0 0 CHANNELS: tx END\nFRAME: 0\na: 1 END", "ok -11@3"},
  {"ROOT: a END\nFRAME: abc END", "ok -9@2"},
  {"ROOT: Hip END\nFRAME: 0\nHip 1 END", "ok -13@3"},
  {"ROOT: Hip END\nFRAME: 0\nLeg: END", "ok -10@3"},
  {"ROOT: a CHANNELS: rx END\nFRAME: 0 a: x END", "ok -6@2"},
};

TEST(ZqanmImport, ResultsAndLines)
{
  for (const Case &c : Cases)
  {
    // A new importer for each row, so that bones of the row before cannot affect the result.
    CZQANMImport importer;
    EXPECT_EQ(ReadAll(c.text, importer), c.result) << c.text;
  }
}

TEST(ZqanmImport, BoneLimit)
{
  std::string text;
  for (int i = 0; i < ZqanmMaxBones; ++i) text += "ROOT: b" + std::to_string(i) + " END\n";
  CZQANMImport importer;
  EXPECT_EQ(ReadAll(text, importer), "ok -12");
  EXPECT_EQ(importer.BoneCount(), ZqanmMaxBones);
  text += "ROOT: last END\n";
  CZQANMImport more;
  EXPECT_EQ(ReadAll(text, more), "-8@257");
  // A chain that names each parent before defining it nests no deeper than the bones.
  std::string chain;
  for (int i = 0; i <= ZqanmMaxBones; ++i) chain += "JOINT: b" + std::to_string(i) + " PARENT: b" + std::to_string(i + 1) + " END\n";
  CZQANMImport deep;
  // Only the code is compared, since the line at which the chain is refused is left open.
  EXPECT_EQ(ReadAll(chain, deep).substr(0, 3), "-8@");
}

TEST(ZqanmImport, Texts)
{
  EXPECT_STREQ(ZqanmErrorText(-8), "Maximum bones reached. Number of bones in one skeleton is limited to 256 items. ");
  EXPECT_STREQ(ZqanmErrorText(-13), "Exception ':'");
  EXPECT_STREQ(ZqanmErrorText(-15), "Unspecified error");
  EXPECT_STREQ(ZqanmErrorText(1), "Unspecified error");
}

TEST(ZqanmImport, ParentsFirstAndRestPose)
{
  CZQANMImport importer;
  ASSERT_EQ(ReadAll("JOINT: child PARENT: root TRANSLATE: X 2 END\n"
                "ROOT: root ORIENT: ZX 90 0 TRANSLATE: XYZ 1 2 3 SCALE: XYZ 1 1 1 END",
                importer),
            "ok -12");
  ASSERT_EQ(importer.BoneCount(), 2);
  // The child comes first in the text, yet the root is bone 0: parents are placed before their
  // children, so a parent's index is known when its child is handled.
  EXPECT_STREQ(importer.Bone(0).name.Data(), "root");
  EXPECT_EQ(importer.Bone(1).parent, 0);
  // Rotation by 90 degrees about z, then the translation (1, 2, 3).
  Vector3P p = importer.Bone(0).local.TransformPoint(Vector3P(1, 0, 0));
  // (1, 0, 0) turns to (0, 1, 0), and adding (1, 2, 3) gives (1, 3, 3).
  EXPECT_NEAR(p.X(), 1.0f, 1e-6);
  EXPECT_NEAR(p.Y(), 3.0f, 1e-6);
  EXPECT_NEAR(p.Z(), 3.0f, 1e-6);
  // The child's x offset 2 turned by its parent: (1, 2 + 2, 3).
  Vector3P c = importer.Bone(1).world.Position();
  EXPECT_NEAR(c.X(), 1.0f, 1e-6);
  EXPECT_NEAR(c.Y(), 4.0f, 1e-6);
  EXPECT_NEAR(c.Z(), 3.0f, 1e-6);

  CZQANMImport y;
  ASSERT_EQ(ReadAll("ROOT: r ORIENT: Y 90 END", y), "ok -12");
  // 90 degrees about Y is the model's rotation by -90 degrees.
  Matrix4P turn;
  turn.SetRotationY(-3.14159265358979f / 2);
  Vector3P q = y.Bone(0).local.TransformPoint(Vector3P(1, 0, 0)), r = turn.TransformPoint(Vector3P(1, 0, 0));
  EXPECT_NEAR(q.X(), r.X(), 1e-6);
  EXPECT_NEAR(q.Z(), r.Z(), 1e-6);
  // Shows that the point really turned; two transforms that both did nothing would pass the
  // comparisons above.
  EXPECT_NEAR(std::fabs(q.Z()), 1.0f, 1e-6);
}

TEST(ZqanmImport, MissingPartsAreNoTranslationAndUnitScale)
{
  CZQANMImport importer;
  ASSERT_EQ(ReadAll("ROOT: r SCALE: X 2 TRANSLATE: Z 5 END", importer), "ok -12");
  // X is doubled, Y and Z keep scale 1, and Z then moves by 5: (1, 1, 1) gives (2, 1, 6).
  EXPECT_EQ(ModelDump::Vec(importer.Bone(0).local.TransformPoint(Vector3P(1, 1, 1))), "2 1 6");
  CZQANMImport bare;
  ASSERT_EQ(ReadAll("ROOT: r END", bare), "ok -12");
  EXPECT_EQ(ModelDump::Vec(bare.Bone(0).world.TransformPoint(Vector3P(1, 2, 3))), "1 2 3");
}

TEST(ZqanmImport, FrameChannels)
{
  CZQANMImport importer;
  ASSERT_EQ(ReadAll("ROOT: a ORIENT: XYZ 0 0 0 TRANSLATE: XYZ 1 2 3 CHANNELS: rx tx END\nFRAME: 0 a: 30 5 END", importer),
            "ok frame -12");
  const ZqanmBone &a = importer.Bone(0);
  // Values are taken in the order of the CHANNELS list, here rx and then tx, so 30 is the angle
  // and 5 the offset.
  EXPECT_EQ(a.orient[0], 30.0f);
  EXPECT_EQ(a.orient[1], 0.0f);
  // The channel value replaces the rest value 1 and is not added to it; axes without a channel
  // keep theirs.
  EXPECT_EQ(a.translate[0], 5.0f);
  EXPECT_EQ(a.translate[1], 2.0f);
  EXPECT_EQ(a.translate[2], 3.0f);
}

// A frame without records keeps the pose of the frame before it (not the rest pose);
// the next record moves the bone again.
TEST(ZqanmImport, AFrameWithoutRecordsKeepsThePoseBeforeIt)
{
  const std::string text = "ROOT: hip TRANSLATE: XYZ 0 0 0 CHANNELS: tx END\n"
                           "JOINT: knee PARENT: hip TRANSLATE: XYZ 0 1 0 END\n"
                           "FRAME: 0 hip: 0.5 END\nFRAME: 1 END\nFRAME: 2 hip: 2 END\n";
  CZQANMImport importer;
  ZqanmInput in;
  in.text = text.data();
  in.size = text.size();
  // The line argument may be null when the caller does not want the place of an error.
  ASSERT_EQ(importer.LoadSkeleton(in, nullptr), 0);
  std::vector<std::string> knee;
  while (importer.LoadFrame(in, nullptr) == 0) knee.push_back(ModelDump::Vec(importer.Bone(1).world.Position()));
  EXPECT_EQ(knee, (std::vector<std::string>{"0.5 1 0", "0.5 1 0", "2 1 0"}));
}

TEST(ZqanmImport, SkeletonModelAndPhases)
{
  CZQANMImport importer;
  ZqanmInput in;
  in.text = TwoBones.data();
  in.size = TwoBones.size();
  ASSERT_EQ(importer.LoadSkeleton(in, nullptr), 0);
  ObjectData level;
  // Built before the first LoadFrame, while the bones still stand in the rest pose.
  BuildSkeletonModel(importer, level, 2.0f, true, false);
  EXPECT_EQ(level.NPoints(), 5);
  EXPECT_EQ(level.NFaces(), 5);
  EXPECT_EQ(level.Face(0).flags, 0x1000u);
  EXPECT_EQ(level.Face(3).n, 4);
  ASSERT_NE(level.GetNamedSelectionByName("hip"), nullptr);
  // The shape drawn from hip to knee belongs to hip alone, so the end bone knee has a selection
  // without points.
  EXPECT_EQ(level.GetNamedSelectionByName("hip")->NPoints(), 5);
  EXPECT_EQ(level.GetNamedSelectionByName("knee")->NPoints(), 0);
  // The step 0.1 times the scale 2, with its sign turned because X is inverted.
  EXPECT_STREQ(level.GetNamedProperty("Xstep"), "-0.2");
  EXPECT_STREQ(level.GetNamedProperty("step"), "0");
  ASSERT_EQ(importer.LoadFrame(in, nullptr), 0);
  AnimationPhase phase(&level);
  ApplyFrame(level, importer, phase, 2.0f, true, false, false);
  // The tip (0, 1, 0) moved by 0.5 along x, scaled by 2, x inverted.
  EXPECT_EQ(ModelDump::Vec(phase[1]), "-1 2 0");
}

} // namespace
