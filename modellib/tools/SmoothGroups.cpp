// Smoothing groups: faces that reach each other through shared normals and smooth edges
// form a group; each group gets the lowest bit that no touching group has.
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/Topology.hpp"

#include "support/base/ProgressBar.hpp"

#include <vector>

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

// A group grows from its seed in rounds: each round the faces that joined last (level
// 1) and those that joined the round before (level 2) raise the levels of their points
// and mark their normals; then a face joins when it shares a marked normal, touches a
// point of level 1 and none of level 2, and crosses no sharp edge between two points of
// level 1. A face can only join through a point of level 1, so each round looks at the
// faces around the points of the last faces to join (from a table of each point's
// faces), and the marks are taken back point by point: a group costs time in proportion
// to the faces around it, not to the level.
bool SmoothGroups(ObjectData &level, AutoArray<int> &masks)
{
  level.RecalcNormals();
  CEdges sharp;
  level.BuildSharpEdgeTable(sharp);
  const int nf = level.NFaces(), np = level.NPoints(), nn = level.NNormals();
  Fill(masks, nf, 0);
  // the faces of each point, each face once
  std::vector<int> first(size_t(np) + 1, 0), faces;
  auto eachPoint = [&](int f, auto &&use) {
    const ObjFace &face = level.Face(f);
    for (int k = 0; k < UsedVertices(face); ++k)
    {
      int p = face.vs[k].point;
      if (p < 0 || p >= np) continue;
      bool again = false;
      for (int l = 0; l < k && !again; ++l) again = face.vs[l].point == p;
      if (!again) use(p);
    }
  };
  for (int f = 0; f < nf; ++f) eachPoint(f, [&](int p) { ++first[size_t(p) + 1]; });
  for (int p = 0; p < np; ++p) first[size_t(p) + 1] += first[size_t(p)];
  faces.resize(size_t(first[size_t(np)]));
  {
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int f = 0; f < nf; ++f) eachPoint(f, [&](int p) { faces[size_t(fill[size_t(p)]++)] = f; });
  }

  AutoArray<uint8_t> pointLevel, normalUsed, faceLevel;
  Fill<uint8_t>(pointLevel, np, 0);
  Fill<uint8_t>(normalUsed, nn, 0);
  Fill<uint8_t>(faceLevel, nf, 0);
  std::vector<int> looked(size_t(nf), 0); // the last look that took each face
  int look = 0;
  std::vector<int> group, points, normals;
  auto around = [&](int p, auto &&use) {
    for (int at = first[size_t(p)]; at < first[size_t(p) + 1]; ++at)
    {
      int g = faces[size_t(at)];
      if (looked[size_t(g)] == look) continue;
      looked[size_t(g)] = look;
      use(g);
    }
  };
  auto joins = [&](int f) {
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
    if (!shares || highest != 1) return false;
    for (int k = 0; k < n; ++k)
    {
      int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
      if (a >= 0 && a < np && b >= 0 && b < np && pointLevel[a] == 1 && pointLevel[b] == 1 && IsSharp(sharp, a, b))
        return false;
    }
    return true;
  };

  ProgressBar<int> progress(nf);
  for (int seed = 0;; ++seed)
  {
    while (seed < nf && masks[seed] != 0) ++seed;
    if (seed >= nf) return true;
    progress.SetPos(seed);
    group.assign(1, seed);
    points.clear();
    normals.clear();
    faceLevel[seed] = 1;
    // group[levelTwo, levelOne) joined the round before the last, group[levelOne, end)
    // in the last round
    size_t levelTwo = 0, levelOne = 0;
    for (bool joined = true; joined;)
    {
      joined = false;
      const size_t end = group.size();
      for (size_t i = levelTwo; i < end; ++i)
      {
        const int f = group[i];
        const ObjFace &face = level.Face(f);
        for (int k = 0; k < UsedVertices(face); ++k)
        {
          int p = face.vs[k].point, n = face.vs[k].normal;
          if (p >= 0 && p < np && pointLevel[p] < faceLevel[f])
          {
            if (pointLevel[p] == 0) points.push_back(p);
            pointLevel[p] = faceLevel[f];
          }
          if (n >= 0 && n < nn && !normalUsed[n])
          {
            normalUsed[n] = 1;
            normals.push_back(n);
          }
        }
        ++faceLevel[f];
      }
      ++look;
      for (size_t i = levelOne; i < end; ++i)
        eachPoint(group[i], [&](int p) {
          if (pointLevel[p] != 1) return;
          around(p, [&](int g) {
            if (faceLevel[g] != 0 || !joins(g)) return;
            faceLevel[g] = 1;
            group.push_back(g);
            joined = true;
          });
        });
      levelTwo = levelOne;
      levelOne = end;
    }
    int used = 0;
    ++look;
    for (int p : points)
      around(p, [&](int g) {
        if (faceLevel[g] == 0 && masks[g] != 0) used |= masks[g];
      });
    int bit = 31;
    for (int b = 0; b < 32; ++b)
      if (!(used & (1 << b)))
      {
        bit = b;
        break;
      }
    for (int f : group) masks[f] |= int(1u << bit);
    for (int f : group) faceLevel[f] = 0;
    for (int p : points) pointLevel[p] = 0;
    for (int n : normals) normalUsed[n] = 0;
  }
}

} // namespace KorvaneLib
