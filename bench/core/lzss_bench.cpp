// Decoding a packed bank entry: bytes come straight out of the stream's piece and the
// window lives inside the decoder, so a decode allocates nothing.

#include "El/QStream/QIStream.hpp"
#include "El/QStream/SSCompress.hpp"
#include "tests/common/LzssEncoder.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

/// Config-like text: many repeats, as bank entries usually are.
std::string SampleText(size_t size)
{
  std::string text;
  for (int i = 0; text.size() < size; i++)
    text += "class Item" + std::to_string(i % 97) + " { value = " + std::to_string(i) + "; };\r\n";
  text.resize(size);
  return text;
}

void DecodeEntry(benchmark::State &state)
{
  const std::string text = SampleText(size_t(state.range(0)));
  const std::vector<unsigned char> code = TestLzss::Encode(text);
  std::vector<char> out(text.size());
  SSCompress decoder;
  for (auto _ : state)
  {
    QIStrStream in(code.data(), int32_t(code.size()));
    bool ok = decoder.Decode(out.data(), int32_t(out.size()), in);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DecodeEntry)->Arg(64 * 1024);

} // namespace
