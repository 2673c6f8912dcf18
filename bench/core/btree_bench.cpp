// The B-tree at the program's degree 40 against std::set: adding keys in random order,
// looking them up (the inner loops of the determinant memo and the welding grid do one
// lookup a step) and walking them in order.

#include "Es/Containers/BTree.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <vector>

namespace
{

// Returns the n distinct keys 0, 7, 14 and so on up to 7 * (n - 1), shuffled.
std::vector<int> RandomKeys(int n)
{
  std::vector<int> keys(size_t(n), 0);
  for (int i = 0; i < n; ++i) keys[size_t(i)] = i * 7;
  // The fixed seed gives the same order on each call, so the tree and std::set are measured on
  // identical input.
  std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
  return keys;
}

void BTreeAdd(benchmark::State &state)
{
  std::vector<int> keys = RandomKeys(int(state.range(0)));
  for (auto _ : state)
  {
    // The tree is built and destroyed inside the timed loop, so the result covers freeing the
    // nodes as well as adding keys.
    BTree<int> tree;
    for (int key : keys) tree.Add(key);
    benchmark::DoNotOptimize(tree.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BTreeAdd)->Arg(1000)->Arg(100000);

void StdSetAdd(benchmark::State &state)
{
  std::vector<int> keys = RandomKeys(int(state.range(0)));
  for (auto _ : state)
  {
    // Constructed per pass like the tree above, to keep the two timings comparable.
    std::set<int> set;
    for (int key : keys) set.insert(key);
    benchmark::DoNotOptimize(set.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StdSetAdd)->Arg(1000)->Arg(100000);

void BTreeFind(benchmark::State &state)
{
  std::vector<int> keys = RandomKeys(int(state.range(0)));
  BTree<int> tree;
  for (int key : keys) tree.Add(key);
  // Even keys are looked up as they are and found; odd keys are raised by one, which is no longer
  // a multiple of 7, and miss. So 14 hits, while 21 becomes 22 and misses: half the lookups fail.
  for (auto _ : state)
    for (int key : keys) benchmark::DoNotOptimize(tree.Find(key + (key & 1)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BTreeFind)->Arg(1000)->Arg(100000);

void StdSetFind(benchmark::State &state)
{
  std::vector<int> keys = RandomKeys(int(state.range(0)));
  std::set<int> set(keys.begin(), keys.end());
  for (auto _ : state)
    for (int key : keys) benchmark::DoNotOptimize(set.find(key + (key & 1)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StdSetFind)->Arg(1000)->Arg(100000);

void BTreeWalk(benchmark::State &state)
{
  std::vector<int> keys = RandomKeys(int(state.range(0)));
  BTree<int> tree;
  for (int key : keys) tree.Add(key);
  for (auto _ : state)
  {
    // A new iterator for each pass starts again from the beginning; Next returns null once the
    // keys run out.
    BTreeIterator<int> it(tree);
    long sum = 0;
    while (int *item = it.Next()) sum += *item;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BTreeWalk)->Arg(100000);

} // namespace
