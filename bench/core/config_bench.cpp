// Config classes with many members: a class of 100,000 members parses and reads back from
// the binary form at about the speed of the same members grouped 100 to a class, since
// large classes find their members through an index of the names.

#include "El/ParamFile/ParamBinary.hpp"
#include "El/ParamFile/ParamFile.hpp"
#include "El/QStream/QIStream.hpp"
#include "El/QStream/QOStream.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr int Members = 100000;

/// Members classes of one value each: all in the root (group 0) or group to a class.
std::string ConfigText(int group)
{
  std::string text;
  for (int i = 0; i < Members; i++)
  {
    if (group > 0 && i % group == 0) text += "class G" + std::to_string(i / group) + "\n{\n";
    text += "class C" + std::to_string(i) + " { v = " + std::to_string(i) + "; };\n";
    if (group > 0 && (i % group == group - 1 || i == Members - 1)) text += "};\n";
  }
  return text;
}

void ParseText(benchmark::State &state)
{
  const std::string text = ConfigText(int(state.range(0)));
  for (auto _ : state)
  {
    QIPreprocessedStream in(new QIStrStream(text.data(), int32_t(text.size())));
    ParamFile file;
    file.SetName("bench.cfg");
    benchmark::DoNotOptimize(file.ParseStream(in));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ParseText)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

void ReadBinary(benchmark::State &state)
{
  const std::string text = ConfigText(int(state.range(0)));
  QIPreprocessedStream in(new QIStrStream(text.data(), int32_t(text.size())));
  ParamFile source;
  source.SetName("bench.cfg");
  source.ParseStream(in);
  QOStrStream out;
  ParamWriteBinary(source, out);
  std::vector<char> bytes(out.Str(), out.Str() + out.GetLength());
  for (auto _ : state)
  {
    QIStrStream data(bytes.data(), int32_t(bytes.size()));
    ParamFile file;
    benchmark::DoNotOptimize(ParamReadBinary(file, data));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(ReadBinary)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
