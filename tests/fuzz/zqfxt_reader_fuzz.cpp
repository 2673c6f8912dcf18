// Fuzz harness of the ZqFXT reader: any bytes are read without a crash or a read outside
// the input; every record read adds one proxy triangle.
#include "modeltools/ZqFXT.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace KorvaneLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ObjectData level;
  ReadZqFXTText(reinterpret_cast<const char *>(data), size, level);
  if (level.NPoints() != 3 * level.NFaces()) std::abort();
  return 0;
}
