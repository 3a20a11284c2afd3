#pragma once
// What the hub benchmarks share: the real server in this process on a fresh database in the
// system's temporary folder (on this machine's disk, so SetScore pays its real fsync), seeded
// when asked with many players, and the load tool's client to talk to it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "wire/PayloadCipher.h"
#include "server/RatingServer.h"
#include "server/RatingService.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"
#include "tools/hubload/LoadRun.h"
#include "tools/hubload/LoopbackTarget.h"
#include "tools/hubload/Workload.h"

namespace hubbench {

inline constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
// The seeded players are hubload's players of this tag, so the tool plays them too.
inline constexpr uint32_t kSeedTag = 0x5eed;

class BenchDir {
 public:
  explicit BenchDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    path_ = parent /
            ("zumi-hub-bench-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
  }
  ~BenchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline server::Settings BenchSettings(const BenchDir& dir) {
  server::Settings s;
  s.listenHost = "127.0.0.1";
  s.listenPort = 0;
  s.databasePath = (dir.Path() / "rating.db").string();
  s.payloadKey = kKey;
  s.plausibilityEnabled = false;  // the load's players score without playing runs
  return s;                       // the rest, I/O threads included, as a real server runs
}

// Registers `players` players of kSeedTag with scores spread over 0..99999, through the rules
// themselves. On a durable file each would wait for its own fsync, so the file is made in
// memory (/dev/shm) where there is one, and then copied to its place.
inline void Seed(const server::Settings& settings, int64_t players) {
  const std::filesystem::path target = settings.databasePath;
  std::unique_ptr<BenchDir> memory;
  if (std::filesystem::is_directory("/dev/shm")) memory = std::make_unique<BenchDir>("/dev/shm");
  const std::filesystem::path file = memory ? memory->Path() / "seed.db" : target;
  {
    server::RatingService rating(settings, std::make_unique<server::SqliteStore>(file),
                                 std::make_shared<server::SystemClock>());
    std::mt19937_64 random(17);
    for (int64_t i = 0; i < players; ++i) {
      server::PlayerText player;
      player.guid = hubload::PlayerGuid(kSeedTag, i);
      player.name = "Load";
      const auto score = static_cast<int64_t>(random() % 100000);
      rating.Registration(player);
      player.score = static_cast<double>(score);
      if (score > 0) rating.SetScore(player, wire::EncryptString(kKey, std::to_string(score)));
    }
  }  // closing the last connection folds the WAL into the file
  if (memory) std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
}

// A running server, seeded with `players` players.
class HubServer {
 public:
  explicit HubServer(int64_t players = 0) {
    server::ServerLog::SetQuiet(true);
    const server::Settings settings = BenchSettings(dir_);
    if (players > 0) Seed(settings, players);
    server_ = std::make_unique<server::RatingServer>(settings);
    server_->Start();
  }
  ~HubServer() { server_->Stop(); }

  hubload::Target Target() const {
    return hubload::ParseLoopbackTarget("http://127.0.0.1:" + std::to_string(server_->Port()) + "/hello");
  }
  server::RatingService& Rating() { return server_->Rating(); }

  // One server per size for the whole program: seeding 100k players takes seconds, and
  // Google Benchmark calls each benchmark more than once.
  static HubServer& WithPlayers(int64_t players) {
    static std::map<int64_t, std::unique_ptr<HubServer>> servers;
    auto& server = servers[players];
    if (!server) server = std::make_unique<HubServer>(players);
    return *server;
  }

 private:
  BenchDir dir_;
  std::unique_ptr<server::RatingServer> server_;
};

// Options for a load run against `server` (nothing printed).
inline hubload::Options LoadOptions(const HubServer& server, int connections, int64_t requests,
                                    const char* mix) {
  hubload::Options o;
  o.target = server.Target();
  o.connections = connections;
  o.maxRequests = requests;
  o.durationSeconds = 120;
  o.mix = hubload::Mix::Parse(mix);
  o.payloadKey = kKey;
  o.playerTag = kSeedTag;
  o.threads = 4;
  return o;
}

// Runs the load once per iteration and reports its time, rate and percentiles.
inline void RunLoadBenchmark(benchmark::State& state, const hubload::Options& options) {
  double completed = 0;
  double p50 = 0, p99 = 0, setup = 0;
  std::string failure;
  for (auto _ : state) {
    const hubload::Report report = hubload::RunLoad(options);
    if (!report.AllWellFormed()) {
      failure = report.problems.empty() ? "not every invocation got a well-formed completion"
                                        : report.problems.front();
      state.SkipWithError(failure.c_str());
      return;
    }
    state.SetIterationTime(report.runSeconds);
    completed += static_cast<double>(report.completed);
    p50 += report.latency.p50Ms;
    p99 += report.latency.p99Ms;
    setup += report.setupSeconds;
  }
  const auto n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(completed));
  state.counters["p50_ms"] = p50 / n;
  state.counters["p99_ms"] = p99 / n;
  state.counters["setup_s"] = setup / n;
}

}  // namespace hubbench
