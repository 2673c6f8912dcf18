#pragma once
// Runs one of Debian's qhull programs (qhull-bin) on points, for the hull benchmarks to
// time the tool beside it: the points written as qhull's text, the program run once an
// iteration, and its own time for the hull, without its start and the reading of the
// text ("CPU seconds to compute hull (after input)"), counted as hull_ms. Skipped where
// the program is not installed.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace QhullProgram
{

/// program: the program and its options, e.g. "qconvex s TI" (the file is added after
/// them); name: the program alone, to find it.
inline void Run(benchmark::State &state, const std::vector<std::array<double, 3>> &points, const std::string &program,
                const std::string &name)
{
  if (std::system((name + " -V >/dev/null 2>&1").c_str()) != 0)
  {
    state.SkipWithError((name + " (Debian's qhull-bin) is not installed").c_str());
    return;
  }
  const std::string file = name + "_bench_points.txt", summary = name + "_bench_summary.txt";
  if (std::FILE *out = std::fopen(file.c_str(), "w"))
  {
    std::fprintf(out, "3\n%d\n", int(points.size()));
    for (const std::array<double, 3> &p : points) std::fprintf(out, "%.9g %.9g %.9g\n", p[0], p[1], p[2]);
    std::fclose(out);
  }
  const std::string command = program + " " + file + " >" + summary + " 2>&1";
  const char *label = "CPU seconds to compute hull (after input):";
  double hullSeconds = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(std::system(command.c_str()));
    state.PauseTiming();
    if (std::FILE *in = std::fopen(summary.c_str(), "r"))
    {
      char line[256];
      while (std::fgets(line, sizeof line, in))
        if (const char *at = std::strstr(line, label)) hullSeconds += std::atof(at + std::strlen(label));
      std::fclose(in);
    }
    state.ResumeTiming();
  }
  state.counters["hull_ms"] = benchmark::Counter(hullSeconds * 1000, benchmark::Counter::kAvgIterations);
  std::remove(file.c_str());
  std::remove(summary.c_str());
}

} // namespace QhullProgram
