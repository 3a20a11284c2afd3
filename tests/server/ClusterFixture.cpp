/*
 * Runs several server processes against one PostgreSQL database and gives the cluster tests ways
 * to look inside them. SetUp creates the database, and its url goes to each node together with one
 * shared settings file. Custom settings must be written before StartNodes, which writes the
 * defaults only when no file exists yet.
 */
#include "ClusterFixture.h"

#include <fstream>
#include <sstream>

namespace clustertest {
namespace {

using namespace servertest;
using nlohmann::json;

constexpr const char* kTokenSecret = "the-nodes-share-this-token-key";

// Node `n`'s log.
std::string NodeLog(const TempFolder& dir, std::size_t n) {
  return (dir / ("node" + std::to_string(n) + ".log")).string();
}

}  // namespace

std::string ReadText(const std::filesystem::path& path) {
  // A file that can't be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int64_t NowMs() {
  using namespace std::chrono;
  // Wall-clock time, to be compared with times the servers are given; waits are measured with the
  // steady `Clock` instead.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void ClusterTest::SetUp() {
  ZUMI_SKIP_WITHOUT_POSTGRES();
  testsupport::PostgresOptions options;
  options.fsync = false;  // a killed node or a stopped database loses nothing either way
  pg = std::make_unique<testsupport::PostgresServer>(options);
  url = pg->CreateDatabase("tournament");
}

void ClusterTest::WriteSettings(const json& extra) {
  json settings = {{"payloadKey", kTestKey},
                   {"plausibility", {{"enabled", false}}},  // scores without runs played
                   {"hub", {{"tokenSecret", kTokenSecret}}},
                   {"postgres", {{"poolSize", 3}}}};
  // Merges nested objects key by key, so `extra` can change one value of a section and keep the
  // rest; a null removes its key.
  settings.merge_patch(extra);
  std::ofstream(dir / "settings.json") << settings.dump(2);
}

void ClusterTest::StartNodes(int count) {
  if (!std::filesystem::exists(dir / "settings.json")) WriteSettings();
  for (int n = 0; n < count; ++n) {
    // All nodes are spawned before any is waited for, so their start-ups overlap on the one
    // database. Port 0 lets the system pick a free port, which WaitListening then returns.
    nodes.push_back(std::make_unique<ServerProcess>(
        std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", url, "--settings",
                                 (dir / "settings.json").string()},
        std::vector<std::string>{}, SpawnOptions{.stderrFile = NodeLog(dir, n)}));
  }
  for (int n = 0; n < count; ++n) {
    ports.push_back(nodes[n]->WaitListening());
    ASSERT_NE(ports.back(), 0) << ReadText(NodeLog(dir, n));
  }
  // A node that listens may not be ready to serve yet.
  for (const uint16_t port : ports) ASSERT_TRUE(WaitFor([&] { return Ready(port); })) << Logs();
}

bool ClusterTest::Ready(uint16_t port) {
  try {
    return HttpRequest(port, "GET", "/readyz").status == 200;
  } catch (const std::exception&) {
    // A failed connection counts as not ready, so WaitFor can keep polling.
    return false;
  }
}

std::string ClusterTest::Logs() const {
  std::string all;
  for (std::size_t n = 0; n < nodes.size(); ++n)
    all += "--- node " + std::to_string(n) + "\n" + ReadText(NodeLog(dir, n));
  return all;
}

std::string ClusterTest::Query(const std::string& sql) const {
  std::string value = pg->Sql("tournament", sql);
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  return value;
}

}  // namespace clustertest
