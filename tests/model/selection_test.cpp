/*
 * Checks the byte weights per point and flags per face that a selection keeps for a level. Each
 * test builds a small level, attaches selections to it by pointer, fills their arrays directly or
 * through setters, runs an operation and compares the resulting entries. The arrays take their
 * sizes from the level when the selection is made, so points and faces are added first; later
 * growth of the level reaches them through a validate call.
 */
#include "modellib/ObjectData.hpp"
#include "tests/common/MessageCapture.hpp"
#include "tests/model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

TEST(Selection, FollowsTheLevelCountsWhenValidated)
{
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  AddFace(level, {0, 1, 2});
  AddFace(level, {2, 1, 0});
  Selection sel(&level);
  EXPECT_EQ(Weights(sel), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Flags(sel), (std::vector<int>{0, 0}));
  level.Points().Resize(4); // the level grows without telling the selection
  EXPECT_EQ(sel.Weights().Size(), 3);
  // Index 3 is a point of the level but lies past the three stored weights, so the read gives 0
  // instead of touching the array.
  EXPECT_EQ(sel.PointWeight(3), 0);
  sel.Validate();
  EXPECT_EQ(Weights(sel), (std::vector<int>{0, 0, 0, 0}));
  // The argument is a minimum size of its own: the weights grow to 6 although the level has only 4
  // points.
  sel.ValidatePoints(6); // at least 6
  EXPECT_EQ(sel.Weights().Size(), 6);
}

// A weight is stored as w * 255 rounded to a byte, so 0.5 gives 127.5 and then 128. Values outside
// 0 to 1 end at 0 or 255, and NaN is stored as 0.
TEST(Selection, PointWeightRoundsToEvenAndClamps)
{
  const struct
  {
    float w;
    int stored;
  } cases[] = {
    {0.5f, 128}, {1.2f, 255}, {-0.1f, 0}, {1.0f, 255}, {0.0f, 0}, {1.0f / 255, 1},
    {0.002f, 1}, // 0.51 rounds up
    {1e30f, 255}, {-1e30f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  ObjectData level;
  AddPoints(level, {{0, 0, 0}});
  Selection sel(&level);
  for (const auto &c : cases)
  {
    sel.SetPointWeight(0, c.w);
    EXPECT_EQ(sel.PointWeight(0), c.stored) << c.w;
  }
  sel.SetPointWeight(-1, 1); // outside the points: ignored
  sel.SetPointWeight(1, 1);
  EXPECT_EQ(sel.Weights().Size(), 1);
}

// On weights, += and -= saturate (200 + 100 gives 255, 100 - 200 gives 0), &= takes the smaller
// and |= the larger. Face flags are combined as true or false and come out as 0 or 1: 5 |= 3 gives
// 1, not the bitwise 7.
TEST(Selection, SetOperations)
{
  // Weights and face flags of this (a) and the other (b) selection, the results of
  // +=, -=, &= and |=.
  const struct
  {
    int a, b, add, sub, both, either;
  } weights[] = {
    {200, 100, 255, 100, 100, 200}, {100, 200, 255, 0, 100, 200}, {0, 0, 0, 0, 0, 0},
    {255, 255, 255, 0, 255, 255},   {0, 7, 7, 0, 0, 7},            {7, 0, 7, 7, 0, 7},
  };
  const struct
  {
    int a, b, add, sub, both, either;
  } flags[] = {
    {1, 1, 1, 0, 1, 1}, {1, 0, 1, 1, 0, 1}, {0, 1, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 0}, {5, 3, 1, 0, 1, 1},
  };
  const int n = int(std::size(weights));
  ObjectData level;
  level.ReservePoints(n);
  // Only the number of faces matters here, one for each flag case, so they need no vertices.
  for (size_t f = 0; f < std::size(flags); ++f) AddFace(level, {});
  Selection a(&level), b(&level);
  for (int i = 0; i < n; ++i)
  {
    a.Weights()[i] = uint8_t(weights[i].a);
    b.Weights()[i] = uint8_t(weights[i].b);
  }
  for (size_t i = 0; i < std::size(flags); ++i)
  {
    a.FaceFlagArray()[int(i)] = uint8_t(flags[i].a);
    b.FaceFlagArray()[int(i)] = uint8_t(flags[i].b);
  }
  for (int op = 0; op < 4; ++op)
  {
    // Each operator changes its left side, so it works on a fresh copy and a keeps the input
    // values for the next one.
    Selection r(a);
    if (op == 0) r += b;
    else if (op == 1) r -= b;
    else if (op == 2) r &= b;
    else r |= b;
    for (int i = 0; i < n; ++i)
    {
      const int expected[] = {weights[i].add, weights[i].sub, weights[i].both, weights[i].either};
      EXPECT_EQ(r.PointWeight(i), expected[op]) << "op " << op << " weight case " << i;
    }
    for (size_t i = 0; i < std::size(flags); ++i)
    {
      const int expected[] = {flags[i].add, flags[i].sub, flags[i].both, flags[i].either};
      EXPECT_EQ(r.FaceFlag(int(i)), expected[op]) << "op " << op << " flag case " << i;
    }
  }
}

TEST(Selection, SetOperationsStayInsideBothArrays)
{
  // the other selection may be shorter (not validated) or longer (another level)
  ObjectData small, large;
  small.ReservePoints(2);
  large.ReservePoints(5);
  Selection s(&small), l(&large);
  l.SelectAll();
  s += l;
  EXPECT_EQ(Weights(s), (std::vector<int>{255, 255}));
  Selection shortOther(&small);
  // Shrinking the array by hand leaves the other selection without an entry for point 1; the 9
  // that t holds there must survive the |=.
  shortOther.Weights().Resize(1);
  shortOther.Weights()[0] = 255;
  Selection t(&small);
  t.Weights()[1] = 9;
  t |= shortOther;
  EXPECT_EQ(Weights(t), (std::vector<int>{255, 9}));
}

TEST(Selection, InvertAndSelectAll)
{
  ObjectData level;
  level.ReservePoints(3);
  AddFace(level, {});
  Selection sel(&level);
  sel.Weights()[0] = 255;
  sel.Weights()[1] = 1;
  // Each weight w becomes 255 - w, so 255, 1, 0 turn into 0, 254, 255. Two of them are non-zero,
  // which is what NPoints counts below.
  sel.Invert();
  EXPECT_EQ(Weights(sel), (std::vector<int>{0, 254, 255}));
  EXPECT_EQ(Flags(sel), (std::vector<int>{1}));
  EXPECT_EQ(sel.NPoints(), 2);
  EXPECT_EQ(sel.NFaces(), 1);
  sel.Clear();
  EXPECT_TRUE(sel.IsEmpty());
  sel.SelectAll();
  EXPECT_EQ(Weights(sel), (std::vector<int>{255, 255, 255}));
}

TEST(Selection, SaveAndLoadBytes)
{
  ObjectData level;
  level.ReservePoints(3);
  AddFace(level, {});
  AddFace(level, {});
  Selection sel(&level);
  sel.Weights()[0] = 255;
  sel.Weights()[1] = 1;
  sel.FaceFlagArray()[1] = 7;
  std::stringstream bytes;
  sel.Save(bytes);
  // Weights are written negated modulo 256 (255 as 01, 1 as ff, 0 as 00), followed by the face
  // flags unchanged. The explicit length keeps the zero bytes from ending the string.
  EXPECT_EQ(bytes.str(), std::string("\x01\xff\x00\x00\x07", 5));

  Selection back(&level);
  bytes.str(std::string("\x01\xff\x00\x00\x07XY!", 8));
  // The arguments are the point count, the stream, the face count and the number of trailing bytes
  // to skip, here X and Y.
  back.Load(3, bytes, 2, 2);
  EXPECT_EQ(Weights(back), (std::vector<int>{255, 1, 0}));
  EXPECT_EQ(Flags(back), (std::vector<int>{0, 7}));
  EXPECT_EQ(bytes.get(), '!'); // the skip count was passed over

  // a stream that ends early: missing point bytes give 0, missing face bytes stay
  Selection cut(&level);
  // Non-zero values are set beforehand to tell overwritten entries from untouched ones: the 50
  // becomes 0 when its byte is missing, while the 3 stays.
  cut.Weights()[2] = 50;
  cut.FaceFlagArray()[1] = 3;
  std::stringstream shortBytes(std::string("\x01\x01", 2));
  cut.Load(3, shortBytes, 2, 0);
  EXPECT_TRUE(shortBytes.fail());
  EXPECT_EQ(Weights(cut), (std::vector<int>{255, 255, 0}));
  EXPECT_EQ(Flags(cut), (std::vector<int>{0, 3}));
}

// The sum of position times weight / 255 is divided by the number of points with a non-zero
// weight, not by the sum of weights. For 255 and 128 that is 2 * 128 / 255 / 2, about 0.502. With
// nothing selected the centre is zero.
TEST(Selection, CenterCountsPointsNotWeights)
{
  const struct
  {
    int w0, w1;
    float x;
  } cases[] = {{255, 255, 1.0f}, {255, 128, 0.50196081f}, {0, 255, 2.0f}, {0, 0, 0.0f}};
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {2, 0, 0}});
  for (const auto &c : cases)
  {
    Selection sel(&level);
    sel.Weights()[0] = uint8_t(c.w0);
    sel.Weights()[1] = uint8_t(c.w1);
    Vector3P centre = sel.GetCenter();
    EXPECT_FLOAT_EQ(centre.X(), c.x) << c.w0 << " " << c.w1;
    EXPECT_EQ(centre.Y(), 0.0f);
  }
}

TEST(Selection, FacesFromPointsAndBack)
{
  ObjectData level;
  level.ReservePoints(4);
  AddFace(level, {0, 1, 2});
  AddFace(level, {1, 2, 3});
  AddFace(level, {}); // no vertices: selected by any point selection
  Selection sel(&level);
  sel.Weights()[0] = sel.Weights()[1] = sel.Weights()[2] = 10;
  // A face is selected when all its points have a non-zero weight, however small. Face 1 stays out
  // because point 3 has weight 0.
  sel.SelectFacesFromPoints();
  EXPECT_EQ(Flags(sel), (std::vector<int>{1, 0, 1}));
  Selection faces(&level);
  faces.SetFaceSelected(1);
  faces.SelectPointsFromFaces();
  EXPECT_EQ(Weights(faces), (std::vector<int>{0, 255, 255, 255}));
}

TEST(Selection, DeletingOutsideTheArrayReportsAndKeepsAll)
{
  ObjectData level;
  level.ReservePoints(2);
  Selection sel(&level);
  sel.Weights()[1] = 5;
  MessageCapture capture;
  sel.DeletePoint(2);
  sel.DeleteFace(0);
  // Both calls must report, and the assertion ends the test before lines[0] is read from an empty
  // list.
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[0].kind, "failure");
  EXPECT_EQ(capture.lines[0].text, std::string(ArraySourceName) + "(844) : Array index out of range");
  EXPECT_EQ(Weights(sel), (std::vector<int>{0, 5}));
  sel.DeletePoint(0);
  EXPECT_EQ(Weights(sel), (std::vector<int>{5}));
}

TEST(Selection, PermuteMovesEntries)
{
  ObjectData level;
  level.ReservePoints(3);
  Selection sel(&level);
  sel.Weights()[0] = 1;
  sel.Weights()[1] = 2;
  sel.Weights()[2] = 3;
  const int map[] = {2, 0, 1};
  // map[i] is the new index of entry i: 1 goes to slot 2, 2 to slot 0 and 3 to slot 1. Reading the
  // map the other way round would give 3, 1, 2.
  sel.PermutePoints(map);
  EXPECT_EQ(Weights(sel), (std::vector<int>{2, 3, 1}));
}

} // namespace
