#pragma once
// Planar polygon regions of a level: growing a region of coplanar, alike faces and
// taking its outline, triangulating a polygon of points by ear clipping, re-tesselating
// the planar regions of the selection, finding double polygons and duplicate faces, and
// shifting texture coordinates.

#include "Es/Containers/Array.hpp"
#include "modellib/FaceGraph.hpp"
#include "modellib/ObjectData.hpp"
#include "support/base/RString.hpp"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace KorvaneLib
{

/// A region of the polygon tools: its kept outline points, its faces, the texture
/// coordinates of each outline point (u, v: two floats per entry of points) and the
/// names of its first face.
struct PolygonRegion
{
  AutoArray<int> points;
  AutoArray<int> faces;
  AutoArray<float> mapping;
  RString texture;
  RString material;

  /// Points: the outline's corners (entries where the outline turns by more than about
  /// 18 degrees, and enough others to keep three per loop); faces: regionFaces, which
  /// are in ascending order.
  void Build(const int *outline, int length, const AutoArray<int> &regionFaces, const ObjectData &level);
  /// Texture and material of the first face; each point takes the coordinates of the
  /// last face of the list that uses it.
  void LoadMapping(const ObjectData &level);
};

/// Bits of the region flags word.
constexpr int RegionToleranceMask = 0x0F; // n: the normals agree within 0.1^n
constexpr int RegionSameTexture = 0x10;
constexpr int RegionSameMaterial = 0x20;
constexpr int RegionSameFlags = 0x40;
constexpr int RegionSameMapping = 0x80;
/// The flags every polygon tool passes: all four tests, tolerance 0.01.
constexpr int RegionDefaultFlags = 0xF2;

/// The face graph over all faces with no edge sharp (the graph of the region tools).
void BuildPlainFaceGraph(const ObjectData &level, GroupedFaceAdjacency &graph,
                         FaceGraphRoute route = FaceGraphRoute::Grouped);

/// x^n by repeated squaring; 1 / x^|n| for a negative n; x^0 = 1.
float IntPow(float x, int n);

/// Grows the region of faces around seed across the graph (faces alike as flags asks,
/// with normals within the tolerance of the seed's, at most RegionMaxFaces faces, each
/// flagged in out when given, only faces flagged in restrict when given) and writes its
/// outline into outline (RegionOutlineSize entries): loops of point indices separated by
/// -1. Returns the number of entries written; a longer outline is cut. outFaces, when
/// given, gets the region's faces appended in the order they joined.
int FindPolygonRegion(ObjectData &level, int seed, const GroupedFaceAdjacency &graph, int *outline, int flags, Selection *out,
                      const Selection *restrict, AutoArray<int> *outFaces = nullptr);
/// The squared normal tolerance of region flags.
float RegionSquareTolerance(int flags);
/// Whether a face of the given normal passes the normal test of a region whose seed has
/// the normal reference (squared tolerance tol2).
bool RegionNormalClose(const Vector3P &normal, const Vector3P &reference, float tol2);
/// Asked by PolygonRegionFinder::Find about each face of a region as it is visited (its
/// edges recorded, the faces before it in joining order visited): true ends the growth.
class RegionStop
{
public:
  virtual bool Stop(int face) = 0;

protected:
  ~RegionStop() = default;
};
/// FindPolygonRegion for a tool that grows many regions of one level: the working tables
/// are kept from one region to the next and, with keep, each face's normal and edges are
/// taken once. The faces' points must then keep their positions while it is used, and
/// a face given other points is told with PointsChanged.
class PolygonRegionFinder
{
public:
  explicit PolygonRegionFinder(bool keep);
  ~PolygonRegionFinder();
  PolygonRegionFinder(const PolygonRegionFinder &) = delete;
  PolygonRegionFinder &operator=(const PolygonRegionFinder &) = delete;

  /// As FindPolygonRegion. With stop, a growth that stop ends returns -1 and writes no
  /// outline (outFaces holds the faces visited up to the one stop was asked about).
  int Find(ObjectData &level, int seed, const GroupedFaceAdjacency &graph, int *outline, int flags, Selection *out,
           const Selection *restrict, AutoArray<int> *outFaces = nullptr, RegionStop *stop = nullptr);
  /// The normal of face f (FaceT::CalculateNormal), kept when keep.
  Vector3P Normal(ObjectData &level, int f);
  /// Face f has other points (in the same places) than when it was last read.
  void PointsChanged(int f);

private:
  struct State;
  std::unique_ptr<State> _state;
};
/// Appends triangles that cover the polygon of the n points (in order around it) by
/// ear clipping, with the winding of the polygon, the coordinates of mapping (u, v per
/// point) and the names when given; each is flagged in the current selection. Fewer
/// than four points make one face. True.
bool TriangulatePolygon(ObjectData &level, const int *points, int n, const float *mapping, const char *texture,
                        const char *material);
/// "simplifyPoly": every planar region of the current selection is re-triangulated
/// from its outline corners: interior points and nearly straight outline points that
/// no other face uses disappear. Leaves the empty named selections
/// "temp_RetesellatePolygons_faces" and "temp_RetesellatePolygons_points", an empty
/// current selection and no point that no face uses.
void RetesellatePolygons(ObjectData &level, FaceGraphRoute route = FaceGraphRoute::Grouped);
/// Grows the regions of the faces of input (each face in one region, grown over all
/// faces with RegionDefaultFlags) and appends to pairs a copy of both regions of every
/// pair, in region order, whose kept outlines hold the same points: pair k is entries
/// 2k and 2k + 1. A region may be in several pairs.
void FindDoublePolygonPairs(ObjectData &level, const Selection &input, AutoArray<PolygonRegion> &pairs,
                            FaceGraphRoute route = FaceGraphRoute::Grouped);
/// The regions of FindDoublePolygonPairs, appended to regions in the order of their first
/// face.
void DoublePolygonRegions(ObjectData &level, const Selection &input, AutoArray<PolygonRegion> &regions,
                          FaceGraphRoute route = FaceGraphRoute::Grouped);
/// The routes DoubleRegionPairs may take. Each gives the same pairs; the tests compare
/// them.
struct DoubleRegionOptions
{
  /// The regions are paired through their sets of points: in time about n log n in the
  /// points kept, however many regions share a point. Without it every pair of regions
  /// is tested.
  bool pointSets = true;
};
/// The pairs of FindDoublePolygonPairs as region numbers (a, b), a < b, by a and then b:
/// both regions keep as many outline points and every point of a is among b's.
std::vector<std::pair<int, int>> DoubleRegionPairs(const AutoArray<PolygonRegion> &regions,
                                                   const DoubleRegionOptions &options = {});
/// Per region, whether it is in a pair of DoubleRegionPairs, found without listing the
/// pairs (n regions of one set make n^2/2 of them).
std::vector<uint8_t> RegionsInPairs(const AutoArray<PolygonRegion> &regions);
/// out: the faces of every pair of regions (grown from the faces of in, or of the
/// current selection) whose kept outlines hold the same points. in may be out. The
/// regions keep their faces while those of all stay within keptFaces (-1: within
/// DoubleRegionFacesKept for each face of the level); a region past that keeps its seed
/// alone and, when it is in a pair, is grown again. The tests vary it.
void SelectDoublePolygons(ObjectData &level, Selection &out, const Selection *in,
                          FaceGraphRoute route = FaceGraphRoute::Grouped, int64_t keptFaces = -1);
/// The faces of the list that repeat the points of an earlier face of it (in any order),
/// in the list's order.
std::vector<int> DuplicateFaces(const ObjectData &level, const std::vector<int> &faces);
/// The points of every face that repeats the points of an earlier face (in any order)
/// among all faces or those of sel; the result replaces sel, or the current selection
/// when sel is null. No face is selected in the result.
void SelectDuplicateFaces(ObjectData &level, Selection *sel);
/// "UVInto01": selected faces whose smallest u or v lies outside [0, 1) are moved by
/// whole units so that it lies inside.
void ShiftUVInto01(ObjectData &level);
/// "UVFromPoly": across every region of alike, coplanar selected faces, each face's
/// coordinates are moved by whole units to continue those of the face it joins from.
void ShiftUVFromPolygons(ObjectData &level, FaceGraphRoute route = FaceGraphRoute::Grouped);

} // namespace KorvaneLib

LIB_RELOCATABLE(KorvaneLib::PolygonRegion);
