#pragma once
// What the two routes of the point welding share: the cells, the order in which a point
// looks at the cells around it, one weld, and what a pass did. A pass bins the points
// that are still their own representatives in list order: a point closer than the
// distance to the owner of a cell around it becomes the partner of the nearest such
// owner (unless that owner has a nearer one already: ties go to the earlier cell of
// NeighbourOffsets, then to the earlier point), any other point owns its cell when the
// cell has no owner yet; then each owner absorbs its last partner.

#include "modellib/ObjectData.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace KorvaneLib::WeldCells
{

/// No partner yet (the largest float: every distance that welds lies below it).
constexpr float NoDistance = 3.4028235e38f;

/// The order decides ties between cells at the same distance.
constexpr int NeighbourOffsets[27][3] = {
  {0, 0, 0},   {0, 1, 0},   {0, -1, 0},  {1, 0, 0},   {-1, 0, 0},  {0, 0, 1},   {0, 0, -1},
  {0, 1, 1},   {0, -1, 1},  {1, 0, 1},   {-1, 0, 1},  {0, 1, -1},  {0, -1, -1}, {1, 0, -1},
  {-1, 0, -1}, {-1, 1, 0},  {1, 1, 0},   {-1, -1, 0}, {1, -1, 0},  {-1, 1, 1},  {1, 1, 1},
  {-1, -1, 1}, {1, -1, 1},  {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  {-1, -1, -1}};

/// The cell number of a coordinate: floor(c / size) rounded to single precision, cut to
/// the int range so that the neighbour offsets stay in it. Huge coordinates share the end
/// cells, and so does a quotient that is not a number (an infinite coordinate in cells of
/// infinite size): nothing out of range reaches a cast.
int32_t CellOf(float c, double size);

/// A point's cell: its flags (points whose flags differ never weld) and the cell numbers.
struct CellKey
{
  int32_t flags = 0, ix = 0, iy = 0, iz = 0;

  bool operator==(const CellKey &) const = default;
};

/// The cell of a point at cells of the size.
CellKey CellKeyOf(const ObjPoint &point, double size);

/// Welds point j into point q (q owns the cell, flags are equal); named holds the
/// level's named selections. Touches q only: the welds of one pass are independent.
void Weld(ObjectData &level, const AutoArray<NamedSelection *> &named, int q, int j, int32_t flags);

/// What one pass did: the points it binned, the cells they occupied, whether it welded.
struct PassResult
{
  int points = 0;
  int cells = 0;
  bool welded = false;
};

/// The passes that revisit only what changed: the cells and the decisions of the points
/// are kept from pass to pass while the cell size stays; after the welds, only the points
/// whose view of the cells around them changed (an owner moved, a partner went, a
/// decision before them changed what they see) are decided again, in list order, each
/// seeing the cells as the points before it left them. The welds, and so every result,
/// are those of the passes that bin every point (WeldOptions).
class RevisitingPasses
{
public:
  RevisitingPasses(ObjectData &level, const std::vector<int> &taking, std::vector<int> &rep,
                   const AutoArray<NamedSelection *> &named, float dist2);
  ~RevisitingPasses();
  RevisitingPasses(const RevisitingPasses &) = delete;
  RevisitingPasses &operator=(const RevisitingPasses &) = delete;

  /// One pass with cells of the size, its welds applied.
  PassResult Pass(double size);

private:
  struct State;
  std::unique_ptr<State> _s;
};

} // namespace KorvaneLib::WeldCells
