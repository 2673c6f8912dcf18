// Queries and geometry of a face: edges, normals, area, convexity, repeated vertices and
// mapping across a shared edge. All in single precision.
#include "modellib/FaceT.hpp"

#include "modellib/ObjectData.hpp"

#include <cmath>

namespace KorvaneLib
{

// The root is taken as s times its inverse root, for example 4 * 0.5 = 2. Tiny squares return 0
// first, because the inverse root of zero is not finite.
static float Length(const Vector3P &v)
{
  float s = v.SquareSize();
  return s <= SmallestNormalFloat ? 0.0f : s * InvSqrt(s);
}

int FaceT::FindPoint(int point) const
{
  int n = UsedN();
  for (int k = 0; k < n; ++k)
    if (GetPoint(k) == point) return k;
  return -1;
}

// The edge has a direction, from a to the b that follows it. A face 5, 6, 7 contains 5-6 and,
// round the end, 7-5, but not 6-5.
bool FaceT::ContainsEdge(int a, int b) const
{
  int n = UsedN();
  for (int k = 0; k < n; ++k)
    if (GetPoint(k) == b && GetPoint(Wrap(k - 1)) == a) return true;
  return false;
}

// Two faces wound the same way run along a common edge in opposite directions, so the other face
// is asked for the edge swapped. d and c are left alone when nothing is found.
bool FaceT::FindReversedEdge(const FaceT &other, int &d, int &c) const
{
  int n = UsedN();
  for (int k = 0; k < n; ++k)
  {
    int pd = GetPoint(Wrap(k - 1)), pc = GetPoint(k);
    if (other.ContainsEdge(pc, pd))
    {
      d = pd;
      c = pc;
      return true;
    }
  }
  return false;
}

// Gives vertex numbers, not points: i meets c and a meets j. For faces 1, 2, 3 and 3, 2, 4 the
// edge is 2-3, with i = 2, a = 1, c = 0 and j = 1.
bool FaceT::SharedEdge(const FaceT &other, int &i, int &a, int &c, int &j) const
{
  int n = UsedN(), m = other.UsedN();
  for (int vi = 0; vi < n; ++vi)
  {
    int va = Wrap(vi - 1);
    for (int vj = 0; vj < m; ++vj)
    {
      int vc = other.Wrap(vj - 1);
      if (other.GetPoint(vc) == GetPoint(vi) && other.GetPoint(vj) == GetPoint(va))
      {
        i = vi;
        a = va;
        c = vc;
        j = vj;
        return true;
      }
    }
  }
  return false;
}

Vector3P FaceT::Position(int k) const
{
  // Wrapping here lets callers pass k - 1 and k + 1 at either end of the face.
  return _owner->Point(GetPoint(Wrap(k))).Position();
}

float FaceT::Perimeter() const
{
  float sum = 0;
  int n = UsedN();
  for (int k = 0; k < n; ++k) sum += Length(Position(k) - Position(k - 1));
  return sum;
}

// The doubled area vector of the triangle of vertices k-1, k and k+1.
static Vector3P CornerCross(const FaceT &f, int k)
{
  Vector3P prev = f.Position(k - 1);
  return (f.Position(k) - prev).CrossProduct(f.Position(k + 1) - prev);
}

Vector3P FaceT::NormalSum() const
{
  Vector3P sum(0, 0, 0);
  int n = UsedN();
  // Using every corner lets a bent quad average its corner normals; a corner with coinciding
  // points adds nothing.
  for (int k = 0; k < n; ++k) sum += CornerCross(*this, k);
  return sum;
}

Vector3P FaceT::CalculateNormal() const
{
  return NormalSum().Normalized();
}

Vector3P FaceT::VertexNormal(int k) const
{
  Vector3P p = Position(k);
  Vector3P e1 = Position(k - 1) - p, e2 = Position(k + 1) - p;
  Vector3P c = e2.CrossProduct(e1);
  // The plain cross product is twice the corner triangle's area long, so larger faces weigh more
  // when normals are summed. With the flag the weight is the corner angle instead, about 1.57 for
  // a right angle.
  if (!(_owner->Point(GetPoint(Wrap(k))).flags & PointFlagAngleWeightedNormal)) return c;
  float angle = float(std::acos(double(e1.CosAngle(e2))));
  return c.Normalized() * angle;
}

float FaceT::Area() const
{
  float sum = 0;
  int n = UsedN();
  for (int k = 0; k < n; ++k) sum += Length(CornerCross(*this, k));
  return sum * (1.0f / 6.0f);
}

bool FaceT::IsConvexPlanar() const
{
  Vector3P normal = CalculateNormal();
  int n = UsedN();
  for (int k = 0; k < n; ++k)
    if ((CornerCross(*this, k).Normalized() - normal).SquareSize() > 0.01f) return false;
  return true;
}

bool FaceT::CheckRepeatedVertices(bool repair, float x)
{
  int n = N();
  if (n != 3 && n != 4) return false;
  float normal2 = CalculateNormal().SquareSize();
  // Written as a negated comparison so that a NaN normal is refused too.
  if (!(normal2 >= 0.00001f) || !std::isfinite(normal2)) return false;
  for (int j = 0; j < N(); ++j)
  {
    for (int l = j + 1; l < N(); ++l)
    {
      float d2 = Position(j).Distance2(Position(l));
      // A negative x switches the distance test off, leaving equal point indices and non-finite
      // distances as repeats.
      bool repeat = GetPoint(j) == GetPoint(l) || (x >= 0 && d2 <= x * x) || !std::isfinite(d2);
      if (!repeat) continue;
      bool neighbours = l == j + 1 || (j == 0 && l == N() - 1);
      // Only a quad can lose a vertex and remain a face, and only when the pair is adjacent; equal
      // opposite corners mean a folded quad. After one repair the face is a triangle, so a further
      // repeat returns false with the face already shortened.
      if (!repair || N() < 4 || !neighbours) return false;
      // Vertex l is dropped by moving the later ones down: A, B, B, C becomes A, B, C.
      for (int k = l; k < N() - 1; ++k) CopyVertex(k, k + 1);
      SetN(N() - 1);
      l = j; // search the pairs of vertex j again
    }
  }
  return true;
}

bool FaceT::RemoveRepeatedPoints()
{
  // Equal opposite points fold the quad onto itself, and dropping a neighbour cannot mend that.
  if (N() == 4 && (GetPoint(0) == GetPoint(2) || GetPoint(1) == GetPoint(3))) return false;
  for (int i = 0; i < UsedN();)
  {
    int prev = i == 0 ? UsedN() - 1 : i - 1;
    if (GetPoint(i) != GetPoint(prev))
    {
      ++i;
      continue;
    }
    // i does not advance after a removal, so the point moved into its place is compared as well. A
    // triangle has no vertex to spare.
    if (UsedN() < 4) return false;
    for (int k = i; k < UsedN() - 1; ++k) SetPoint(k, GetPoint(k + 1));
    SetN(N() - 1);
  }
  return true;
}

bool FaceT::HasSameMappingAcross(const FaceT &other) const
{
  int i, a, c, j;
  // Called on other, so i and a number other's vertices while c and j number this face's.
  if (!other.SharedEdge(*this, i, a, c, j)) return false;
  // other's vertex i meets this face's vertex c, other's vertex a meets vertex j
  return std::fabs(other.GetU(i) - GetU(c)) < 0.01f && std::fabs(other.GetV(i) - GetV(c)) < 0.01f &&
         std::fabs(other.GetU(a) - GetU(j)) < 0.01f && std::fabs(other.GetV(a) - GetV(j)) < 0.01f;
}

// True when |d| lies farther than 0.01 from both its floor and its ceiling.
static bool OffWhole(float d)
{
  float m = std::fabs(d);
  // 2.3 is off whole; 0.995 is not, being 0.005 below 1.
  return m - std::floor(m) > 0.01f && std::ceil(m) - m > 0.01f;
}

bool FaceT::AlignMappingAcross(FaceT &other) const
{
  int i, a, c, j;
  if (!other.SharedEdge(*this, i, a, c, j)) return false;
  float du1 = GetU(c) - other.GetU(i), dv1 = GetV(c) - other.GetV(i);
  float du2 = GetU(j) - other.GetU(a), dv2 = GetV(j) - other.GetV(a);
  // Both ends of the edge must need the same shift, as one offset is applied to the whole face.
  if (std::fabs(du1 - du2) > 0.01f || std::fabs(dv1 - dv2) > 0.01f) return false;
  // Only whole shifts are accepted, since they leave a repeating texture looking the same. If
  // other has U 0.25 and 0.75 where this face has 1.25 and 1.75, all of other's U values grow by
  // 1.
  if (OffWhole(du1) || OffWhole(dv1)) return false;
  for (int k = 0; k < other.UsedN(); ++k) other.SetUV(k, other.GetU(k) + du1, other.GetV(k) + dv1);
  return true;
}

bool PointNotBelowPlane(const Vector3P &p, const Vector3P &n, float o)
{
  float d = n.DotProduct(p) + o;
  // n need not have unit length, as both sides scale with its square; points up to about 0.001
  // below the plane still pass. With n = (0, 2, 0) and o = 0, a height of -0.0005 gives 0.000004 >
  // 0.000001 and passes, while -0.002 fails.
  return d >= 0 || 0.000001f * n.DotProduct(n) > d * d;
}

} // namespace KorvaneLib
