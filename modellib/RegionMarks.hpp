#pragma once
// The visit marks of the tools that walk a level again and again (regions grown face by
// face, edges looked at again, points kept): one structure for faces, edges, points or
// the slots of a table alike.

#include "Es/Containers/Array.hpp"

#include <cstdint>

namespace KorvaneLib
{

/// Marks of the items (faces, edges, points) a walk has reached: a stamp per item, so that a new
/// walk starts by raising the stamp instead of clearing a flag for every item, and a
/// level of many small regions is grown in time proportional to its faces.
class RegionMarks
{
public:
  /// Forgets every mark; n items (the level's faces) may be marked.
  void Start(int n)
  {
    Reach(n);
    if (++_current == 0)
    {
      for (uint32_t &s : _stamps) s = 0;
      _current = 1;
    }
  }
  /// Room for n items, the marks kept.
  void Reach(int n)
  {
    if (_stamps.Size() >= n) return;
    const int old = _stamps.Size();
    _stamps.Resize(n);
    for (int f = old; f < n; ++f) _stamps[f] = 0;
  }
  void Mark(int f) { _stamps[f] = _current; }
  bool Marked(int f) const { return _stamps[f] == _current; }

private:
  AutoArray<uint32_t> _stamps;
  uint32_t _current = 0;
};

} // namespace KorvaneLib
