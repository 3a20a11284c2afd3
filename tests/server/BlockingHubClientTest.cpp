// wire's blocking hub client against the real server on loopback: its errors say what failed, a
// silent hub is given up on in time, and a connection that goes mid-call fails that call
// clearly instead of hanging.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "ServerTestSupport.h"

namespace {

using namespace servertest;
using namespace std::chrono_literals;
using nlohmann::json;
using wire::transport::TransportError;

// A loopback TCP port that is bound and, when `listening`, takes connections into its backlog but
// never accepts them: a host that is there and says nothing. Bound but not listening, it refuses.
class SilentPort {
 public:
  explicit SilentPort(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        (listening && ::listen(fd_, 8) != 0) ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      ADD_FAILURE() << "no loopback port";
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  uint16_t Port() const { return port_; }

 private:
  int fd_;
  uint16_t port_ = 0;
};

// What `step` threw: its text ("" when nothing) and whether it was a time-out.
struct Failure {
  std::string what;
  bool timedOut = false;
};
template <class F>
Failure FailureOf(F&& step) {
  try {
    step();
  } catch (const wire::TimedOut& error) {
    return {error.what(), true};
  } catch (const TransportError& error) {
    return {error.what(), false};
  }
  return {};
}

// SIGSTOP takes effect a moment after kill() returns: waits until every thread has stopped.
bool Stopped(pid_t pid) {
  return Eventually([pid] {
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
      std::ifstream stat(task.path() / "stat");
      std::string skip;
      std::string state;
      std::getline(stat, skip, ')');  // the command name may hold spaces
      stat >> state;
      if (state != "T") return false;
    }
    return true;
  });
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(BlockingHubClientTest, ARefusedConnectionIsReportedAtNegotiate) {
  const SilentPort closed(false);
  const Failure failure = FailureOf([&] { BlockingHubClient client(HubUrl(closed.Port())); });
  EXPECT_TRUE(Has(failure.what,
                  "Negotiate with http://127.0.0.1:" + std::to_string(closed.Port()) + "/hello/negotiate"))
      << failure.what;
  EXPECT_TRUE(Has(failure.what, "refused")) << failure.what;
  EXPECT_FALSE(failure.timedOut);
}

TEST(BlockingHubClientTest, AHostThatNeverAnswersIsGivenUpOnAfterTheTimeout) {
  const SilentPort silent(true);
  const Failure negotiate = FailureOf([&] { BlockingHubClient client(HubUrl(silent.Port()), 300ms); });
  EXPECT_TRUE(negotiate.timedOut);
  EXPECT_TRUE(Has(negotiate.what, "took longer than 300 ms")) << negotiate.what;
  const Failure upgrade = FailureOf([&] { BlockingWebSocket socket(HubUrl(silent.Port()), 300ms); });
  EXPECT_TRUE(upgrade.timedOut);
  EXPECT_TRUE(Has(upgrade.what, "The WebSocket upgrade at")) << upgrade.what;
}

class BlockingHubClientServerTest : public InProcessServerTest {};

TEST_F(BlockingHubClientServerTest, NoHubAtThePathIsReportedWithTheStatus) {
  Start();
  const Failure failure = FailureOf([&] { BlockingHubClient client(HubUrl(port, "/nohub")); });
  EXPECT_TRUE(Has(failure.what, "/nohub/negotiate")) << failure.what;
  EXPECT_TRUE(Has(failure.what, "answered 404")) << failure.what;
}

TEST_F(BlockingHubClientServerTest, PingsBetweenCallsAreSkippedAndIdsCountOn) {
  Start([](server::Settings& s) { s.keepAliveMs = 20; });
  BlockingHubClient client(HubUrl(port));
  EXPECT_EQ(client.Invoke("GetAccess", json::array()),
            json::parse(R"({"type":3,"invocationId":"0","result":true})"));
  std::this_thread::sleep_for(200ms);  // about ten pings wait for the next call
  EXPECT_EQ(client.Invoke("GetMaxAddsAttempts", json::array()),
            json::parse(R"({"type":3,"invocationId":"1","result":3})"));
}

TEST_F(BlockingHubClientServerTest, TheHubClosingMidCallFailsThatCallWithItsReason) {
  Start([](server::Settings& s) { s.maxMessageBytes = 4096; });
  BlockingHubClient client(HubUrl(port));
  const Failure failure =
      FailureOf([&] { client.Invoke("CountUsers", json::array({std::string(10000, 'x')})); });
  EXPECT_TRUE(Has(failure.what, "The hub closed the connection before the completion of CountUsers"))
      << failure.what;
  EXPECT_TRUE(Has(failure.what, "larger than the server accepts")) << failure.what;
  const Failure after = FailureOf([&] { client.Invoke("GetAccess", json::array()); });
  EXPECT_TRUE(Has(after.what, "failed before")) << after.what;
  EXPECT_EQ(BlockingHubClient(HubUrl(port)).Invoke("GetAccess", json::array())["result"], true);
}

// The server executable, stopped and killed under an open connection.
class BlockingHubClientProcessTest : public ::testing::Test {
 protected:
  BlockingHubClientProcessTest() {
    std::ofstream(dir / "settings.json") << json{{"payloadKey", kTestKey}}.dump();
  }
  std::vector<std::string> Serve() const {
    return {"--listen",   "127.0.0.1:0",
            "--db",       (dir / "rating.db").string(),
            "--settings", (dir / "settings.json").string()};
  }
  TempFolder dir;
};

TEST_F(BlockingHubClientProcessTest, AHubThatStopsAnsweringFailsTheCallInTime) {
  ServerProcess process(Serve());
  const uint16_t port = process.WaitListening();
  ASSERT_NE(port, 0);
  // Long enough that the way in never runs out under load; the stopped call waits all of it.
  BlockingHubClient client(HubUrl(port), 2s);
  ASSERT_EQ(client.Invoke("GetAccess", json::array())["result"], true);
  ::kill(process.Pid(), SIGSTOP);
  ASSERT_TRUE(Stopped(process.Pid()));
  const Failure failure = FailureOf([&] { client.Invoke("CountUsers", json::array()); });
  ::kill(process.Pid(), SIGCONT);
  EXPECT_TRUE(failure.timedOut);
  EXPECT_EQ(failure.what, "No completion of CountUsers came within 2000 ms.");
  EXPECT_TRUE(Has(FailureOf([&] { client.Invoke("GetAccess", json::array()); }).what, "failed before"));
  EXPECT_EQ(BlockingHubClient(HubUrl(port)).Invoke("GetAccess", json::array())["result"], true);
}

TEST_F(BlockingHubClientProcessTest, AKilledHubFailsTheCallAtOnceNotAfterTheTimeout) {
  ServerProcess process(Serve());
  const uint16_t port = process.WaitListening();
  ASSERT_NE(port, 0);
  BlockingHubClient client(HubUrl(port), 60s);
  ASSERT_EQ(client.Invoke("GetAccess", json::array())["result"], true);
  ::kill(process.Pid(), SIGKILL);
  const Failure failure = FailureOf([&] { client.Invoke("CountUsers", json::array()); });
  EXPECT_FALSE(failure.timedOut) << "the drop was noticed only at the timeout";
  EXPECT_TRUE(Has(failure.what, "before the completion of CountUsers") ||
              Has(failure.what, "Could not write"))
      << failure.what;
}

}  // namespace
