// Proxies at scale: createProxy in a loop (a free number found by walking the path's
// names in the level's ordered index of names up to the first gap, each proxy's
// selection as long as its own triangle needs), and the grouping of
// createProxyGroups (neighbours through a grid, seeds from an ordered set) at 1,000 to
// 16,000 proxies. A level holds 2,048 named selections, so createProxy is measured up to
// that (2048: every proxy stored) and past it, where the rest are added without a
// selection (and say so); createProxyGroups itself is measured up to 2,000 proxies; the
// grouping's own work is measured on node lists of any size (LinkProxyNodes and
// GroupProxyNodes, as createProxyGroups runs them).
// The proxies' model, a unit box, lies on drive P:, mapped to a temporary folder.

#include "modellib/LODObject.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyGrouping.hpp"
#include "support/files/Pathname.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using namespace KorvaneLib;

// P: mapped to a folder holding box.q3m, a box of 0.6 units: proxies a unit apart touch
// (their boxes come within 0.5), two apart do not.
void MapDriveWithBox()
{
  static bool done = false;
  if (done) return;
  done = true;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "vexa_proxies_bench";
  std::filesystem::create_directories(folder);
  setenv("VEXA_DRIVE_P", folder.c_str(), 1);
  LODObject box;
  ObjectData &level = *box.Level(0);
  level.ReservePoints(8);
  for (int k = 0; k < 8; ++k)
    level.Point(k).SetPosition(Vector3P(k & 1 ? 0.3f : -0.3f, k & 2 ? 0.6f : 0.0f, k & 4 ? 0.3f : -0.3f));
  box.ChangeResolution(0, 1.0f);
  Pathname path;
  path.SetPathName("p:\\box.q3m");
  box.Save(path);
}

/// Proxy i of a row layout: rows of 100, a unit apart.
Vector3P Place(int i)
{
  return Vector3P(float(i % 100), 0, float(i / 100));
}

void CreateProxy(benchmark::State &state)
{
  const int n = int(state.range(0));
  for (auto _ : state)
  {
    ObjectData level;
    int stored = 0;
    for (int i = 0; i < n; ++i)
    {
      Vector3P pin = Place(i);
      // 16 model paths: numbers run to n / 16 per path
      stored += InsertProxy(level, ("data\\tree" + std::to_string(i % 16)).c_str(), &pin, nullptr) ? 1 : 0;
    }
    benchmark::DoNotOptimize(stored);
  }
  state.SetComplexityN(n);
}
BENCHMARK(CreateProxy)->Arg(1000)->Arg(2048)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

void CreateProxyGroups(benchmark::State &state)
{
  MapDriveWithBox();
  const int n = int(state.range(0));
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level;
    for (int i = 0; i < n; ++i)
    {
      Vector3P pin = Place(i);
      InsertProxy(level, "box", &pin, nullptr);
    }
    level.GetSelection().SelectAll();
    state.ResumeTiming();
    benchmark::DoNotOptimize(createProxyGroups(level, "grp", 5, 10));
  }
  state.SetComplexityN(n);
}
BENCHMARK(CreateProxyGroups)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void GroupProxyNodes(benchmark::State &state)
{
  MapDriveWithBox();
  const int n = int(state.range(0));
  for (auto _ : state)
  {
    state.PauseTiming();
    Divider::NodeList nodes;
    for (int i = 0; i < n; ++i)
    {
      Ref<Divider::Node> node = new Divider::Node;
      node->name = "proxy:box.001";
      node->transform = MIdentity;
      node->transform.SetPosition(Place(i));
      nodes.Add(node);
    }
    state.ResumeTiming();
    Divider::LinkProxyNodes(nodes);
    Divider::GroupLists groups;
    Divider::GroupProxyNodes(nodes, groups, 5, 10);
    benchmark::DoNotOptimize(groups.Size());
  }
  state.SetComplexityN(n);
}
BENCHMARK(GroupProxyNodes)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
