#pragma once
// The times of a level's animation phases in time order, so that the lookups by time
// (nearest phase, phase within the tolerance) cost a logarithm instead of a walk over
// the list: an importer that adds n phases one by one, each first looked up, costs
// n log n rather than n^2.
//
// The index is a cache beside the phase list, which stays the one record of order and
// content. Each entry is (time, list position); phases whose time is not finite are left
// out, as no lookup can ever pick them (their distance to any time is infinite or NaN).
// The level keeps the index in step where that is cheap (an append, a removal, a change
// of one phase's time) and drops it where the list changes wholesale (sorting, copying,
// clearing, the raw list handed out); the next lookup rebuilds a dropped index.
//
// The answers are those of the plain walk: the nearest phase is the one of smallest
// |time - t| computed in float, the first in list order of equally near ones, and only
// a distance below 1e10 counts. Rounding to float keeps |time - t| monotone on either
// side of t, so the nearest candidates are the neighbours of t in time order.

#include <set>

namespace KorvaneLib
{

class PhaseTimeIndex
{
  struct Entry
  {
    float time;
    mutable int position; ///< lowered in place when an earlier phase goes: the order stays
    bool operator<(const Entry &other) const
    {
      return time < other.time || (time == other.time && position < other.position);
    }
  };
  std::set<Entry> _entries;
  bool _valid = false;

public:
  PhaseTimeIndex() = default;
  /// A copy starts dropped: it belongs to another list.
  PhaseTimeIndex(const PhaseTimeIndex &) {}
  PhaseTimeIndex &operator=(const PhaseTimeIndex &)
  {
    Drop();
    return *this;
  }

  bool IsValid() const { return _valid; }
  void Drop()
  {
    _entries.clear();
    _valid = false;
  }
  /// An empty, valid index: the list is about to be filled from the start.
  void Start()
  {
    _entries.clear();
    _valid = true;
  }
  /// The phase at list position `position` has this time (ignored when not finite).
  void Add(float time, int position);
  /// The phase at `position`, of this time, leaves the list; later positions move down.
  void Remove(float time, int position);
  /// The phase at `position` changed its time.
  void Retime(float oldTime, float newTime, int position);
  /// The list position of the phase nearest to t as the walk finds it, or -1; distance
  /// receives |time - t| of that phase.
  int Nearest(float t, float &distance) const;
};

} // namespace KorvaneLib
