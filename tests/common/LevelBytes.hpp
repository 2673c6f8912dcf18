#pragma once
// What a level holds, as bytes to compare: the level saved with its masses, then the
// whole weight and face flag arrays of its named, hidden, locked and current selections.

#include "modellib/LevelBlock.hpp"
#include "modellib/ObjectData.hpp"

#include <sstream>
#include <string>

namespace LevelBytes
{

/// The bytes of the level; empty when it does not save.
inline std::string Of(KorvaneLib::ObjectData &level)
{
  using namespace KorvaneLib;
  std::ostringstream out;
  if (SaveLevelBlock(level, out, LevelBlockWriteMass) != 0) return {};
  auto arrays = [&](const Selection &sel) {
    out << "|" << sel.Weights().Size() << ":";
    for (uint8_t v : sel.Weights()) out << int(v) << ",";
    out << "|" << sel.FaceFlagArray().Size() << ":";
    for (uint8_t v : sel.FaceFlagArray()) out << int(v) << ",";
  };
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
    if (const NamedSelection *sel = level.GetNamedSelection(slot)) arrays(*sel);
  arrays(level.GetHidden());
  arrays(level.GetLocked());
  arrays(level.GetSelection());
  return out.str();
}

/// Where two byte strings first differ, as "byte N of M" (M the first's size).
inline std::string FirstDifference(const std::string &a, const std::string &b)
{
  size_t k = 0;
  while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
  return "byte " + std::to_string(k) + " of " + std::to_string(a.size());
}

} // namespace LevelBytes
