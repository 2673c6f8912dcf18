/*
 * Checks the face accessor in its two states: attached, where reads and writes go to a face of a
 * level, and detached, where it works on a face of its own until CopyTo, CopyToFace or an
 * assignment writes that into a level. The tests build small levels, add faces by point index and
 * compare with values worked out by hand. Positions stay in the level, so moving a point changes
 * what an existing accessor computes. UV coordinates depend on the state too: an attached face
 * uses the level's active set, a detached one a cache of sets with an active id of its own.
 */
#include "modellib/FaceT.hpp"
#include "modellib/ObjectData.hpp"
#include "tests/model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

// Joins the point indices in vertex order with single spaces, so one string comparison covers
// count, order and values; a face without vertices gives an empty string.
std::string Points(const FaceT &f)
{
  std::string s;
  for (int k = 0; k < f.N(); ++k) s += (k ? " " : "") + std::to_string(f.GetPoint(k));
  return s;
}

TEST(FaceT, SetFlagBits)
{
  // The mask is cleared first and the value then or-ed in: 0x1234 without 0xF0 is 0x1204, and with
  // 0x50 it is 0x1254. The value is not cut to the mask, as the last case shows: mask 0x0F, value
  // 0xFF, result 0xFF.
  const struct
  {
    FaceFlags flags, mask, value, result;
  } cases[] = {
    {0x1234, 0xF0, 0x50, 0x1254}, {0x1234, 0, 0x1, 0x1235}, {0xFFFFFFFF, 0xFFFFFFFF, 0, 0}, {0, 0x0F, 0xFF, 0xFF},
  };
  ObjectData level;
  FaceT f;
  f.CreateNew(&level);
  for (const auto &c : cases)
  {
    f.SetFlags(c.flags);
    f.SetFlagBits(c.mask, c.value);
    EXPECT_EQ(f.GetFlags(), c.result) << std::hex << c.flags << " " << c.mask << " " << c.value;
  }
}

TEST(FaceT, ShiftVerticesCarriesVertexData)
{
  for (int n : {3, 4})
  {
    ObjectData level;
    level.ReservePoints(4);
    FaceT f(&level, n == 3 ? AddFace(level, {0, 1, 2}) : AddFace(level, {0, 1, 2, 3}));
    for (int k = 0; k < n; ++k)
    {
      f.SetNormal(k, 10 + k);
      f.SetUV(k, float(k), float(-k));
    }
    f.ShiftVertices();
    // The first three vertices rotate by one place and a quad's fourth stays where it is. Normal
    // and UV move with their vertex, so slot 0 now has normal 11, which vertex 1 was given above.
    EXPECT_EQ(Points(f), n == 3 ? "1 2 0" : "1 2 0 3");
    EXPECT_EQ(f.GetNormal(0), 11);
    EXPECT_EQ(f.GetU(1), 2.0f);
    EXPECT_EQ(f.GetV(2), 0.0f);
  }
}

TEST(FaceT, EdgesAndPoints)
{
  ObjectData level;
  level.ReservePoints(4);
  FaceT tri(&level, AddFace(level, {0, 1, 2}));
  FaceT other(&level, AddFace(level, {2, 1, 3}));
  // Edges have a direction and include the closing one: in (0 1 2) the edge 2 to 0 is found, while
  // 0 to 2 is not.
  const struct
  {
    int a, b;
    bool contains;
  } edges[] = {{0, 1, true}, {1, 0, false}, {2, 0, true}, {1, 2, true}, {0, 2, false}, {0, 3, false}};
  for (const auto &e : edges) EXPECT_EQ(tri.ContainsEdge(e.a, e.b), e.contains) << e.a << "->" << e.b;
  EXPECT_EQ(tri.FindPoint(2), 2);
  EXPECT_EQ(tri.FindPoint(3), -1);
  int d = -1, c = -1;
  ASSERT_TRUE(tri.FindReversedEdge(other, d, c));
  // The common edge runs 1 to 2 in tri and 2 to 1 in other. In tri a vertex's position equals its
  // point number, so these two values read the same either way.
  EXPECT_EQ(d, 1);
  EXPECT_EQ(c, 2);
  int i, a, oc, j;
  ASSERT_TRUE(tri.SharedEdge(other, i, a, oc, j));
  // i and a are vertex positions in tri, oc and j in other; i pairs with oc and a with j.
  // Comparing points rather than positions leaves open which end comes first.
  EXPECT_EQ(tri.GetPoint(i), other.GetPoint(oc));
  EXPECT_EQ(tri.GetPoint(a), other.GetPoint(j));
  FaceT far(&level, AddFace(level, {3, 3, 3}));
  EXPECT_FALSE(tri.SharedEdge(far, i, a, oc, j));
}

TEST(FaceT, Geometry)
{
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.5f, 1}});
  FaceT tri(&level, AddFace(level, {0, 1, 2}));
  FaceT square(&level, AddFace(level, {0, 1, 3, 2}));
  // bent and concave name the same points; they differ by where point 4 lies when each is checked.
  // It starts at height 1, is moved into the plane for the concave check and goes back up before
  // the last one.
  FaceT bent(&level, AddFace(level, {0, 1, 4, 2}));
  FaceT concave(&level, AddFace(level, {0, 1, 4, 2}));
  level.Point(4).SetPosition(Vector3P(0.25f, 0.25f, 0)); // pulls the quad in: concave
  FaceT line(&level, AddFace(level, {0, 1, 1}));
  EXPECT_FLOAT_EQ(tri.Area(), 0.5f);
  EXPECT_FLOAT_EQ(square.Area(), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(square.Perimeter(), 4.0f);
  Vector3P n = tri.CalculateNormal();
  EXPECT_FLOAT_EQ(n.Z(), 1.0f);
  // The sum is not normalised: the edges at each corner of the unit square have a cross product of
  // length 1, and the four corners make 4.
  EXPECT_FLOAT_EQ(square.NormalSum().Z(), 4.0f);
  EXPECT_TRUE(tri.IsConvexPlanar());
  EXPECT_TRUE(square.IsConvexPlanar());
  EXPECT_FALSE(concave.IsConvexPlanar());
  Vector3P degenerate = line.CalculateNormal(); // no length: left as it is
  EXPECT_EQ(degenerate.SquareSize(), 0.0f);
  level.Point(4).SetPosition(Vector3P(0.5f, 0.5f, 1));
  EXPECT_FALSE(bent.IsConvexPlanar());
}

TEST(FaceT, VertexNormalIsAreaOrAngleWeighted)
{
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  FaceT tri(&level, AddFace(level, {0, 1, 2}));
  EXPECT_FLOAT_EQ(tri.VertexNormal(0).Z(), 4.0f); // cross of the two edges
  // The flag belongs to the point, not the face. With it the normal's length is the corner's angle
  // in radians, pi / 2 for this right angle, instead of 4.
  level.Point(0).flags = PointFlagAngleWeightedNormal;
  EXPECT_NEAR(tri.VertexNormal(0).Z(), 3.14159265f / 2, 1e-5f);
}

TEST(FaceT, DetachedCopyCarriesEveryUVSet)
{
  ObjectData src, dst;
  AddPoints(src, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  FaceT face(&src, AddFace(src, {0, 1, 2}));
  face.SetTexture("Data\\Wall.paa");
  src.AddUVSet(7);
  face.SetUV(1, 0.5f, 0.25f);                 // set 0 is active
  src.GetUVSet(7)->Set(1, 0, {0.75f, 1.5f}); // set 7
  FaceT copy(face);
  EXPECT_TRUE(copy.IsDetached());
  EXPECT_EQ(copy.GetU(1), 0.5f); // a detached copy works on set 0
  copy.SetActiveId(7);
  EXPECT_EQ(copy.GetV(1), 1.5f);
  EXPECT_STREQ(copy.GetTexture(), "Data\\Wall.paa");

  dst.ReservePoints(3);
  // The target face starts without vertices; CopyTo has to give it the count as well as the
  // points. The indices are carried over unchanged, so dst needs its three points first.
  FaceT target(&dst, AddFace(dst, {}));
  ASSERT_EQ(dst.GetUVSet(7), nullptr);
  copy.CopyTo(target);
  ASSERT_NE(dst.GetUVSet(7), nullptr);
  // Set 7 is the copy's active one here, yet set 0 must arrive as well: the active id does not
  // limit what is copied.
  EXPECT_EQ(dst.GetUVSet(7)->Get(1, 0).u, 0.75f);
  EXPECT_EQ(dst.GetUVSet(0)->Get(1, 0).v, 0.25f);
  EXPECT_EQ(Points(target), "0 1 2");

  // attached to attached across levels does the same
  ObjectData third;
  third.ReservePoints(3);
  FaceT t3(&third, AddFace(third, {}));
  face.CopyTo(t3);
  EXPECT_EQ(third.GetUVSet(7)->Get(1, 0).v, 1.5f);
  // Compares the references, not the text: both levels must share one texture string.
  EXPECT_EQ(third.Face(0).texture.GetRef(), src.Face(0).texture.GetRef());
}

TEST(FaceT, CopyToFaceOfTheSameLevel)
{
  ObjectData level;
  level.ReservePoints(3);
  level.AddUVSet(2);
  FaceT face(&level, AddFace(level, {0, 1, 2}));
  AddFace(level, {});
  level.GetUVSet(2)->Set(2, 0, {3, 4});
  face.SetFlags(9);
  face.CopyToFace(1);
  EXPECT_EQ(FacePoints(level, 1), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(level.Face(1).flags, 9u);
  EXPECT_EQ(level.GetUVSet(2)->Get(2, 1).v, 4.0f);

  FaceT temp;
  // The temporary face is tied to the level without being one of its faces, which is how
  // CopyToFace(0) below knows where to write.
  temp.CreateTemp(&level);
  temp.SetN(3);
  temp.SetPoint(0, 2);
  temp.SetActiveId(5);
  temp.SetUV(0, 8, 9);
  temp.CopyToFace(0); // makes the set 5 the cache holds
  EXPECT_EQ(level.Face(0).vs[0].point, 2);
  EXPECT_EQ(level.GetUVSet(5)->Get(0, 0).u, 8.0f);
}

TEST(FaceT, UVCacheSlotsForEveryId)
{
  // ids that share a home slot, negative ids and the readers' placeholder all find a
  // slot inside the cache and keep their coordinates
  ObjectData level;
  FaceT f;
  f.CreateTemp(&level);
  // 0, 11 and 22 all have home slot 0, and -1 and -12 both have slot 10, so the later ones must
  // find another free slot. The lowest int is written as a subtraction because its digits alone do
  // not fit an int.
  const int ids[] = {0, 11, 22, -1, -12, PlaceholderUVSetId, -2147483647 - 1, 5, 6, 7, 8};
  // The ids have to fill the cache exactly; with a slot left free, the 12th id below would not
  // need to displace one.
  static_assert(std::size(ids) == FaceUVCacheSlots);
  for (int k = 0; k < FaceUVCacheSlots; ++k)
  {
    f.SetActiveId(ids[k]);
    f.SetUV(0, float(k), 0);
  }
  // Reading starts after the last write, so an id that had taken another's slot would show up as a
  // wrong number.
  for (int k = 0; k < FaceUVCacheSlots; ++k)
  {
    f.SetActiveId(ids[k]);
    EXPECT_EQ(f.GetU(0), float(k)) << ids[k];
  }
  VertexData data;
  f.GetVertexData(0, data);
  EXPECT_EQ(data.uvs.Size(), FaceUVCacheSlots);
  // a 12th id takes over the slot of its id mod 11 (33: slot 0, which held id 0 with
  // u = 0); the old coordinates stay until written
  EXPECT_EQ(TempFace::HomeSlot(33), 0);
  EXPECT_EQ(TempFace::HomeSlot(-1), 10);
  f.SetActiveId(33);
  EXPECT_EQ(f.GetU(0), 0.0f);
  f.SetActiveId(0); // id 0 is gone from the cache and takes slot 0 back
  f.SetUV(0, 1, 1);
  f.SetActiveId(33);
  EXPECT_EQ(f.GetU(0), 1.0f);
}

TEST(FaceT, AttachedWritesWithoutActiveSetMakeANewSet)
{
  ObjectData level;
  level.ReservePoints(1);
  FaceT f(&level, AddFace(level, {0}));
  level.ActivateUVSet(nullptr);
  EXPECT_EQ(f.GetU(0), 0.0f);
  f.SetUV(0, 0.5f, 0.5f);
  EXPECT_EQ(level.NUVSets(), 2);
  // The level already has set 0, so the write with no active set adds a second one, with id 1, and
  // puts the value there.
  EXPECT_EQ(level.GetUVSetAt(1)->GetId(), 1);
  EXPECT_EQ(level.GetUVSetAt(1)->Get(0, 0).u, 0.5f);
}

TEST(FaceT, RepeatedVertices)
{
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
  // the quad (p, p, q, r) loses its second vertex; vertex data of 0, 1, 2 stay
  FaceT quad(&level, AddFace(level, {0, 0, 1, 2}));
  for (int k = 0; k < 4; ++k) quad.SetNormal(k, k);
  EXPECT_TRUE(quad.RemoveRepeatedPoints());
  EXPECT_EQ(Points(quad), "0 1 2");
  // Point 1 had normal 2 in the old third vertex, but 1 is expected: the points close up while
  // normals stay in their slots.
  EXPECT_EQ(quad.GetNormal(1), 1);
  // The repeated point 0 is not in neighbouring vertices, so nothing is removed; nor is a triangle
  // reduced below three vertices.
  FaceT diagonal(&level, AddFace(level, {0, 1, 0, 2}));
  EXPECT_FALSE(diagonal.RemoveRepeatedPoints());
  FaceT tri(&level, AddFace(level, {0, 0, 1}));
  EXPECT_FALSE(tri.RemoveRepeatedPoints());

  // x is the limit for two vertices being too close: 0 still catches points at the same position,
  // such as 4 and 0, while at -1 no distance is small enough and repeated indices alone count.
  const struct
  {
    std::initializer_list<int> points;
    bool repair;
    float x;
    bool result;
    const char *after;
  } cases[] = {
    {{0, 1, 2, 3}, true, 0.0f, true, "0 1 2 3"},
    {{0, 1, 2, 2}, false, -1.0f, false, "0 1 2 2"},
    {{0, 1, 2, 3}, true, 2.0f, false, "0 2 3"},    // vertex 1 goes, then 0 and 2 are close in a triangle
    {{0, 1, 2, 4}, true, 0.0f, true, "0 1 2"},     // 4 lies on 0: the last vertex goes
    {{0, 1, 1, 2}, true, -1.0f, true, "0 1 2"},
    {{0, 1, 2}, true, -1.0f, true, "0 1 2"},
    {{0, 0, 0}, true, -1.0f, false, "0 0 0"},      // no normal
  };
  for (const auto &c : cases)
  {
    FaceT f(&level, AddFace(level, c.points));
    EXPECT_EQ(f.CheckRepeatedVertices(c.repair, c.x), c.result) << c.after;
    EXPECT_EQ(Points(f), c.after);
  }
}

TEST(FaceT, MappingAcrossASharedEdge)
{
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  FaceT a(&level, AddFace(level, {0, 1, 2}));
  FaceT b(&level, AddFace(level, {2, 1, 3}));
  const float ua[] = {0, 1, 0}, va[] = {0, 0, 1};
  for (int k = 0; k < 3; ++k) a.SetUV(k, ua[k], va[k]);
  const float ub[] = {2, 3, 3}, vb[] = {1, 0, 1}; // b's mapping lies 2 off in u
  for (int k = 0; k < 3; ++k) b.SetUV(k, ub[k], vb[k]);
  EXPECT_FALSE(a.HasSameMappingAcross(b));
  // At both shared points b's u is 2 more than a's, 2 against 0 and 3 against 1, so one shift by
  // -2 fits both and takes b's third vertex from 3 to 1.
  EXPECT_TRUE(a.AlignMappingAcross(b));
  EXPECT_TRUE(a.HasSameMappingAcross(b));
  EXPECT_FLOAT_EQ(b.GetU(2), 1.0f);
  // Point 2 is now off by 0.5 and point 1 by 0, and no single shift can close both gaps.
  b.SetU(0, 0.5f); // now the offsets differ along the edge
  EXPECT_FALSE(a.AlignMappingAcross(b));
}

TEST(FaceT, PointNotBelowPlane)
{
  const struct
  {
    Vector3P p;
    bool result;
  } cases[] = {
    {{0, 0, -0.0005f}, true}, {{0, 0, -0.002f}, false}, {{0, 0, 5}, true}, {{7, 7, 0}, true},
  };
  for (const auto &c : cases) EXPECT_EQ(PointNotBelowPlane(c.p, Vector3P(0, 0, 1), 0), c.result) << c.p.Z();
}

TEST(FaceT, AssignmentAndPool)
{
  ObjectData level;
  level.ReservePoints(3);
  FaceT attached(&level, AddFace(level, {0, 1, 2}));
  attached.SetMaterial("m.rvmat");
  FaceT temp;
  temp.CreateTemp(&level);
  temp = attached; // detached target: a copy
  EXPECT_TRUE(temp.IsDetached());
  EXPECT_EQ(Points(temp), "0 1 2");
  temp.SetPoint(0, 2);
  FaceT other(&level, AddFace(level, {}));
  other = temp; // attached target: written into its face
  EXPECT_FALSE(other.IsDetached());
  EXPECT_EQ(FacePoints(level, 1), (std::vector<int>{2, 1, 2}));
  EXPECT_STREQ(level.Face(1).material, "m.rvmat");
  temp = temp;
  EXPECT_EQ(Points(temp), "2 1 2");
  FaceT empty;
  FaceT fromNothing(empty); // an accessor on nothing copies as an empty face
  EXPECT_EQ(fromNothing.N(), 0);
  int before = FacePoolFreeCount();
  {
    FaceT a(temp), b(temp);
  }
  // Both copies give their blocks back at the closing brace, so the free count can grow by two at
  // most.
  EXPECT_LE(FacePoolFreeCount(), before + 2);
}

} // namespace

namespace
{

TEST(FaceT, PoolFreesOneBlockInEleven)
{
  // of any 22 blocks given back in a row, exactly 2 are freed and 20 kept for reuse
  ObjectData level;
  const int n = 2 * (FacePoolKeepCount + 1);
  std::vector<FaceT> faces(n);
  for (FaceT &f : faces) f.CreateTemp(&level);
  // Read after the faces are created, since creating them may take blocks from the pool. The
  // length of two full cycles makes the result independent of where earlier tests left the cycle.
  int before = FacePoolFreeCount();
  faces.clear();
  EXPECT_EQ(FacePoolFreeCount() - before, n - 2);
}

TEST(FaceT, VertexCountsBeyondTheSlotsStayInsideTheFace)
{
  // a damaged count never reads or writes past the four vertex slots
  ObjectData level;
  AddPoints(level, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  FaceT f(&level, AddFace(level, {0, 1, 2, 3}));
  f.SetN(MaxFaceVertices + 3);
  EXPECT_FLOAT_EQ(f.Area(), 2.0f / 3.0f);
  EXPECT_EQ(f.FindPoint(9), -1);
  EXPECT_FALSE(f.CheckRepeatedVertices(true, 0));
  FaceT copy(f);
  // The damaged count is copied as it is; the limit applies where vertices are visited.
  EXPECT_EQ(copy.N(), MaxFaceVertices + 3);
  // These calls have no expectations of their own: they walk the face's vertices with the
  // excessive count and must stay within its slots.
  level.GetSelection().SelectAll();
  level.GetSelection().SelectPointsFromFaces();
  level.SelectFacesFromPoints();
  level.SyncPointsToFaces();
  // A negative count acts as no vertices at all, hence a perimeter of 0.
  f.SetN(-2);
  EXPECT_EQ(f.Perimeter(), 0.0f);
  level.DeletePoint(0); // a face with no used vertex does not use the point
  EXPECT_EQ(level.NFaces(), 1);
}

} // namespace
