// Ear clipping of a polygon of points: the reference normal from the first corner that
// is neither sharp nor nearly straight, oriented by the total turning angle; then, n - 2
// times, the ear with the largest smallest interior angle that is oriented like the
// polygon and holds no other point is cut off. Each ear test runs over all points, so a
// polygon of n points costs n^3.
#include "modellib/FaceT.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/PolygonRegions.hpp"

#include <cmath>
#include <numbers>

namespace KorvaneLib
{

namespace
{

constexpr float Pi = std::numbers::pi_v<float>;

float AcosClamped(float c)
{
  if (c >= 1) return 0;
  if (c <= -1) return Pi;
  return float(std::acos(double(c)));
}

// The signed angle by which the path j -> k -> l turns at k, positive around n.
float TurningAngle(const Vector3P &j, const Vector3P &k, const Vector3P &l, const Vector3P &n)
{
  Vector3P u = l - k, w = k - j;
  float theta = AcosClamped(u.CosAngle(w));
  return u.CrossProduct(w).DotProduct(n) < 0 ? -theta : theta;
}

// Whether a point of x other than the corners lies strictly inside the triangle.
bool AnyPointInTriangle(const AutoArray<Vector3P> &x, const Vector3P &j, const Vector3P &k, const Vector3P &l)
{
  Vector3P e1 = (l - k).Normalized(), e2 = (l - j).Normalized(), e3 = (k - j).Normalized();
  Vector3P h1 = (j - k) - e1 * (j - k).DotProduct(e1);
  Vector3P h2 = (k - j) - e2 * (k - j).DotProduct(e2);
  Vector3P h3 = (l - j) - e3 * (l - j).DotProduct(e3);
  float t1 = h1.DotProduct(k), t2 = h2.DotProduct(j), t3 = h3.DotProduct(j);
  auto same = [](const Vector3P &a, const Vector3P &b) { return a.X() == b.X() && a.Y() == b.Y() && a.Z() == b.Z(); };
  for (const Vector3P &p : x)
  {
    if (same(p, j) || same(p, k) || same(p, l)) continue;
    if (h1.DotProduct(p) - t1 > 0 && h2.DotProduct(p) - t2 > 0 && h3.DotProduct(p) - t3 > 0) return true;
  }
  return false;
}

void AddTriangle(ObjectData &level, const int *points, const int (&at)[3], int n, const float *mapping,
                 const char *texture, const char *material)
{
  int f = level.NewFace();
  ObjFace &face = level.Face(f);
  face.n = n;
  for (int k = 0; k < n; ++k) face.vs[k].point = points[at[k]];
  FaceT accessor(level, f);
  if (texture) accessor.SetTexture(texture);
  if (material) accessor.SetMaterial(material);
  if (mapping)
    for (int k = 0; k < n; ++k) level.GetActiveUVSet()->Set(k, f, UVPair{mapping[2 * at[k]], mapping[2 * at[k] + 1]});
  level.GetSelection().SetFaceSelected(f);
}

} // namespace

bool TriangulatePolygon(ObjectData &level, const int *points, int n, const float *mapping, const char *texture,
                        const char *material)
{
  if (!level.GetActiveUVSet()) mapping = nullptr;
  if (n < 4)
  {
    const int at[3] = {0, 1, 2};
    if (n > 0) AddTriangle(level, points, at, n, mapping, texture, material);
    return true;
  }
  AutoArray<Vector3P> x;
  x.Resize(n);
  for (int i = 0; i < n; ++i) x[i] = PointPos(level, points[i]);
  auto prev = [&](int i) { return (i + n - 1) % n; };
  auto next = [&](int i) { return (i + 1) % n; };

  Vector3P normal(0, 0, 0);
  for (int t = 0; t < n; ++t)
  {
    int i = (t + n - 1) % n; // corners n-1, 0, 1, ..., n-2
    Vector3P p = x[next(i)] - x[i], q = x[prev(i)] - x[i];
    normal = p.CrossProduct(q);
    if (4 * normal.SquareSize() > p.SquareSize() * q.SquareSize()) break;
  }
  normal.Normalize();
  float total = 0;
  for (int i = 0; i < n; ++i) total += TurningAngle(x[prev(i)], x[i], x[next(i)], normal);
  if (total < 0) normal = -normal;

  AutoArray<uint8_t> used;
  used.Resize(n);
  for (uint8_t &u : used) u = 0;
  auto nextUnused = [&](int i) {
    for (int k = i + 1; k < n; ++k)
      if (!used[k]) return k;
    for (int k = 0; k < n; ++k)
      if (!used[k]) return k;
    return -1;
  };
  for (int round = 0; round < n - 2; ++round)
  {
    int first = nextUnused(-1);
    int chosen[3] = {first, nextUnused(first), nextUnused(nextUnused(first))};
    float best = Pi;
    for (int a = first;;)
    {
      int b = nextUnused(a), c = nextUnused(b);
      float m = TurningAngle(x[a], x[b], x[c], normal);
      float mc = TurningAngle(x[b], x[c], x[a], normal), ma = TurningAngle(x[c], x[a], x[b], normal);
      if (mc > m) m = mc;
      if (ma > m) m = ma;
      if (0 < m && m < best && !AnyPointInTriangle(x, x[a], x[b], x[c]))
      {
        best = m;
        chosen[0] = a;
        chosen[1] = b;
        chosen[2] = c;
      }
      a = nextUnused(a);
      if (a <= first) break;
    }
    AddTriangle(level, points, chosen, 3, mapping, texture, material);
    used[chosen[1]] = 1;
  }
  return true;
}

} // namespace KorvaneLib
