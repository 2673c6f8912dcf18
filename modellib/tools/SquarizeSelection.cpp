// "squarizesel": selected triangle pairs become quads where that gives a flat convex
// quad with continuous normals and mapping.
#include "modellib/FaceT.hpp"
#include "modellib/PointFaces.hpp"
#include "modellib/tools/SplitJoin.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace KorvaneLib
{

namespace
{

// Rotates the triangle until vertex first is vertex 0; follow moves along.
void RotateToFront(FaceT &face, int &first, int &follow)
{
  while (first != 0)
  {
    face.ShiftVertices();
    first = (first + 2) % 3;
    follow = (follow + 2) % 3;
  }
}

// Tries to join triangle a into triangle p; true when p took a in (a is left to delete).
bool TryJoin(ObjectData &level, int a, int p)
{
  FaceT fa(level, a), fp(level, p);
  if (fa.N() != 3 || fp.N() != 3) return false;
  int qa[2], qp[2], found = 0;
  for (int j = 0; j < 3 && found < 2; ++j)
  {
    int k = fp.FindPoint(fa.GetPoint(j));
    if (k < 0) continue;
    qa[found] = j;
    qp[found] = k;
    ++found;
  }
  if (found < 2) return false;
  if (!(fa.CalculateNormal().DotProduct(fp.CalculateNormal()) >= 0.999f)) return false;
  if (qp[0] == qp[1]) return false;
  if (fa.GetNormal(qa[0]) != fp.GetNormal(qp[0]) || fa.GetNormal(qa[1]) != fp.GetNormal(qp[1])) return false;
  if (!(std::fabs(fa.GetU(qa[0]) - fp.GetU(qp[0])) <= 0.001f)) return false;
  if (!(std::fabs(fa.GetV(qa[1]) - fp.GetV(qp[1])) <= 0.001f)) return false;
  RotateToFront(fa, qa[0], qa[1]);
  RotateToFront(fp, qp[0], qp[1]);
  if (qa[1] == qp[1]) return false; // the shared edge runs the same way in both
  int x = qp[1] == 1 ? 2 : 1;
  FaceT quad(fa);
  quad.SetN(4);
  if (qa[1] == 1)
  {
    quad.CopyVertex(3, 2);
    quad.CopyVertex(2, 1);
    fp.CopyVertexTo(quad, 1, x);
  }
  else
    fp.CopyVertexTo(quad, 3, x);
  if (!quad.IsConvexPlanar()) return false;
  quad.CopyTo(fp);
  return true;
}

} // namespace

void SquarizeSelection(ObjectData &level, int firstFace)
{
  // Triangle a can only join a selected face that holds two of its points, so the faces
  // tried are those that hold one, taken from a table of the selected faces of each
  // point. The table stays right for every face below a: a face that takes a triangle
  // in becomes a quad, which joins nothing. The triangles taken in are deleted together
  // at the end, which leaves what deleting each at once from the highest down would:
  // the faces below a, all that the rest of the walk reads, are the same either way.
  std::vector<int> joined;
  PointFaces using_;
  using_.BuildWhere(level, [&](int f) { return f >= firstFace && level.GetSelection().FaceSelected(f); });
  std::vector<int> candidates;
  for (int a = level.NFaces() - 1; a >= firstFace; --a)
  {
    if (!level.GetSelection().FaceSelected(a)) continue;
    candidates.clear();
    const ObjFace &face = level.Face(a);
    // Only a triangle joins, and only a face that holds two of its points; the others
    // fail the first tests of TryJoin and change nothing. For each two points the
    // shorter of their lists is walked (the centre of a fan holds every face of it).
    if (face.n != 3) continue;
    for (int i = 0; i < 3; ++i)
    {
      const int pi = face.vs[i].point, pj = face.vs[(i + 1) % 3].point;
      if (pi == pj) continue;
      const std::span<const int> li = using_.Of(pi), lj = using_.Of(pj);
      const bool iShorter = li.size() <= lj.size();
      const std::span<const int> list = iShorter ? li : lj;
      const int other = iShorter ? pj : pi;
      for (auto at = list.begin(), end = std::lower_bound(list.begin(), list.end(), a); at != end; ++at)
      {
        const ObjFace &f = level.Face(*at);
        for (int k = 0; k < f.n && k < MaxFaceVertices; ++k)
          if (f.vs[k].point == other)
          {
            candidates.push_back(*at);
            break;
          }
      }
    }
    std::sort(candidates.begin(), candidates.end(), std::greater<int>());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (int p : candidates)
      if (level.GetSelection().FaceSelected(p) && TryJoin(level, a, p))
      {
        joined.push_back(a);
        break;
      }
  }
  level.DeleteFaces(joined);
  if (level.NNormals() == 0) level.NewNormal();
}

} // namespace KorvaneLib
