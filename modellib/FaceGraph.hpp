#pragma once
// The face neighbour graph in compact form, for the normal rebuild and the tools that
// walk it: the neighbours of face f are list[start[f]] .. list[start[f + 1] - 1].
//
// Faces j and c are neighbours when j runs an edge q -> x and c runs x -> q (at the
// first vertex of c that has q) and the edge is not sharp. Each face's neighbours are
// listed once, in the order of its edges and, across one edge, of the faces.

#include "Es/Containers/Array.hpp"
#include "modellib/ModelRecords.hpp"
#include "modellib/PointFaces.hpp"

#include <functional>

namespace KorvaneLib
{

class ObjectData;

struct FaceAdjacency
{
  AutoArray<int> start; // face count + 1 entries
  AutoArray<int> list;

  int Begin(int f) const { return start[f]; }
  int End(int f) const { return start[f + 1]; }
};

/// Whether the edge a-b (either direction) must not be smoothed.
using SharpEdgeTest = bool (*)(const void *context, int a, int b);
/// The test of a sharp-edge table (CEdges, one list per point) as context.
bool SharpEdgeInTable(const void *table, int a, int b);

/// The graph of the faces (all of them list their neighbours) over the faces that filter
/// passes (null: all). The faces across an edge are found by a walk around the end of the
/// edge that has fewer faces, or, when both ends have many (more than a few dozen), in a
/// table of the edges that faces offer, sorted once: the cost grows with the face
/// vertices times the logarithm of the faces around a point, plus the length of the
/// lists, however many faces share an edge.
void BuildFaceAdjacency(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp, const void *context,
                        FaceFilter filter);
/// The same graph while its lists hold at most maxEntries faces: false, with the graph
/// unfinished, where they would hold more (the work done is bounded by maxEntries too).
bool BuildFaceAdjacencyWithin(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp,
                              const void *context, FaceFilter filter, int maxEntries);
/// The same graph with only the faces that among(f) holds listed as neighbours (every
/// face still gets its list): the graph over one face of each set of copies.
void BuildFaceAdjacencyAmong(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp,
                             const void *context, const std::function<bool(int)> &among);
/// The same graph by the walk alone, for each edge, over the faces around its end that
/// has fewer of them: the reference for BuildFaceAdjacency. d faces on one edge cost d^2.
void BuildFaceAdjacencyPlain(const ObjectData &level, FaceAdjacency &graph, SharpEdgeTest sharp,
                             const void *context, FaceFilter filter);

/// The filter of the normal rebuild: faces of midpoint, radial and flat normals stay
/// out of the graph.
bool NormalGraphFilter(const ObjFace &face);

} // namespace KorvaneLib
