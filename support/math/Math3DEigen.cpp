// Null vectors, the eigen decomposition of a symmetric 3x3 matrix and the covariance of a
// point set.
//
// The eigenvalues are the roots of the characteristic polynomial by the trigonometric
// form of Cardano's formula; each eigenvector is a null vector of m - lambda I, found as
// the best-conditioned cross product of two of its rows.

#include "support/math/Math3D.hpp"

#include "Es/Containers/Array.hpp"

#include <cmath>

float Vector3P::SetCrossDominant(const Vector3P &u, const Vector3P &v)
{
  float a = u.X(), b = u.Y(), c = u.Z(), d = v.X(), e = v.Y(), f = v.Z();
  float cross[3] = {b * f - e * c, c * d - a * f, a * e - b * d};
  float ax = std::fabs(cross[0]), ay = std::fabs(cross[1]), az = std::fabs(cross[2]);
  int dominant = az >= ax && az >= ay ? 2 : ay >= ax ? 1 : 0;
  float magnitude = std::fabs(cross[dominant]);
  if (!(magnitude >= 0.001f)) return -1;
  float pivot = cross[dominant];
  for (int i = 0; i < 3; i++) _e[i] = i == dominant ? -1.0f : -cross[i] / pivot;
  return magnitude;
}

float Vector3P::SetSymmetricNullVector(float a, float b, float c, float d, float e, float f)
{
  float score = SetCrossDominant(Vector3P(a, b, c), Vector3P(b, d, e));
  if (score > 0) return score;
  return SetCrossDominant(Vector3P(b, d, e), Vector3P(c, e, f));
}

bool Matrix3P::SetEigenSymmetric(const Matrix3P &m, float *values)
{
  float local[3];
  if (!values) values = local;
  float m00 = m.Get(0, 0), m01 = m.Get(0, 1), m02 = m.Get(0, 2);
  float m11 = m.Get(1, 1), m12 = m.Get(1, 2), m22 = m.Get(2, 2);

  // lambda^3 + a2 lambda^2 + a1 lambda + a0
  float a2 = -(m00 + m11 + m22);
  float a1 = m00 * m11 + m11 * m22 + m00 * m22 - m01 * m01 - m02 * m02 - m12 * m12;
  float a0 = m22 * m01 * m01 + m00 * m12 * m12 + m11 * m02 * m02 - m00 * m11 * m22 - 2 * m01 * m02 * m12;

  float q = (a2 * a2 * 0.33333334f - a1) * 0.33333334f;
  // Q is never negative for a symmetric matrix; rounding can make it so for a multiple
  // of the identity (0.001 I, 0.7 I), and its square root would make every value NaN.
  if (q < 0) q = 0;
  float dd = a2 * (a1 * 0.16666667f - a2 * a2 * 0.037037037f) - a0 * 0.5f;
  float s = std::sqrt(q);
  float t;
  if (dd * dd <= q * q * q)
  {
    float c = dd / (s * q);
    Saturate(c, -1, 1);
    t = float(std::acos(double(c))) * 0.33333334f;
  }
  else
    t = dd > 0 ? 0.0f : 1.0471976f;
  float trace = -a2;
  values[0] = 2 * s * Cos(t) + trace / 3;
  values[1] = 2 * s * Cos(t + 2.0943952f) + trace / 3;
  values[2] = trace - values[0] - values[1];

  Vector3P candidate[3];
  float score[3];
  for (int i = 0; i < 3; i++)
    score[i] = candidate[i].SetSymmetricNullVector(m00 - values[i], m01, m02, m11 - values[i], m12, m22 - values[i]);

  int best = score[0] > score[1] ? 0 : 1;
  int second = 1 - best;
  if (score[2] > score[best]) second = best, best = 2;
  else if (score[2] > score[second]) second = 2;

  Vector3P aside = score[best] < 0 ? Vector3P(1, 0, 0) : candidate[best].Normalized();
  Vector3P up = score[second] < 0 ? Vector3P(aside.Y(), aside.Z(), aside.X()) : candidate[second];
  up = aside.CrossProduct(up).Normalized();
  *this = Matrix3P(aside, up, aside.CrossProduct(up));
  return true;
}

void Matrix3P::SetCovariance(const Array<Vector3P> &points, const Matrix4P *transform)
{
  int n = points.Size();
  if (n < 3)
  {
    *this = M3Identity;
    return;
  }
  float k = 1.0f / float(n);
  Vector3P sum(0, 0, 0);
  float sum2[3][3] = {};
  for (const Vector3P &point : points)
  {
    Vector3P p = point;
    if (transform) p.SetFastTransform(*transform, point);
    sum += p;
    for (int i = 0; i < 3; i++)
      for (int j = i; j < 3; j++) sum2[i][j] += p[i] * p[j];
  }
  for (int i = 0; i < 3; i++)
    for (int j = i; j < 3; j++) Set(i, j) = Set(j, i) = k * (sum2[i][j] - sum[i] * (k * sum[j]));
}
