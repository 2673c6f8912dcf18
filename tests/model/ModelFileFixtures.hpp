#pragma once
// Model files for the file-format tests, written from the format's layout
// (tests/common/ModelFileBytes.hpp), and helpers that load and save them in memory.

#include "modellib/LODObject.hpp"
#include "tests/common/ModelDump.hpp"
#include "tests/common/ModelFileSamples.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ModelFileFixtures
{

using namespace ModelFileBytes;
using namespace ModelFileSamples;
using KorvaneLib::LODObject;

inline int LoadBytes(LODObject &model, const std::string &bytes)
{
  std::istringstream in(bytes, std::ios::binary);
  return KorvaneLib::LoadLodFile(in, model);
}

inline std::string SaveBytes(LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  EXPECT_EQ(KorvaneLib::SaveLodFile(out, model), 0);
  return out.str();
}

/// Loads the bytes into a fresh model and dumps it ("load failed" first when it fails).
inline std::string DumpOf(const std::string &bytes)
{
  LODObject model;
  int result = LoadBytes(model, bytes);
  return (result == 0 ? "" : "load failed\n") + ModelDump::Model(model);
}

} // namespace ModelFileFixtures
