/*
 * Supplies the default service object, built at compile time and never destroyed, behind a
 * replaceable pointer.
 */
#include "support/SccFunctions.hpp"

#include "support/EarlyInit.hpp"

namespace
{
constinit NeverDestroyed<SccFunctions> TheDefaultSccFunctions;
}

constinit SccFunctions *CurrentSccFunctions = &TheDefaultSccFunctions.value;

SccFunctions &DefaultSccFunctions()
{
  return TheDefaultSccFunctions.value;
}
