#pragma once
// The check that the fuzz harness and the byte sweeps of the model tests run on one
// input: the reader never crashes or reads outside its buffers (the builds run under
// AddressSanitizer and UndefinedBehaviorSanitizer), a success leaves levels, and what
// loaded saves to a file that loads again and then saves the same bytes.

#include "modellib/LODObject.hpp"

#include <cstdlib>
#include <sstream>
#include <string>

namespace ModelReaderCheck
{

inline std::string Save(KorvaneLib::LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  if (KorvaneLib::SaveLodFile(out, model) != 0) std::abort();
  return out.str();
}

/// Returns the load result; aborts when a property above is broken.
inline int Run(const std::string &bytes)
{
  KorvaneLib::LODObject model;
  std::istringstream in(bytes, std::ios::binary);
  int result = KorvaneLib::LoadLodFile(in, model);
  if (result == 0 && model.NLevels() < 1) std::abort();
  if (result != 0 && model.NLevels() > 1) std::abort();
  if (result != 0) return result;

  KorvaneLib::LODObject again;
  std::istringstream saved(Save(model), std::ios::binary);
  if (KorvaneLib::LoadLodFile(saved, again) != 0) std::abort();
  std::string second = Save(again);
  KorvaneLib::LODObject third;
  std::istringstream secondIn(second, std::ios::binary);
  if (KorvaneLib::LoadLodFile(secondIn, third) != 0 || Save(third) != second) std::abort();
  return result;
}

} // namespace ModelReaderCheck
