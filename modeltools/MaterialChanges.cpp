// Texture renames between two levels, found by matching their faces by geometry.
#include "modeltools/InstanceParams.hpp"

#include "modellib/FaceT.hpp"

#include <cstring>

namespace KorvaneLib
{

namespace
{

/// Squared distance within which two positions, or two vertex sums, coincide.
constexpr float MatchTolerance2 = 0.0001f;

// Both names are compared exactly, case included, so two spellings of one texture count as two
// pairs.
bool SamePair(const TextureMaterialPair &pair, const ObjFace &face)
{
  return strcmp(pair.texture.Data(), face.texture.Data()) == 0 &&
         strcmp(pair.material.Data(), face.material.Data()) == 0;
}

TextureMaterialPair PairOf(const ObjFace &face)
{
  TextureMaterialPair pair;
  pair.texture = face.texture.Data();
  pair.material = face.material.Data();
  return pair;
}

} // namespace

int FindMatchingFace(const ObjectData &level, const Vector3P *points, int n)
{
  // The sum does not depend on which vertex comes first, so it can reject a face before any
  // vertices are paired up.
  Vector3P sum(0, 0, 0);
  for (int m = 0; m < n; ++m) sum += points[m];
  for (int k = 0; k < level.NFaces(); ++k)
  {
    const ObjFace &face = level.Face(k);
    // A count outside 1 to MaxFaceVertices matches no face, so the search then ends with -1.
    if (face.n != n || n <= 0 || n > MaxFaceVertices) continue;
    auto position = [&](int v) { return level.Point(face.vs[v].point).Position(); };
    Vector3P faceSum(0, 0, 0);
    for (int v = 0; v < n; ++v) faceSum += position(v);
    if ((sum - faceSum).SquareSize() > MatchTolerance2) continue;
    // Looks for the face vertex that lies on points[0]; the walk below starts from there.
    int v = 0;
    while (v < n && !(position(v).Distance2(points[0]) < MatchTolerance2)) ++v;
    if (v == n) continue;
    bool same = true;
    for (int m = 1; m < n && same; ++m)
    {
      // Steps round the face with a wrap: for n = 4 and a start at v = 2, vertices 3, 0 and 1 are
      // held against points 1, 2 and 3.
      v = v + 1 == n ? 0 : v + 1;
      same = !(position(v).Distance2(points[m]) > MatchTolerance2);
    }
    if (same) return k;
  }
  return -1;
}

void materialChanges(const ObjectData &a, AutoArray<TextureMaterialPair> &from, AutoArray<TextureMaterialPair> &to,
                     const ObjectData &b)
{
  for (int f = 0; f < a.NFaces(); ++f)
  {
    const ObjFace &face = a.Face(f);
    bool known = false;
    // The output list doubles as the record of pairs already dealt with, including any the caller
    // put there. A pair whose face found no counterpart is not in it, so a later face with the
    // same pair tries again.
    for (const TextureMaterialPair &pair : from) known = known || SamePair(pair, face);
    if (known) continue;
    Vector3P points[MaxFaceVertices];
    const int n = UsedVertexCount(face);
    for (int v = 0; v < n; ++v) points[v] = a.Point(face.vs[v].point).Position();
    const int match = FindMatchingFace(b, points, n);
    if (match < 0) continue;
    // The two lists grow together, so from[i] is always renamed to to[i] for the entries added
    // here. A pair that is the same in both levels is recorded too.
    from.Add(PairOf(face));
    to.Add(PairOf(b.Face(match)));
  }
}

} // namespace KorvaneLib
