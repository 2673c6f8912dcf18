#pragma once
// Visiting the entries a class sees: first those it inherits and does not redefine,
// from the farthest base class to the nearest, then its own, each class's in order.

#include "El/ParamFile/ParamClass.hpp"

#include <functional>

/// Calls visit for every entry the class sees, in the order above, until it returns
/// true. Returns whether a call stopped the walk. The base chain is walked without
/// recursion (SetBase keeps it free of cycles).
bool ForEachEntryInherited(const ParamClass &cls, const std::function<bool(const ParamEntryRef &)> &visit);
