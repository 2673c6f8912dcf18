/*
 * Tells whether a point lies between two living ones by searching a grid of its neighbours, and
 * keeps that grid current as points die. Build sorts the living points into cells by counting;
 * Look walks the cells outwards and tests each new point against gathered ones lying roughly
 * opposite. Found sets how far Look may go from the record of earlier looks. The positions and
 * living marks are held by reference, so a point must be marked dead there before Remove, which
 * may rebuild from them.
 */
#include "modellib/tools/hull/HullNearSearch.hpp"

#include <algorithm>
#include <cmath>

namespace KorvaneLib
{
namespace HullThinningSearch
{

using namespace DoubleVector;

void NearSearch::Build()
{
  const int m = int(_at.size());
  // counted again: the caller may have marked several points dead before telling
  _living = int(std::count(_alive.begin(), _alive.end(), 1));
  _built = _living;
  Vec hi{};
  bool any = false;
  for (int i = 0; i < m; ++i)
  {
    if (!_alive[i]) continue;
    for (size_t k = 0; k < 3; ++k)
    {
      double v = _at[i][int(k)];
      if (!any || v < _lo[k]) _lo[k] = v;
      if (!any || v > hi[k]) hi[k] = v;
    }
    any = true;
  }
  const int n = std::max(_living, 1);
  double volume = 1;
  // The floor keeps a flat or straight set from having no volume, which would make the cell size
  // zero and the divisions by it meaningless.
  for (size_t k = 0; k < 3; ++k) volume *= std::max(hi[k] - _lo[k], 1e-9);
  _cell = std::cbrt(volume / n);
  long long cells = 1;
  for (size_t k = 0; k < 3; ++k)
  {
    _size[k] = std::max(1, GridCells::CellIndex((hi[k] - _lo[k]) / _cell + 1, MaxCellsPerAxis + 1));
    cells *= _size[k];
  }
  if (cells > 8LL * n + 64) // a flat or straight set: one cell per point at most
  {
    _cell *= std::cbrt(double(cells) / (8.0 * n + 64));
    for (size_t k = 0; k < 3; ++k) _size[k] = std::max(1, GridCells::CellIndex((hi[k] - _lo[k]) / _cell + 1, MaxCellsPerAxis + 1));
  }
  _cellStart.assign(size_t(_size[0]) * _size[1] * _size[2] + 1, 0);
  std::vector<int> cellOf(static_cast<size_t>(m), -1);
  for (int i = 0; i < m; ++i)
  {
    if (!_alive[i]) continue;
    const Vector3P &p = _at[i];
    cellOf[i] = (GridAxis(p.X(), 0) * _size[1] + GridAxis(p.Y(), 1)) * _size[2] + GridAxis(p.Z(), 2);
    // Counting one place up lets the running sum turn counts into starts: counts 2, 0, 3 become 0,
    // 2, 2, 5, and a cell ends where the next starts.
    ++_cellStart[cellOf[i] + 1];
  }
  for (size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
  std::vector<int> fill(_cellStart.begin(), _cellStart.end() - 1);
  _slotOf.assign(size_t(m), -1);
  // The marks must be 0 or 1: _living counts those equal to 1, while the loops take any that is
  // not zero.
  _slots.resize(size_t(_living));
  for (int i = 0; i < m; ++i)
    if (cellOf[i] >= 0)
    {
      _slotOf[i] = fill[cellOf[i]]++;
      _slots[_slotOf[i]] = {_at[i], i};
    }
}

NearSearch::NearSearch(const std::vector<Vector3P> &at, const std::vector<char> &alive) : _at(at), _alive(alive)
{
  Build();
  _gathered.resize(Gather);
  _gatheredAt.resize(Gather);
}

void NearSearch::Remove(int i)
{
  // A point that a rebuild has already left out has no slot to blank.
  if (_slotOf[i] >= 0) _slots[_slotOf[i]].point = -1;
  // Cells made for 100 points are rebuilt when 49 are left; those made for 64 or fewer are kept.
  if (--_living < _built / 2 && _built > 64) Build();
}

bool NearSearch::GiveUpAtHalf()
{
  // With 40 failures, 2 finds (32 < 40) allow giving up early and 3 finds (48) do not.
  if (_lateFailed < LateTrial || _lateFound * LateShare >= _lateFailed) return false;
  if (++_sinceFull < FullEvery) return true;
  _sinceFull = 0;
  return false;
}

void NearSearch::Record(bool found, int gathered)
{
  // Looks that ended sooner say nothing about what the second half of the gathering is worth.
  if (gathered < Gather / 2) return;
  (found ? _lateFound : _lateFailed) += 1;
  // Halving both keeps their ratio but lets newer looks outweigh old ones: 16 and 240 become 8 and
  // 120.
  if (_lateFound + _lateFailed >= LateRecent) _lateFound /= 2, _lateFailed /= 2;
}

bool NearSearch::Found(int i)
{
  // A shortened look is not recorded, since it cannot show whether going on would have found a
  // pair.
  if (GiveUpAtHalf()) return Look(i, Gather / 2);
  const bool found = Look(i, Gather);
  Record(found, _chains.Size());
  return found;
}

// The look itself, giving up after gather living points.
bool NearSearch::Look(int i, int gather)
{
  _metUndecided = false;
  _chains.Clear();
  const Vector3P at = _at[i];
  const int c[3] = {GridAxis(at.X(), 0), GridAxis(at.Y(), 1), GridAxis(at.Z(), 2)};
  int visits = 0;
  for (int ring = 0; ring <= MaxRing; ++ring)
  {
    for (int x = std::max(c[0] - ring, 0); x <= std::min(c[0] + ring, _size[0] - 1); ++x)
      for (int y = std::max(c[1] - ring, 0); y <= std::min(c[1] + ring, _size[1] - 1); ++y)
        for (int z = std::max(c[2] - ring, 0); z <= std::min(c[2] + ring, _size[2] - 1); ++z)
        {
          // Only the cells of the ring: inside it, z jumps from one face to the other.
          if (std::abs(x - c[0]) != ring && std::abs(y - c[1]) != ring && std::abs(z - c[2]) != ring)
          {
            // The loop's own step then lands on the far face: in ring 2 around z = 5, z goes 3, 4,
            // 7.
            if (z < c[2] + ring) z = c[2] + ring - 1;
            continue;
          }
          const int cell = (x * _size[1] + y) * _size[2] + z;
          // Points along a curve crowd the cells, which are made for their extent.
          if ((visits += _cellStart[cell + 1] - _cellStart[cell]) > Visits) return false;
          for (int slot = _cellStart[cell]; slot < _cellStart[cell + 1]; ++slot)
          {
            const Slot &s = _slots[size_t(slot)];
            const int k = s.point;
            if (k < 0 || k == i) continue;
            // The cells only steer the look (a pair found is tested exactly), so
            // single precision does for the direction, scaled to cells at once.
            const Vector3P d = s.at - at;
            const float length = std::sqrt(d.SquareSize());
            // A point at the same place gives no direction to look along.
            if (!(length > 0) || !std::isfinite(length)) continue;
            const float scale = DirectionChains::Half / length;
            float t[3];
            for (int a = 0; a < 3; ++a) t[a] = d[a] * scale + DirectionChains::Half;
            const bool found = _chains.AroundOpposite(t, [&](int g) {
              const int p = _gathered[size_t(g)];
              const Vector3P &pAt = _gatheredAt[size_t(g)];
              // The lower index goes first, so a pair is tested with the same arguments whichever
              // of its points was gathered first.
              if (!(p < k ? Straight(at, pAt, s.at) : Straight(at, s.at, pAt))) return false;
              if (_undecided && (((*_undecided)[size_t(p)] && p < i) || ((*_undecided)[size_t(k)] && k < i)))
              {
                _metUndecided = true;
                return false;
              }
              _pair = {p, k};
              return true;
            });
            if (found) return true;
            // Taken before Add, so the point's place in the gathered lists matches its number in
            // the chains.
            const int gathered = _chains.Size();
            _gathered[size_t(gathered)] = k;
            _gatheredAt[size_t(gathered)] = s.at;
            _chains.Add(t);
            if (gathered + 1 >= gather) return false;
          }
        }
  }
  return false;
}

} // namespace HullThinningSearch
} // namespace KorvaneLib
