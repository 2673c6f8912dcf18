#pragma once
// Every fixed size and limit of the in-memory model, in one place.

#include <cstdint>

namespace KorvaneLib
{

/// Named-selection slots of a level.
constexpr int MaxNamedSelections = 2048;
/// Named-property slots of a level.
constexpr int MaxNamedProperties = 128;
/// Bytes of the name field and of the value field of a named property; each holds at
/// most one byte less of text and a terminator. Longer texts are cut to fit.
constexpr int NamedPropertyFieldSize = 64;
/// Vertex slots of a face.
constexpr int MaxFaceVertices = 4;
/// UV sets that one detached face caches; a further set takes over a cached slot.
constexpr int FaceUVCacheSlots = 11;
/// The id a level reader gives a UV set before it knows the set's real id.
constexpr int PlaceholderUVSetId = 2147483647;
/// Two animation phases whose times are closer than this count as the same phase (the
/// level block reader keeps the first; the model writer refuses such a level).
constexpr float AnimationTimeTolerance = 0.0001f;
/// Detached-face blocks given back to the pool between two that are freed.
constexpr int FacePoolKeepCount = 10;

// Animation files and proxies.
/// Bytes of a bone name field of an RTM file: at most one byte less of name and its
/// terminator. A longer bone name fails the export; a field without a terminator fails
/// the import.
constexpr int RtmNameFieldSize = 32;
/// The time of the reference pose that the RTM import adds before the frames; a frame
/// whose time is within AnimationTimeTolerance of it, or of another frame, would not be
/// added, so the writer refuses such frames.
constexpr float RtmReferenceTime = -0.5f;
/// The highest number of a proxy selection name ("%03d"); when every number from 1 up
/// to it is taken for a model path, no further proxy of that path can be stored.
constexpr int MaxProxyNumber = 999;

// Model files.
/// Levels of a model.
constexpr int MaxLevels = 32;
/// Characters of a texture or material name in a level block; a longer name fails the
/// block, so the writer refuses it and setTexture and setMaterial do not take it.
constexpr int MaxFaceNameLength = 8999;
/// Bytes of the level block header that every current-form block has at least.
constexpr int LevelHeaderSize = 28;
/// Bytes of the old fixed-size tag name and of the name of an old-form section entry.
constexpr int OldTagNameSize = 64;
/// Bytes of the header of a binarized file after its resolutions.
constexpr int BinarizedHeaderSize = 149;

// Geometry tools.
/// The finest cell of the point welding is the weld distance divided by this: a pass
/// that would refine further keeps this size, and a pass at it that welds nothing ends
/// the welding (points that no cell size can separate, such as huge coordinates whose
/// cell numbers all saturate, would otherwise refine without end). Passes without a weld
/// also end at a cell size met before since the last weld; so at most this many passes
/// run between two welds (at most 64: a bit each).
constexpr int WeldMaxCellDivisor = 64;
/// Faces a planar region grows to at most.
constexpr int RegionMaxFaces = 1022;
/// Entries of a region outline (loops of point indices separated by -1).
constexpr int RegionOutlineSize = 1024;
/// The double polygons ("cleanDoublePoly", "selectDoublePoly") keep the faces of their
/// regions up to this many for each face of the level (and RegionMaxFaces more): regions
/// overlap, and on faces that crowd an edge each holds RegionMaxFaces, which for every
/// face took some 4 KB. A region past that is grown again when it is in a pair.
constexpr int64_t DoubleRegionFacesKept = 4;
/// Triangles the convex hull of n points adds at most: HullFacesPerPoint x n (a hull
/// has at most 2n - 4 of them, so only damaged input ever reaches it).
constexpr int HullFacesPerPoint = 2;
/// The closing of open edges ("closetopo") adds nothing, selects the open edges' points
/// and says so when its triangles would meet, along their edges, more faces than
/// ClosingMeetsPerFace for each face of the level and each triangle, and ClosingMeetsSpare
/// more (each of two closing triangles on one edge meets the other). An ordinary level
/// meets a few faces a triangle; but an edge that d faces run the same way enters the
/// open-edge list d times for each of them, so that d copies of a triangle close with
/// d^2 copies turned over, which the joining of triangle pairs weighs pairwise and the
/// normals' face graph lists d at a time. The spare is set by what those cost: some 97
/// copies (3 d^4 meetings), or a hinge of some 11,500 triangles on one edge (2 d^2), reach
/// it, each some seconds of work, so a closing is refused only where it would take far
/// longer than the level's size suggests.
constexpr int64_t ClosingMeetsPerFace = 32;
constexpr int64_t ClosingMeetsSpare = int64_t(1) << 28;
/// It does the same when finding its triangles takes more steps (corners weighed, open
/// edges looked at, heap entries made) than ClosingStepsPerFace for each face of the level
/// and each triangle, and ClosingStepsSpare more: k triangles that meet only at one point
/// make some k^2 corners there, each weighed and, up to ClosingOptions::heapedCorners of
/// them, held in a heap of corners; past that each group keeps its best few and weighs
/// its corners again as they run out, so that the memory stays with the groups. The spare
/// bounds the time (a star of some 4,600 triangles, or fewer whose closing adds many
/// triangles at the point, reaches it, a hinge of some 6,800).
constexpr int64_t ClosingStepsPerFace = 64;
constexpr int64_t ClosingStepsSpare = int64_t(1) << 26;
/// Where the queue would hold more corners than ClosingOptions::heapedCorners, each group
/// keeps its best few and weighs its corners again when those run out: a corner weighed
/// again holds no memory, so this many of them count as one step (the star of 2,925
/// triangles weighs some 45 million again, a hinge of 6,500 some 1.5 million).
constexpr int64_t ClosingReweighsPerStep = 4;

} // namespace KorvaneLib
