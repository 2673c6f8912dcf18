// Speed goals of the engine's everyday operations: handing a value on costs one
// interlocked count change, a name lookup one hash and a short bucket scan, and a block's
// context push and pop no heap allocation of the stack itself for the first 64 levels.

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

GameValue Echo(GameState *, const GameValue &arg)
{
  return arg;
}

void BM_ShareValue(benchmark::State &bench)
{
  GameValue source(1.0f);
  for (auto _ : bench)
  {
    GameValue copy(source);
    benchmark::DoNotOptimize(copy.GetData());
  }
}
BENCHMARK(BM_ShareValue);

void BM_FindUnary(benchmark::State &bench)
{
  // Records point to their names: the texts live as long as the state.
  std::vector<std::string> names;
  for (int i = 0; i < 300; i++) names.push_back("command" + std::to_string(i));
  std::vector<UnaryFunctionRecord> records;
  for (const std::string &name : names)
    records.emplace_back(GameScalar, name.c_str(), Echo, GameScalar, "x", "", "", "", "", "", "Bench");
  GameState state;
  state.RegisterUnaryArray(records.data(), int(records.size()));
  for (auto _ : bench) benchmark::DoNotOptimize(&state.FindUnary("command150"));
}
BENCHMARK(BM_FindUnary);

void BM_ContextPushPop(benchmark::State &bench)
{
  GameState state;
  GameVarSpace space(false);
  for (auto _ : bench)
  {
    state.BeginContext(&space);
    state.EndContext();
  }
}
BENCHMARK(BM_ContextPushPop);

} // namespace
