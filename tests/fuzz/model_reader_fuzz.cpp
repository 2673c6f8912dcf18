// libFuzzer harness of the model reader (built with clang: see tests/fuzz/README.md).
#include "tests/fuzz/ModelReaderCheck.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ModelReaderCheck::Run(std::string(reinterpret_cast<const char *>(data), size));
  return 0;
}
