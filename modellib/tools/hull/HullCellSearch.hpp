#pragma once
// The search through directions sorted into cells, for every point: taken when the tree's
// bounds cannot be trusted (coordinates that are not finite or too large for the squares
// of single precision). Each point's directions to all others are sorted into cells, each
// direction tried only against those in the cells around its opposite.

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/hull/HullThinningSearch.hpp"

#include <vector>

namespace KorvaneLib
{
namespace HullThinningSearch
{

class CellSearch
{
  static constexpr int Cells = DirectionCells;
  const std::vector<Vector3P> &_at;
  const std::vector<char> &_alive;
  std::vector<int> _cellStart, _inCell, _cellOf;
  std::vector<Vec> _direction;

public:
  /// The search over the points at, of which those marked in alive (kept by the caller)
  /// are living.
  CellSearch(const std::vector<Vector3P> &at, const std::vector<char> &alive) : _at(at), _alive(alive) {}

  /// Whether point i lies between two living points.
  bool Between(int i);
};

} // namespace HullThinningSearch
} // namespace KorvaneLib
