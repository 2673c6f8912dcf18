// Special level names, both directions.
#include "modeltools/SpecialLods.hpp"

#include "modellib/LODObject.hpp"
#include "modeltools/ModelToolsLimits.hpp"
#include "support/base/NumberText.hpp"

#include <cstring>

namespace KorvaneLib
{

namespace
{

struct SpecialName
{
  const char *name;
  float resolution;
};

// The order in which names are tried: the long names before the short view names, so
// that "View - Gunner - Geometry" never reaches "View - Gunner".
const SpecialName ReadOrder[] = {
  {"Geometry", GeometryResolution},
  {"Memory", MemoryResolution},
  {"LandContact", LandContactResolution},
  {"RoadWay", 3e15f},
  {"Paths", 4e15f},
  {"Hit-points", 5e15f},
  {"View Geometry", 6e15f},
  {"Fire Geometry", 7e15f},
  {"View - Cargo - Geometry", 8e15f},
  {"View - Cargo - Fire Geometry", 9e15f},
  {"View - Commander", 1e16f},
  {"View - Commander -Geometry", 1.1e16f},
  {"View - Commander -Fire Geometry", 1.2e16f},
  {"View - Pilot - Geometry", 1.3e16f},
  {"View - Pilot - Fire Geometry", 1.4e16f},
  {"View - Gunner - Geometry", 1.5e16f},
  {"View - Gunner - Fire Geometry", 1.6e16f},
  {"View - Cargo - ShadowVolume", 1.8e16f},
  {"ShadowVolume - View - Cargo", 1.8e16f},
  {"View - Pilot - ShadowVolume", 1.9e16f},
  {"ShadowVolume - View - Pilot", 1.9e16f},
  {"View - Gunner - ShadowVolume", 2e16f},
  {"ShadowVolume - View - Gunner", 2e16f},
  {"Wreck", 2.1e16f},
  {"Sub Parts", SubPartsResolution},
  {"View - Gunner", ViewGunnerResolution},
  {"View - Pilot", ViewPilotResolution},
  {"View - Cargo", ViewCargoResolution},
};

// The names of the multiples k of 1e15, k = 1 to 21; null where a number is written.
const char *const MillionNames[] = {
  "Memory",
  "LandContact",
  "RoadWay",
  "Paths",
  "Hit-points",
  "View Geometry",
  "Fire Geometry",
  "View - Cargo - Geometry",
  "View - Cargo - Fire Geometry",
  "View - Commander",
  "View - Commander -Geometry",
  "View - Commander -Fire Geometry",
  "View - Pilot - Geometry",
  "View - Pilot - Fire Geometry",
  "View - Gunner - Geometry",
  "View - Gunner - Fire Geometry",
  "Sub Parts",
  "View - Cargo - ShadowVolume",
  nullptr,
  nullptr,
  "Wreck",
};

bool IsSeparator(char c)
{
  return c == ' ' || c == '_' || c == '-';
}

/// r strictly within one of a view level's resolution.
bool WithinOne(float r, float view)
{
  return r > view - 1 && r < view + 1;
}

/// r in the range of the numbered levels that begins at base.
bool InNumberedRange(float r, float base)
{
  return r >= base && r < base + NumberedLevelRange;
}

char FoldUpper(char c)
{
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

/// The number after a prefix of the given length plus the base of its range, when the
/// text begins with exactly that prefix.
bool NumberedName(const char *name, const char *prefix, float base, float &resolution)
{
  size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0) return false;
  float number = float(NumText::Strtod(name + n, nullptr));
  resolution = number + base;
  return true;
}

RString Formatted(const char *format, ...) LIB_PRINTF(1, 2);
RString Formatted(const char *format, ...)
{
  char buffer[SpecialLodNameMaxLength + 1];
  va_list args;
  va_start(args, format);
  int n = NumText::VFormat(buffer, sizeof(buffer), format, args);
  va_end(args);
  // A cut text keeps what fits.
  if (n < 0) buffer[SpecialLodNameMaxLength] = 0;
  return RString(buffer);
}

} // namespace

int CompareLodNames(const char *given, const char *known)
{
  const char *a = given ? given : "";
  const char *b = known ? known : "";
  while (*a && *b)
  {
    while (*a && IsSeparator(*a)) ++a;
    while (*b && IsSeparator(*b)) ++b;
    char ca = FoldUpper(*a), cb = FoldUpper(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!*a) return 0; // both ended together
    ++a;
    ++b;
  }
  return *a == *b ? 0 : *a ? 1 : -1;
}

float SpecialLodResolution(const char *name)
{
  if (!name) name = "";
  for (const SpecialName &special : ReadOrder)
    if (CompareLodNames(name, special.name) == 0) return special.resolution;
  float resolution;
  if (NumberedName(name, "ShadowVolume", ShadowVolumeBase, resolution)) return resolution;
  if (NumberedName(name, "Edit", EditBase, resolution)) return resolution;
  return float(NumText::Strtod(name, nullptr));
}

RString SpecialLodName(float r)
{
  if (InGeometryBand(r)) return RString("Geometry");
  if (r > 5e14f)
  {
    // r to the nearest multiple of 1e15 (at most the largest float over 1e15).
    double k = double(r + 5e14f) / double(1e15f);
    if (k >= 1 && k < 22)
    {
      const char *name = MillionNames[int(k) - 1];
      if (name) return RString(name);
    }
    return Formatted("%g Spec", double(r));
  }
  if (WithinOne(r, ViewGunnerResolution)) return RString("View - Gunner");
  if (WithinOne(r, ViewPilotResolution)) return RString("View - Pilot");
  if (WithinOne(r, ViewCargoResolution)) return RString("View - Cargo");
  if (InNumberedRange(r, ShadowVolumeBase)) return Formatted("%s %.3f", "ShadowVolume", double(r - ShadowVolumeBase));
  if (InNumberedRange(r, EditBase)) return Formatted("%s %.3f", "Edit", double(r - EditBase));
  return Formatted("%7.3f", double(r));
}

float ResolutionFromLodName(const char *name)
{
  if (name && name[0] == '-') return -SpecialLodResolution(name + 1);
  return SpecialLodResolution(name);
}

} // namespace KorvaneLib
