#pragma once
// When the thinning tries each of its looks that pay on some pieces and not on others,
// and where the look among the nearest points goes in the order: one table of the looks,
// each with the rule by which its record of tries keeps it or gives it up. A rule only
// steers: every pair a look finds is tested as the plain pass tests it, so the points
// thinned are the same whatever the rules choose. The instructions each rule saves are
// measured by bench/run-hull.sh (CALLGRIND=1), not kept here.

#include <array>
#include <cstddef>

namespace KorvaneLib
{
namespace HullThinningSearch
{

enum class Look
{
  Along,       ///< along the plane of a hull face (paid: it decided the point)
  Corner,      ///< along the plane first for a corner of the hull (paid: it kept it)
  Near,        ///< among the nearest points, lately: while it pays, it goes first
  FirstAnchor, ///< the first anchor's search, lately: while it fails, the nearest go first
  Kept,        ///< along the points kept so far, as anchors
  Short,       ///< the short search of a point inside before it is left undecided
  Count
};

/// A look is tried on its first trial tries (or, where meanwhile is false, not until
/// then), then while at least found of every of tries paid, and on one point in retry
/// whatever its record (never for 0). A record with recent halves at that many tries, so
/// that it follows the part of the list at hand.
struct LookRule
{
  int trial, found, of, retry, recent;
  bool meanwhile;
};

// clang-format off
inline constexpr std::array<LookRule, size_t(Look::Count)> LookRules{{
  // A flat piece's points all lie along the plane: the look seldom decides there.
  {16, 3, 4, 64, 0, true},
  // An icosphere's corners are mostly thinned by the anchors, a rounded box's kept.
  {64, 1, 4, 64, 0, true},
  // Deep inside a noisy mesh the nearest hold a pair where the anchors do not.
  {64, 3, 4, 0, 256, false},
  // On an icosphere most of the first anchor's walks fail.
  {64, 1, 4, 0, 256, true},
  // Past a building's thinned floors the few points kept are the anchors; elsewhere not.
  {4, 1, 2, 1024, 0, true},
  // Deep inside a noisy mesh the short search seldom decides.
  {64, 1, 16, 64, 0, true},
}};
// clang-format on

/// The looks' records of their tries.
class LookPlan
{
  struct Record
  {
    int tried = 0, paid = 0;
  };
  std::array<Record, size_t(Look::Count)> _records{};

public:
  /// Whether the look is tried on point i (the point's place in the list).
  bool Works(Look look, int i) const
  {
    const LookRule &rule = LookRules[size_t(look)];
    const Record &record = _records[size_t(look)];
    if (record.tried < rule.trial) return rule.meanwhile;
    return record.paid * rule.of >= record.tried * rule.found || (rule.retry > 0 && i % rule.retry == 0);
  }
  /// One try of the look, and whether it paid.
  void Count(Look look, bool paid)
  {
    const LookRule &rule = LookRules[size_t(look)];
    Record &record = _records[size_t(look)];
    if (++record.tried == rule.recent) record.tried /= 2, record.paid /= 2;
    record.paid += paid;
  }
};

} // namespace HullThinningSearch
} // namespace KorvaneLib
