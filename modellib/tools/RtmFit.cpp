// Reference points of a bone and the affine fit of a phase against the reference pose.
#include "modellib/tools/RtmFit.hpp"

#include "modellib/tools/DoubleVector.hpp"

#include <cmath>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

using namespace DoubleVector;

// Whether the points lie within RtmFlatTolerance of their extent from one plane (a
// straight or single-point bone too): from the point a farthest from the first and the
// point b farthest from a (about the extent), the point farthest from the line ab, and
// the distance of the points from the plane through the three. Points that are not
// finite numbers make no flat bone.
bool IsFlat(const std::vector<Vector3P> &at)
{
  std::vector<Vec> p(at.size());
  for (size_t i = 0; i < at.size(); ++i)
  {
    p[i] = ToVec(at[i]);
    if (!std::isfinite(p[i][0]) || !std::isfinite(p[i][1]) || !std::isfinite(p[i][2])) return false;
  }
  auto farthest = [&](auto distance) {
    size_t best = 0;
    double d = -1;
    for (size_t i = 0; i < p.size(); ++i)
      if (double e = distance(p[i]); e > d) d = e, best = i;
    return std::make_pair(best, d);
  };
  size_t a = farthest([&](const Vec &q) { return Length(Sub(q, p[0])); }).first;
  auto [b, extent] = farthest([&](const Vec &q) { return Length(Sub(q, p[a])); });
  double limit = RtmFlatTolerance * extent;
  if (!(extent > 0)) return true;
  Vec u = Sub(p[b], p[a]);
  auto [c, height] = farthest([&](const Vec &q) { return Length(Cross(u, Sub(q, p[a]))) / extent; });
  if (height <= limit) return true;
  Vec n = Cross(u, Sub(p[c], p[a]));
  double length = Length(n);
  double depth = farthest([&](const Vec &q) { return std::fabs(Dot(n, Sub(q, p[a]))) / length; }).second;
  return depth <= limit;
}

} // namespace

void ChooseReferencePoints(const AnimationPhase &reference, const ObjectData &level, int quad[4],
                           const Selection &bone)
{
  quad[0] = quad[1] = quad[2] = quad[3] = -1;
  std::vector<int> points;
  for (int p = 0; p < level.NPoints(); ++p)
    if (bone.PointWeight(p) != 0) points.push_back(p);
  const int c = int(points.size());
  if (c < 4) return;
  std::vector<Vector3P> at;
  for (int p : points) at.push_back(reference.Get(p));
  if (IsFlat(at)) return;
  long long budget = RtmSearchBudget(c);

  float best = 1e10f;
  bool taken = false;
  int chosen[4] = {-1, -1, -1, -1};
  std::vector<Vector3P> from(size_t(c), Vector3P(0, 0, 0)); // normalised, from point i
  for (int i = 0; i < c && budget > 0; ++i)
  {
    Vector3P origin = at[size_t(i)];
    for (int x = 0; x < c; ++x) from[x] = (at[size_t(x)] - origin).Normalized();
    budget -= c;
    for (int g = 0; g < c && budget > 0; ++g)
    {
      if (g == i) continue;
      const Vector3P &e1 = from[g];
      for (int j = 0; j < c && budget > 0; ++j)
      {
        if (j == i || j == g) continue;
        const Vector3P &e2 = from[j];
        float d12 = e1.DotProduct(e2);
        budget -= c;
        for (int k = 0; k < c; ++k)
        {
          if (k == i || k == g || k == j) continue;
          const Vector3P &e3 = from[k];
          float d = d12;
          float d13 = e1.DotProduct(e3), d23 = e2.DotProduct(e3);
          if (d13 > d) d = d13;
          if (d23 > d) d = d23;
          Vector3P m = e2.CrossProduct(e3).Normalized();
          float s = 1.0f - std::fabs(m.DotProduct(e1));
          float score = s + d;
          if (!std::isfinite(s) || !(score > 0.0f) || !(score < best)) continue;
          best = score;
          taken = true;
          chosen[0] = points[i], chosen[1] = points[g], chosen[2] = points[j], chosen[3] = points[k];
          if (score < 0.1f)
          {
            for (int q = 0; q < 4; ++q) quad[q] = chosen[q];
            return;
          }
        }
      }
    }
  }
  if (!taken || best > 0.8f) return;
  for (int q = 0; q < 4; ++q) quad[q] = chosen[q];
}

bool InvertMatrix12(const RtmFitMatrix &source, RtmFitMatrix &inverse)
{
  RtmFitMatrix a;
  for (int r = 0; r < RtmFitSize; ++r)
    for (int c = 0; c < RtmFitSize; ++c)
    {
      a[r][c] = source[r][c];
      inverse[r][c] = r == c ? 1.0f : 0.0f;
    }
  for (int c = 0; c < RtmFitSize; ++c)
  {
    int pivot = c;
    float largest = std::fabs(a[c][c]);
    for (int r = c + 1; r < RtmFitSize; ++r)
      if (std::fabs(a[r][c]) > largest)
      {
        largest = std::fabs(a[r][c]);
        pivot = r;
      }
    if (!(largest > 0.0f)) return false;
    if (pivot != c)
      for (int k = 0; k < RtmFitSize; ++k)
      {
        std::swap(a[pivot][k], a[c][k]);
        std::swap(inverse[pivot][k], inverse[c][k]);
      }
    float scale = 1.0f / a[c][c];
    for (int k = 0; k < RtmFitSize; ++k)
    {
      a[c][k] *= scale;
      inverse[c][k] *= scale;
    }
    for (int q = 0; q < RtmFitSize; ++q)
    {
      if (q == c) continue;
      float f = a[q][c];
      for (int k = 0; k < RtmFitSize; ++k)
      {
        a[q][k] -= f * a[c][k];
        inverse[q][k] -= f * inverse[c][k];
      }
    }
  }
  return true;
}

void SolveWithInverse(const RtmFitMatrix &inverse, const float rhs[RtmFitSize], float x[RtmFitSize])
{
  for (int r = 0; r < RtmFitSize; ++r)
  {
    float sum = 0.0f;
    for (int c = 0; c < RtmFitSize; ++c) sum += inverse[r][c] * rhs[c];
    x[r] = sum;
  }
}

Matrix4P FitBoneMatrix(const int quad[4], const AnimationPhase &phase, const AnimationPhase &reference)
{
  if (quad[0] < 0) return MIdentity;
  RtmFitMatrix a = {};
  float rhs[RtmFitSize];
  for (int k = 0; k < 4; ++k)
  {
    Vector3P s = reference.Get(quad[k]);
    Vector3P t = phase.Get(quad[k]);
    for (int j = 0; j < 3; ++j)
    {
      float *row = a[3 * k + j];
      row[4 * j + 0] = s.X();
      row[4 * j + 1] = s.Y();
      row[4 * j + 2] = s.Z();
      row[4 * j + 3] = 1.0f;
      rhs[3 * k + j] = t[j];
    }
  }
  RtmFitMatrix inverse;
  // Exactly flat reference points leave a column without a pivot: the fit has no
  // meaning then, and the bone keeps its place as a bone without reference points does.
  if (!InvertMatrix12(a, inverse)) return MIdentity;
  float x[RtmFitSize];
  SolveWithInverse(inverse, rhs, x);
  // x[4j .. 4j + 3] is row j of the map.
  return Matrix4P(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11]);
}

} // namespace KorvaneLib
