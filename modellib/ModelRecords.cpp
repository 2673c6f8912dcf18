/*
 * Cuts or zero-pads text to the 64-byte property fields (70 characters keep 63, null gives all
 * zeros) and compares texts ignoring ASCII case.
 */
#include "modellib/ModelRecords.hpp"
#include "modellib/TotalOrder.hpp"

namespace KorvaneLib
{

void CopyPropertyField(char (&field)[NamedPropertyFieldSize], const char *text)
{
  int i = 0;
  if (text)
    for (; i < NamedPropertyFieldSize - 1 && text[i]; ++i) field[i] = text[i];
  for (; i < NamedPropertyFieldSize; ++i) field[i] = 0;
}

bool EqualNoCaseAscii(const char *a, const char *b)
{
  return CompareNoCaseAscii(a, b) == 0;
}

} // namespace KorvaneLib
