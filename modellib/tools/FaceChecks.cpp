// The face checks: bent quads, tangent vectors, isolated points, planar mapping and
// degenerate faces. Each selects the faulty faces and lets the points follow.
#include "modellib/FaceT.hpp"
#include "modellib/tools/Checks.hpp"

#include <cmath>

namespace KorvaneLib
{

namespace
{

// Tests faces by their geometry and texture coordinates and leaves the result in the level's
// current selection, replacing what was there. The face checks hand a predicate to SelectFaulty,
// which runs it on each face and then syncs the points. Bent quads and uneven mapping are both
// found by comparing the normals of a quad's two triangles through Cosine. SelectIsolatedPoints
// marks points alone, and RepairFaces deletes faces instead of selecting them.
float Length(const Vector3P &v)
{
  float s = v.SquareSize();
  return s <= SmallestNormalFloat ? 0.0f : std::sqrt(s);
}

// The level's normal of a vertex; (0, 0, 0) for an index outside the table.
Vector3P VertexNormalOf(const ObjectData &level, int f, int j)
{
  int n = level.Face(f).vs[j].normal;
  return n >= 0 && n < level.NNormals() ? level.Normal(n) : Vector3P(0, 0, 0);
}

// Selects the faces for which faulty() holds, then the points follow the faces.
template <class F>
void SelectFaulty(ObjectData &level, F faulty)
{
  Selection &sel = level.GetSelection();
  sel.Validate();
  for (int f = 0; f < level.NFaces(); ++f) sel.FaceFlagArray()[f] = faulty(f) ? 1 : 0;
  level.SyncPointsToFaces();
}

// The cosine between two vectors; NaN when either has no length.
float Cosine(const Vector3P &a, const Vector3P &b)
{
  return a.DotProduct(b) / (Length(a) * Length(b));
}

} // namespace

void CheckFaces(ObjectData &level)
{
  SelectFaulty(level, [&](int f) {
    const ObjFace &face = level.Face(f);
    if (face.n < 3) return true;
    if (face.n != 4) return false;
    Vector3P p[4];
    for (int k = 0; k < 4; ++k) p[k] = level.Point(face.vs[k].point).Position();
    // Triangles 0, 1, 2 and 3, 1, 2 have normals of one direction in a flat convex quad; the limit
    // of 0.996 lets them differ by about 5 degrees.
    Vector3P g = (p[1] - p[0]).CrossProduct(p[2] - p[0]);
    Vector3P k = (p[1] - p[3]).CrossProduct(p[2] - p[3]);
    return Cosine(g, k) < 0.996f; // NaN: good
  });
}

bool ComputeTangentVectors(const Vector3P &p, const Vector3P &q, const Vector3P &r, UVPair tp, UVPair tq, UVPair tr,
                           const Vector3P &n)
{
  Vector3P e1 = q - p, e2 = r - p;
  float du1 = tq.u - tp.u, dv1 = tq.v - tp.v;
  float du2 = tr.u - tp.u, dv2 = tr.v - tp.v;
  float det = du2 * dv1 - dv2 * du1;
  // The negated comparison also rejects a NaN from bad coordinates.
  if (!(std::fabs(det) >= 1e-8f)) return false;
  // Both vectors are normalized, so only the sign of det matters: UVs (0,0), (1,0), (0,1) give det
  // -1, s along e1 and t along e2.
  Vector3P s = ((e2 * dv1 - e1 * dv2) * det).Normalized();
  Vector3P t = ((e1 * du2 - e2 * du1) * det).Normalized();
  Vector3P m = (s + t) * 0.5f;
  // Nothing is left here when s and t are opposite or their sum runs along n.
  m -= n * m.DotProduct(n);
  return !(m.SquareSize() < SmallestNormalFloat);
}

void CheckTangentVectors(ObjectData &level)
{
  SelectFaulty(level, [&](int f) {
    FaceT face(level, f);
    int n = face.N();
    if (n != 3 && n != 4) return false;
    Vector3P normal = VertexNormalOf(level, f, 0);
    auto fails = [&](int a, int b, int c) {
      return !ComputeTangentVectors(face.Position(a), face.Position(b), face.Position(c), face.GetUV(a), face.GetUV(b),
                                    face.GetUV(c), normal);
    };
    if (n == 3) return fails(0, 1, 2);
    // Each triple leaves out one corner, so one bad corner triangle fails the quad.
    return fails(2, 3, 0) || fails(3, 0, 1) || fails(0, 1, 2) || fails(1, 2, 3);
  });
}

void SelectIsolatedPoints(ObjectData &level)
{
  Selection &sel = level.GetSelection();
  sel.Clear();
  for (int i = 0; i < level.NPoints(); ++i) sel.Weights()[i] = 255;
  for (const ObjFace &face : level.Faces())
    for (int j = 0; j < face.n && j < MaxFaceVertices; ++j) sel.SetPointWeightByte(face.vs[j].point, 0);
}

void CheckMapping(ObjectData &level)
{
  SelectFaulty(level, [&](int f) {
    FaceT face(level, f);
    if (face.N() != 4) return false;
    Vector3P n = face.CalculateNormal();
    float s = std::sqrt(face.Area());
    Vector3P b1 = (face.Position(1) - face.Position(0)).Normalized();
    Vector3P b2 = b1.CrossProduct(n);
    for (int axis = 0; axis < 2; ++axis)
    {
      Vector3P q[4];
      for (int k = 0; k < 4; ++k)
      {
        Vector3P p = face.Position(k);
        UVPair uv = face.GetUV(k);
        // The texture coordinate becomes a height over the face's plane, scaled by the root of the
        // area so that face size does not count. An even mapping keeps the four points in one
        // plane: on a unit square, u of 0, 1, 1, 0 passes, while 0, 1, 1, 0.1 gives a cosine near
        // 0.9986 and fails.
        q[k] = Vector3P(b1.DotProduct(p), b2.DotProduct(p), (axis == 0 ? uv.u : uv.v) * s);
      }
      Vector3P n1 = (q[1] - q[0]).CrossProduct(q[2] - q[0]);
      Vector3P n2 = (q[1] - q[3]).CrossProduct(q[2] - q[3]);
      if (Cosine(n1, n2) < 0.999f) return true; // NaN: good
    }
    return false;
  });
}

void SelectDegeneratedFaces(ObjectData &level)
{
  level.ClearSelection();
  SelectFaulty(level, [&](int f) { return !FaceT(level, f).CheckRepeatedVertices(false, 0.0001f); });
}

void RepairFaces(ObjectData &level)
{
  Selection invalid(&level);
  invalid.Validate();
  // Failing faces are only marked in the loop, so face indexes hold until the single deletion.
  for (int f = 0; f < level.NFaces(); ++f)
    if (!FaceT(level, f).CheckRepeatedVertices(true, 0.0001f)) invalid.FaceFlagArray()[f] = 1;
  level.DeleteSelected(&invalid);
}

} // namespace KorvaneLib
