#include "modellib/PhaseTimeIndex.hpp"

#include <climits>
#include <cmath>

namespace KorvaneLib
{

void PhaseTimeIndex::Add(float time, int position)
{
  if (_valid && std::isfinite(time)) _entries.insert(Entry{time, position});
}

void PhaseTimeIndex::Remove(float time, int position)
{
  if (!_valid) return;
  if (std::isfinite(time)) _entries.erase(Entry{time, position});
  // Lowering every later position keeps the order of the entries: those above the
  // removed one all move down by one, and none meets a position it did not pass.
  for (const Entry &e : _entries)
    if (e.position > position) --e.position;
}

void PhaseTimeIndex::Retime(float oldTime, float newTime, int position)
{
  if (!_valid) return;
  if (std::isfinite(oldTime)) _entries.erase(Entry{oldTime, position});
  if (std::isfinite(newTime)) _entries.insert(Entry{newTime, position});
}

int PhaseTimeIndex::Nearest(float t, float &distance) const
{
  distance = 0;
  if (!std::isfinite(t) || _entries.empty()) return -1;
  // |time - t| in float, as the walk computes it.
  auto gap = [t](const Entry &e) { return std::fabs(e.time - t); };
  auto after = _entries.lower_bound(Entry{t, INT_MIN}); // first time >= t
  float best = 1e10f;
  if (after != _entries.end()) best = std::fmin(best, gap(*after));
  if (after != _entries.begin()) best = std::fmin(best, gap(*std::prev(after)));
  if (!(best < 1e10f)) return -1;
  // Every entry at that distance: they lie next to one another on either side.
  int found = INT_MAX;
  for (auto it = after; it != _entries.end() && gap(*it) == best; ++it)
    if (it->position < found) found = it->position;
  for (auto it = after; it != _entries.begin();)
  {
    --it;
    if (gap(*it) != best) break;
    if (it->position < found) found = it->position;
  }
  distance = best;
  return found;
}

} // namespace KorvaneLib
