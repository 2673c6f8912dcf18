#pragma once
// Helpers of the config entry tests.

#include "El/ParamFile/ParamArray.hpp"
#include "El/ParamFile/ParamFile.hpp"
#include "El/QStream/QOStream.hpp"

#include <string>

/// The config text an entry writes at the given depth with "\r\n" line ends.
inline std::string ParamSaveText(const ParamEntry &entry, int indent = 0)
{
  QOStrStream out;
  entry.SaveText(out, indent, "\r\n");
  return std::string(out.Str(), size_t(out.GetLength()));
}

/// A file set up as a parse leaves it: named, with the current evaluator, and every
/// value evaluating through it.
inline void ParamPrepareFile(ParamFile &file, const char *name)
{
  file.SetName(name);
  file.SetEvaluator(CurrentEvaluatorFunctions->CreateEvaluator(nullptr, nullptr, true));
  file.SetContextClass(&file);
}
