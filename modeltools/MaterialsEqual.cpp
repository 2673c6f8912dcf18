// Material files compared as materials: the texture-coordinate transform does not
// count, numbers count within 1e-6 and texts without case.
#include "El/ParamFile/ParamArray.hpp"
#include "modeltools/ModelToolsLimits.hpp"
#include "modeltools/TexMerge.hpp"

#include <cmath>

namespace KorvaneLib
{

namespace
{

constexpr double NumberTolerance = 1e-6;

bool NumbersEqual(float a, float b)
{
  return std::fabs(double(a) - double(b)) <= NumberTolerance;
}

/// Array items at the same place: texts, floats and ints as values are compared;
/// nested arrays only by their item counts.
bool ItemsEqual(const IParamArrayValue &a, const IParamArrayValue &b)
{
  if (a.IsTextValue() && b.IsTextValue()) return CompareNoCaseAscii(a.GetStringRaw(), b.GetStringRaw()) == 0;
  if (a.IsFloatValue() && b.IsFloatValue()) return NumbersEqual(a.GetFloat(), b.GetFloat());
  if (a.IsIntValue() && b.IsIntValue()) return a.GetInt() == b.GetInt();
  if (a.IsArray() && b.IsArray()) return a.GetItemCount() == b.GetItemCount();
  return false;
}

bool EntriesEqual(const ParamEntry &a, const ParamEntry &b, int depth)
{
  if (CompareNoCaseAscii(a.GetName().Data(), "uvTransform") == 0) return true;
  if (a.IsClass() && b.IsClass())
  {
    if (depth > MaterialCompareMaxDepth)
    {
      ErrorMessage("Material classes nested deeper than %d levels are not compared", MaterialCompareMaxDepth);
      return false;
    }
    const int n = a.GetEntryCount();
    if (n != b.GetEntryCount()) return false;
    for (int i = 0; i < n; ++i)
    {
      ParamEntryRef ea = a.GetEntry(i);
      if (!ea || ea.IsError()) return false;
      ParamEntryRef eb = b.FindEntryNoInheritance(ea->GetName());
      if (!eb || !EntriesEqual(*ea, *eb, depth + 1)) return false;
    }
    return true;
  }
  if (a.IsArray() && b.IsArray())
  {
    const int n = a.Size();
    if (n != b.Size()) return false;
    for (int i = 0; i < n; ++i)
      if (!ItemsEqual(a[i], b[i])) return false;
    return true;
  }
  if (a.IsFloatValue() && b.IsFloatValue()) return NumbersEqual(a.GetFloat(), b.GetFloat());
  if (a.IsIntValue() && b.IsIntValue()) return a.GetIntValue() == b.GetIntValue();
  if (a.IsTextValue() && b.IsTextValue()) return CompareNoCaseAscii(a.GetStringRaw(), b.GetStringRaw()) == 0;
  return false;
}

} // namespace

bool MaterialsEqual(const ParamEntry &a, const ParamEntry &b)
{
  return EntriesEqual(a, b, 0);
}

} // namespace KorvaneLib
