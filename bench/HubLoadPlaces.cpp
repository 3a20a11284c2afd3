// Places over the hub, end to end: round trips of "GetRating" on one open connection
// with 1k, 10k and 100k players, beside "CountUsers" (the same path without a place lookup),
// and the place rate under a pipelined load. The index alone is in rank_index.cpp.
#include <vector>

#include "bench/HubLoadFixture.h"
#include "wire/BlockingHubClient.h"

namespace {

using nlohmann::json;

// The argument lists of a few hundred seeded players, made before the clock runs.
std::vector<json> RandomPlayers(int64_t players) {
  std::mt19937_64 random(23);
  std::vector<json> arguments;
  for (int i = 0; i < 512; ++i) {
    const int64_t index = static_cast<int64_t>(random() % static_cast<uint64_t>(players));
    arguments.push_back(hubload::Arguments(
        hubload::Method::GetRating, hubload::PlayerGuid(hubbench::kSeedTag, index), 0, hubbench::kKey));
  }
  return arguments;
}

void RoundTrips(benchmark::State& state, const char* method) {
  const int64_t players = state.range(0);
  auto& server = hubbench::HubServer::WithPlayers(players);
  wire::BlockingHubClient client(server.Target().HubUrl());
  const bool needsPlayer = std::string_view(method) == "GetRating";
  const std::vector<json> arguments = needsPlayer ? RandomPlayers(players) : std::vector<json>{json::array()};
  std::size_t next = 0;
  int64_t placeSum = 0;
  for (auto _ : state) {
    const json completion = client.Invoke(method, arguments[next++ % arguments.size()]);
    const auto result = completion.find("result");
    if (result == completion.end() || !result->is_number()) {
      state.SkipWithError("no number came back");
      return;
    }
    placeSum += result->get<int64_t>();
  }
  benchmark::DoNotOptimize(placeSum);
  state.SetItemsProcessed(state.iterations());
  state.counters["players"] = static_cast<double>(server.Rating().PlayerCount());
}

// 1,000, 10,000 and 100,000 players; each call a round trip, timed by the clock on the wall.
void RoundTripSizes(benchmark::internal::Benchmark* bench) {
  bench->RangeMultiplier(10)->Range(1000, 100000)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

void BM_HubGetRating(benchmark::State& state) { RoundTrips(state, "GetRating"); }
BENCHMARK(BM_HubGetRating)->Apply(RoundTripSizes);

void BM_HubCountUsers(benchmark::State& state) { RoundTrips(state, "CountUsers"); }
BENCHMARK(BM_HubCountUsers)->Apply(RoundTripSizes);

// Eight connections, four places in flight on each: the rate the hub gives places at.
void BM_HubGetRatingLoad(benchmark::State& state) {
  auto& server = hubbench::HubServer::WithPlayers(state.range(0));
  hubload::Options options = hubbench::LoadOptions(server, 8, 20000, "GetRating=1");
  options.pipeline = 4;
  hubbench::RunLoadBenchmark(state, options);
}
BENCHMARK(BM_HubGetRatingLoad)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
