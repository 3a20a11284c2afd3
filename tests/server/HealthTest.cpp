// What a load balancer asks of a node: /healthz (alive) and /readyz (ready for players).
#include <gtest/gtest.h>

#include <thread>

#include "ServerTestSupport.h"
#include "server/RatingServer.h"
#include "server/Readiness.h"

namespace {

using namespace servertest;
using server::Readiness;

// The window is 60 s, so lateness cannot spoil any step here. The steps walk one object through
// its states in order: not loaded, ready, failing, ready again. A single answer is enough to undo
// two failures in a row, and the reason is empty while the node is ready.
TEST(Readiness, ReadyOnceLoadedAndWhileTheDatabaseAnswers) {
  Readiness readiness(std::chrono::seconds(60));
  EXPECT_FALSE(readiness.Now().ready);
  EXPECT_EQ(readiness.Now().reason, "the players and the rules are still loading");
  readiness.CachesLoaded();
  EXPECT_TRUE(readiness.Now().ready);
  EXPECT_EQ(readiness.Now().reason, "");
  readiness.DatabaseFailed();
  readiness.DatabaseFailed();
  EXPECT_FALSE(readiness.Now().ready);
  EXPECT_EQ(readiness.Now().reason, "the database does not answer (for 0 s)");
  readiness.DatabaseAnswered();
  EXPECT_TRUE(readiness.Now().ready);
}

// No failure is reported here: silence alone makes the node unready. The sleep of 60 ms is three
// times the 20 ms window, so the window has surely passed, and one answer then opens it again.
TEST(Readiness, ADatabaseNotReachedLatelyIsNotReady) {
  Readiness readiness(std::chrono::milliseconds(20));
  readiness.CachesLoaded();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(readiness.Now().ready);
  // Searching backwards from position 0 can only match at the very start, so this is a "starts
  // with" check that leaves the rest of the text free.
  EXPECT_EQ(readiness.Now().reason.rfind("the database has not answered for", 0), 0u)
      << readiness.Now().reason;
  readiness.DatabaseAnswered();
  EXPECT_TRUE(readiness.Now().ready);
}

TEST(HealthTest, AServingNodeIsAliveAndReady) {
  TempFolder dir;
  server::RatingServer node(TestSettings(dir));
  const uint16_t port = node.Start();
  const struct {
    const char* method;
    const char* path;
    int status;
    const char* body;
  } cases[] = {
      {"GET", "/healthz", 200, "ok\n"},
      {"GET", "/readyz", 200, "ready\n"},
      {"POST", "/healthz", 405, "Use GET.\n"},
      {"POST", "/readyz", 405, "Use GET.\n"},
  };
  for (const auto& c : cases) {
    const HttpResult answer = HttpRequest(port, c.method, c.path);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(answer.body, c.body) << c.method << " " << c.path;
  }
  // Probes stay out of the rules: a node answers them however busy its players keep it.
  EXPECT_EQ(HttpRequest(port, "GET", "/readyz?from=balancer").status, 200);
}

}  // namespace
