// Many hub connections at once, each playing the game's mix of calls (places, attempts, the
// top ten, durable scores) one at a time, as phones do; and the same without scores.
#include "bench/HubLoadFixture.h"

namespace {

// 20, 200 and 500 players at once, two runs each, timed by the load run itself.
void ConnectionCounts(benchmark::internal::Benchmark* bench) {
  bench->ArgName("connections")
      ->Arg(20)
      ->Arg(200)
      ->Arg(500)
      ->Iterations(2)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

void BM_HubConnections(benchmark::State& state) {
  auto& server = hubbench::HubServer::WithPlayers(0);
  hubbench::RunLoadBenchmark(state, hubbench::LoadOptions(server, static_cast<int>(state.range(0)), 20000,
                                                          hubload::Mix().ToString().c_str()));
}
BENCHMARK(BM_HubConnections)->Apply(ConnectionCounts);

void BM_HubConnectionsReadOnly(benchmark::State& state) {
  auto& server = hubbench::HubServer::WithPlayers(0);
  hubbench::RunLoadBenchmark(
      state, hubbench::LoadOptions(server, static_cast<int>(state.range(0)), 40000,
                                   "GetRating=30,GetAttemps=20,CountUsers=10,TOPScore=10,GetTop10Scores=10"));
}
BENCHMARK(BM_HubConnectionsReadOnly)->Apply(ConnectionCounts);

}  // namespace
