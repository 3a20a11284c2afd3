// Places in the rating's ordered index: the cost of a place and of a score change as the number
// of players grows (it should grow with log(players)).
#include <benchmark/benchmark.h>

#include <random>

#include "server/RankIndex.h"

namespace {

server::RankIndex Filled(int64_t players) {
  server::RankIndex index;
  std::mt19937_64 random(7);
  for (int64_t id = 1; id <= players; ++id) index.Set(id, static_cast<int64_t>(random() % 100000), id);
  return index;
}

void BM_PlaceOf(benchmark::State& state) {
  const auto index = Filled(state.range(0));
  std::mt19937_64 random(11);
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.PlaceOf(static_cast<int64_t>(random() % state.range(0)) + 1));
  }
}
BENCHMARK(BM_PlaceOf)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_ScoreChange(benchmark::State& state) {
  auto index = Filled(state.range(0));
  std::mt19937_64 random(13);
  int64_t now = state.range(0);
  for (auto _ : state) {
    index.Set(static_cast<int64_t>(random() % state.range(0)) + 1, static_cast<int64_t>(random() % 100000),
              ++now);
  }
}
BENCHMARK(BM_ScoreChange)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_TopTen(benchmark::State& state) {
  const auto index = Filled(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(index.Top(10));
}
BENCHMARK(BM_TopTen)->Arg(1000000);

}  // namespace
