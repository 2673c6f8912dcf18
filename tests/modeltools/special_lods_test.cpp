#include "modeltools/SpecialLods.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace KorvaneLib;

namespace
{

struct NameCase
{
  const char *name;
  float resolution;
};

// Level names as a text model file gives them (a leading hyphen negates).
const NameCase NamesRead[] = {
  {"Geometry", 1e13f},
  {"geometry", 1e13f},
  {"GEOMETRY", 1e13f},
  {"geo metry", 1e13f},
  {"Geometry2", 0.0f},
  {"Geometry_", 0.0f},
  {"-Geometry", -1e13f},
  {"--Geometry", -1e13f},
  {"-5", -5.0f},
  {"Hitpoints", 5e15f},
  {"view_cargo_geometry", 8e15f},
  {"ViewCargoGeometry", 8e15f},
  {"View - Commander -Geometry", 1.1e16f},
  {"View - Commander - Geometry", 1.1e16f},
  {"View - Gunner - Geometry", 1.5e16f},
  {"View - Gunner", 1000.0f},
  {"View - Cargo", 1200.0f},
  {"Sub Parts", 1.7e16f},
  {"Wreck", 2.1e16f},
  {"ShadowVolume - View - Cargo", 1.8e16f},
  {"ShadowVolume - View - Pilot", 1.9e16f},
  {"View - Gunner - ShadowVolume", 2e16f},
  {"ShadowVolume", 10000.0f},
  {"ShadowVolume 3.5", 10003.5f},
  {"ShadowVolume   7", 10007.0f},
  {"shadowvolume 3", 0.0f},
  {"Edit 12", 20012.0f},
  {"Edit", 20000.0f},
  {"edit 12", 0.0f},
  {"  1.000", 1.0f},
  {"1.9e+016 Spec", 1.9e16f},
  {"1001.000", 1001.0f},
  {"", 0.0f},
};

TEST(SpecialLods, NamesReadAsResolutions)
{
  for (const NameCase &c : NamesRead) EXPECT_EQ(ResolutionFromLodName(c.name), c.resolution) << c.name;
  // A lone hyphen negates the 0 of an empty name.
  EXPECT_TRUE(std::signbit(ResolutionFromLodName("-")));
  EXPECT_EQ(ResolutionFromLodName("-"), 0.0f);
  // Without the text reader's hyphen rule a hyphen is a separator like any other.
  EXPECT_EQ(SpecialLodResolution("-Geometry"), 1e13f);
}

const NameCase NamesWritten[] = {
  {"Geometry", 1e13f},
  {"Geometry", -1e13f},
  {"Geometry", 1.5e12f},
  {"Memory", 1e15f},
  {"Memory", 1.4e15f},
  {"Hit-points", 5e15f},
  {"View - Commander -Geometry", 1.1e16f},
  {"View - Commander -Fire Geometry", 1.2e16f},
  {"Sub Parts", 1.7e16f},
  {"View - Cargo - ShadowVolume", 1.8e16f},
  {"1.9e+016 Spec", 1.9e16f},
  {"2e+016 Spec", 2e16f},
  {"Wreck", 2.1e16f},
  {"2.2e+016 Spec", 2.2e16f},
  {"View - Gunner", 1000.5f},
  {"View - Gunner", 999.5f},
  {"View - Pilot", 1100.0f},
  {"View - Cargo", 1200.9f},
  {"1001.000", 1001.0f},
  {"999.000", 999.0f},
  {"9999.990", 9999.99f},
  {"ShadowVolume 0.000", 10000.0f},
  {"ShadowVolume 2.000", 10002.0f},
  {"Edit 12.000", 20012.0f},
  {"30000.000", 30000.0f},
  {"  1.000", 1.0f},
  {"  0.000", 0.0f},
  {" -7.250", -7.25f},
  // The single-precision 5e14 is not above the constant 5e14; only the geometry range
  // is named below 0.
  {"499999993495552.000", 5e14f},
  {"-999999986991104.000", -1e15f},
};

TEST(SpecialLods, ResolutionsWrittenAsNames)
{
  for (const NameCase &c : NamesWritten) EXPECT_EQ(std::string(SpecialLodName(c.resolution)), c.name) << c.resolution;
}

// Every name that is a number, "ShadowVolume", "Edit" or a "Spec" text reads back to
// its resolution, to the printed precision, and so names it again.
TEST(SpecialLods, WrittenNumbersReadBack)
{
  const float resolutions[] = {1, 0, -7.25f, 123.456f, 999, 1001, 9999.99f, 10002, 10003.5f, 19999.5f, 20012,
                               29999.25f, 30000, 5e14f, -1e15f, 1.9e16f, 2e16f, 2.2e16f, 3.14159e20f, 1e12f};
  for (float r : resolutions)
  {
    RString name = SpecialLodName(r);
    float back = SpecialLodResolution(name);
    EXPECT_EQ(std::string(SpecialLodName(back)), std::string(name)) << r;
    EXPECT_NEAR(back, r, std::fabs(r) * 5e-6 + 0.0005) << name.Data();
  }
}

TEST(SpecialLods, NameComparison)
{
  struct Case
  {
    const char *given, *known;
    bool match;
  } cases[] = {
    {"A_", "A-", true},   {"A_", "A", false},   {"A", "A_", false},
    {"Hitpoints", "Hit-points", true},           {"Geometry_", "Geometry", false},
    {"", "", true},       {"-", "", false},     {"a b", "AB", true},
    {"View Cargo", "View - Cargo - Geometry", false},
  };
  for (const Case &c : cases) EXPECT_EQ(CompareLodNames(c.given, c.known) == 0, c.match) << c.given << " / " << c.known;
}

} // namespace
