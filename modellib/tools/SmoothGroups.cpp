// Smoothing groups: faces that reach each other through shared normals and smooth edges
// form a group; each group gets the lowest bit that no touching group has.
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/Topology.hpp"

#include "support/base/ProgressBar.hpp"

namespace KorvaneLib
{

namespace
{

template <class T>
void Fill(AutoArray<T> &array, int n, T value)
{
  array.Resize(n);
  for (T &x : array) x = value;
}

bool IsSharp(const CEdges &sharp, int a, int b)
{
  return sharp.IsEdge(b, a) || sharp.IsEdge(a, b);
}

} // namespace

bool SmoothGroups(ObjectData &level, AutoArray<int> &masks)
{
  level.RecalcNormals();
  CEdges sharp;
  level.BuildSharpEdgeTable(sharp);
  const int nf = level.NFaces(), np = level.NPoints(), nn = level.NNormals();
  Fill(masks, nf, 0);
  AutoArray<uint8_t> pointLevel, normalUsed, faceLevel;
  ProgressBar<int> progress(nf);
  for (int seed = 0;; ++seed)
  {
    while (seed < nf && masks[seed] != 0) ++seed;
    if (seed >= nf) return true;
    progress.SetPos(seed);
    Fill<uint8_t>(pointLevel, np, 0);
    Fill<uint8_t>(normalUsed, nn, 0);
    Fill<uint8_t>(faceLevel, nf, 0);
    faceLevel[seed] = 1;
    for (bool joined = true; joined;)
    {
      joined = false;
      for (int f = 0; f < nf; ++f)
      {
        if (faceLevel[f] != 1 && faceLevel[f] != 2) continue;
        const ObjFace &face = level.Face(f);
        for (int k = 0; k < UsedVertices(face); ++k)
        {
          int p = face.vs[k].point, n = face.vs[k].normal;
          if (p >= 0 && p < np && pointLevel[p] < faceLevel[f]) pointLevel[p] = faceLevel[f];
          if (n >= 0 && n < nn) normalUsed[n] = 1;
        }
        ++faceLevel[f];
      }
      for (int f = 0; f < nf; ++f)
      {
        if (faceLevel[f] != 0) continue;
        const ObjFace &face = level.Face(f);
        int n = UsedVertices(face);
        bool shares = false;
        int highest = 0;
        for (int k = 0; k < n; ++k)
        {
          int ni = face.vs[k].normal, p = face.vs[k].point;
          shares |= ni >= 0 && ni < nn && normalUsed[ni];
          if (p >= 0 && p < np && pointLevel[p] > highest) highest = pointLevel[p];
        }
        if (!shares || highest != 1) continue;
        bool crossesSharp = false;
        for (int k = 0; k < n && !crossesSharp; ++k)
        {
          int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
          crossesSharp = a >= 0 && a < np && b >= 0 && b < np && pointLevel[a] == 1 && pointLevel[b] == 1 &&
                         IsSharp(sharp, a, b);
        }
        if (crossesSharp) continue;
        faceLevel[f] = 1;
        joined = true;
      }
    }
    int used = 0;
    for (int f = 0; f < nf; ++f)
    {
      if (faceLevel[f] != 0 || masks[f] == 0) continue;
      const ObjFace &face = level.Face(f);
      bool touches = false;
      for (int k = 0; k < UsedVertices(face) && !touches; ++k)
      {
        int p = face.vs[k].point;
        touches = p >= 0 && p < np && pointLevel[p] != 0;
      }
      if (touches) used |= masks[f];
    }
    int bit = 31;
    for (int b = 0; b < 32; ++b)
      if (!(used & (1 << b)))
      {
        bit = b;
        break;
      }
    for (int f = 0; f < nf; ++f)
      if (faceLevel[f] != 0) masks[f] |= int(1u << bit);
  }
}

} // namespace KorvaneLib
