#pragma once
// Random small levels whose faces crowd a few points and edges, for the tests that hold
// the walks over the grouped face graph to the lists written out: copies of a few cycles
// of points run both ways and from any vertex, hinges of faces on one edge (each with a
// point of its own or one of the few), quads (q, a, q, x) that repeat a point, and faces
// at random over the few points (repeated points among them). Positions on a small grid
// (so that faces are coplanar or opposite now and then), texture coordinates from a few
// values, two textures, some flags, a random selection and a few sharp edges.

#include "model/ModelFixtures.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/FaceT.hpp"

#include <cstdint>
#include <vector>

namespace CrowdedLevels
{

using namespace KorvaneLib;

class Generator
{
public:
  explicit Generator(uint32_t seed) : _seed(seed) {}

  int Next(int range)
  {
    _seed = _seed * 1664525u + 1013904223u;
    return int((_seed >> 8) % uint32_t(range));
  }

  /// A level of up to maxFaces faces; with simple, no face repeats a point (and the
  /// face graph lists each neighbour both ways).
  void Make(ObjectData &level, int maxFaces = 160, bool simple = false)
  {
    const int np = 3 + Next(6), own = 40;
    for (int p = 0; p < np + own; ++p)
    {
      const Vector3P at(float(Next(5)) - 2, float(Next(5)) - 2, float(Next(3)) - 1);
      ModelFixtures::AddPoints(level, {at});
    }
    // k points of the few, distinct with simple
    auto pick = [&](int *points, int k) {
      for (int i = 0; i < k; ++i)
      {
        points[i] = Next(np);
        for (int e = 0; simple && e < i; ++e)
          if (points[e] == points[i]) points[i] = (points[i] + 1) % np, e = -1;
      }
    };
    int cycles[3][MaxFaceVertices], counts[3];
    for (int c = 0; c < 3; ++c)
    {
      counts[c] = simple && np < 4 ? 3 : 3 + Next(2);
      pick(cycles[c], counts[c]);
    }
    int hinge[2];
    pick(hinge, 2);
    const int nf = Next(maxFaces);
    const char *textures[] = {"a.paa", "b.paa"};
    for (int f = 0; f < nf; ++f)
    {
      ObjFace &face = level.Face(level.NewFace());
      const int shape = Next(8);
      if (shape < 3)
      {
        const int c = Next(3), n = counts[c], turn = Next(n);
        const bool over = Next(2);
        face.n = n;
        for (int k = 0; k < n; ++k) face.vs[k].point = cycles[c][(turn + (over ? n - k : k)) % n];
      }
      else if (shape < 5)
      {
        const bool over = Next(2);
        face.n = 3;
        face.vs[0].point = hinge[over];
        face.vs[1].point = hinge[!over];
        face.vs[2].point = Next(3) || simple ? np + Next(own) : Next(np);
      }
      else if (shape < 6 && !simple)
      {
        face.n = 4;
        face.vs[0].point = face.vs[2].point = hinge[0];
        face.vs[1].point = np + Next(own);
        face.vs[3].point = hinge[1];
      }
      else
      {
        face.n = simple && np < 4 ? 3 : 3 + Next(2);
        int points[MaxFaceVertices];
        pick(points, face.n);
        for (int k = 0; k < face.n; ++k) face.vs[k].point = points[k];
      }
      const int at = level.NFaces() - 1;
      FaceT accessor(level, at);
      for (int k = 0; k < face.n; ++k) accessor.SetUV(k, float(Next(3)) * 0.5f, float(Next(3)) * 0.5f);
      if (Next(4) == 0) accessor.SetTexture(textures[Next(2)]);
      if (Next(6) == 0) face.flags = FaceFlags(Next(2) + 1);
      level.GetSelection().SetFaceSelected(at, Next(5) != 0);
    }
    for (int e = Next(4); e > 0; --e) level.AddSharpEdge(Next(np), Next(np));
  }

  /// Whether the level's graph of no sharp edges has groups.
  static bool Grouped(const ObjectData &level)
  {
    GroupedFaceAdjacency graph;
    BuildGroupedFaceAdjacency(level, graph, NoSharpEdge, nullptr, nullptr);
    return graph.NGroups() > 0;
  }

private:
  uint32_t _seed;
};

} // namespace CrowdedLevels
