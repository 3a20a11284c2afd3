// "SetScore" over the hub, end to end. A new, higher total is written to the SQLite file (WAL,
// synchronous=FULL) before its completion goes out, so a round trip includes an fsync; the same
// total again is checked but writes nothing, which shows what the fsync costs; the store's
// update alone shows the disk's part.
#include <random>

#include "bench/HubLoadFixture.h"
#include "wire/BlockingHubClient.h"

namespace {

using hubload::Method;
using nlohmann::json;

bool Failed(const json& completion) { return completion.contains("error") && !completion["error"].is_null(); }

void SetScores(benchmark::State& state, bool raise) {
  auto& server = hubbench::HubServer::WithPlayers(0);
  wire::BlockingHubClient client(server.Target().HubUrl());
  // A player of its own for every run.
  const std::string guid = hubload::PlayerGuid(static_cast<uint32_t>(std::random_device{}()), 0);
  client.Invoke("Registration", hubload::Arguments(Method::Registration, guid, 0, hubbench::kKey));
  int64_t score = 1;
  if (Failed(client.Invoke("SetScore", hubload::Arguments(Method::SetScore, guid, score, hubbench::kKey)))) {
    state.SkipWithError("the server refused the first score");
    return;
  }
  for (auto _ : state) {
    if (raise) ++score;
    if (Failed(
            client.Invoke("SetScore", hubload::Arguments(Method::SetScore, guid, score, hubbench::kKey)))) {
      state.SkipWithError("the server refused a score");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_HubSetScore(benchmark::State& state) { SetScores(state, true); }
BENCHMARK(BM_HubSetScore)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_HubSetScoreSameTotal(benchmark::State& state) { SetScores(state, false); }
BENCHMARK(BM_HubSetScoreSameTotal)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same durable write without the hub: the store alone, for the disk's share of the above.
void BM_StoreDurableUpdate(benchmark::State& state) {
  hubbench::BenchDir dir;
  server::SqliteStore store(dir.Path() / "store.db");
  server::PlayerRecord player;
  player.guid = hubload::PlayerGuid(1, 0);
  player.name = "Load";
  store.InsertPlayer(player);
  for (auto _ : state) {
    ++player.score;
    store.UpdatePlayer(player);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreDurableUpdate)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Durable scores from many connections at once (every one a higher total).
void BM_HubSetScoreLoad(benchmark::State& state) {
  auto& server = hubbench::HubServer::WithPlayers(0);
  hubbench::RunLoadBenchmark(
      state, hubbench::LoadOptions(server, static_cast<int>(state.range(0)), 3000, "SetScore=1"));
}
BENCHMARK(BM_HubSetScoreLoad)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
