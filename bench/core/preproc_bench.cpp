// The preprocessor over text full of macro calls with arguments: each call reads its
// arguments into streams kept from one call to the next, so that an argument costs no
// new buffer (bench/run-preproc.sh compares the same kind of input with `cpp -P`).

#include "tests/common/TestPreproc.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

std::string MacroText(int lines)
{
  std::string text = "#define ADD(a, b) ((a) + (b))\n#define MUL(a, b) ((a) * (b))\n#define WRAP(x) [x]\n";
  for (int i = 0; i < lines; i++)
  {
    std::string n = std::to_string(i);
    text += "v" + n + " = ADD(" + n + ", MUL(" + n + ", 2)); w = WRAP(ADD(a" + n + ", b));\n";
  }
  return text;
}

void MacroArguments(benchmark::State &state)
{
  MemoryPreproc pp;
  pp.files["main.h"] = MacroText(int(state.range(0)));
  for (auto _ : state)
  {
    QOStrStream out;
    benchmark::DoNotOptimize(pp.ProcessFile(out, "main.h"));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pp.files["main.h"].size()));
}
BENCHMARK(MacroArguments)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
