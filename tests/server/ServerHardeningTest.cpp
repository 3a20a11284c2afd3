// The server against clients that misbehave on purpose: broken HTTP, a client that never reads,
// descriptors used up, a second server on the same file.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "RawTcp.h"
#include "ServerTestSupport.h"
#include "server/RatingServer.h"

namespace {

using namespace servertest;
using nlohmann::json;
using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtime keeps freed memory aside and needs descriptors of its own (its checks
// open pipes), so memory figures and descriptor exhaustion only mean something in a plain build.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Counts matches that don't overlap, as each search resumes after the last match: "aa" is found
// twice in "aaaa". `what` must not be empty, or the search would stay at one place.
std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A value from /proc/PID/status, in kB ("VmHWM", "VmRSS").
long StatusKb(pid_t pid, const std::string& field) {
  // A line looks like "VmHWM:   5120 kB": the added colon keeps a longer field name from matching,
  // and stol skips the blanks and stops at the unit. Without such a line, or once the process is
  // gone, the answer is -1.
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

class ServerHardeningTest : public ::testing::Test {
 protected:
  // Puts a settings file in place for each test; one that needs other settings calls WriteSettings
  // again before it starts its server.
  ServerHardeningTest() { WriteSettings(json::object()); }

  void WriteSettings(const json& extra) {
    // Each call builds on these defaults and not on the file's last content, so an earlier `extra`
    // is forgotten.
    json settings = {{"payloadKey", kTestKey}, {"questionsSeed", ""}, {"plausibility", {{"enabled", false}}}};
    // A merge patch goes into nested objects and adds or replaces single members, so {"hub":
    // {...}} leaves the rest alone; a null in `extra` would delete its member.
    settings.merge_patch(extra);
    std::ofstream(dir / "settings.json") << settings.dump(2);
  }
  // Port 0 lets the system choose a free port, which WaitListening then reports.
  std::vector<std::string> Serve(const std::string& db = "rating.db") const {
    return {"--listen",          "127.0.0.1:0", "--db",
            (dir / db).string(), "--settings",  (dir / "settings.json").string()};
  }
  // Only a server or command started with these options writes to the file that Log reads.
  SpawnOptions Logged() const {
    SpawnOptions options;
    options.stderrFile = (dir / "server.log").string();
    return options;
  }
  std::string Log() const { return ReadAll(dir / "server.log"); }
  // The start line comes just after "listening on": give it a moment on a busy machine.
  std::string LogOnceItShows(std::string_view text) const {
    std::string log = Log();
    // At most 100 waits of 50 ms, about five seconds. The last log is returned even without the
    // text, so the caller's own check fails and can print it.
    for (int i = 0; i < 100 && log.find(text) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      log = Log();
    }
    return log;
  }

  TempFolder dir;
};

TEST_F(ServerHardeningTest, MalformedHttpGetsItsStatusAndTheConnectionCloses) {
  server::Settings settings = TestSettings(dir);
  settings.adminToken = "operator-token";
  // The server runs inside the test process here, on TestSettings and not on the fixture's file.
  server::RatingServer rating(settings);
  const uint16_t port = rating.Start();
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  // The binary noise starts with a zero byte, so its length of 8 is given: built from the bare
  // literal, the string would be empty.
  const Case cases[] = {
      {"a garbage request line", "GARBAGE\r\n\r\n", 400},
      {"binary noise", std::string("\x00\x01\x02\xff\r\n\r\n", 8), 400},
      {"an unknown HTTP version", "GET / HTTP/9.9\r\nHost: x\r\n\r\n", 400},
      {"a header line without a colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", 400},
      {"a Content-Length that is not a number", "POST /admin/rating HTTP/1.1\r\nContent-Length: abc\r\n\r\n",
       400},
      {"a negative Content-Length", "POST /admin/rating HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
      {"two Content-Lengths", "POST /x HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
      {"a Content-Length beyond 64 bits",
       "POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
      {"a body larger than the server takes", "POST /x HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n", 413},
      {"a huge URL", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"a huge header field", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n",
       431},
      {"many header fields",
       "GET / HTTP/1.1\r\n" +
           [] {
             std::string fields;
             // Each field is tiny, from 8 bytes for "X-0: v" with its line end to 11 for "X-1999:
             // v", but together they come to 20,890 bytes.
             for (int i = 0; i < 2000; ++i) fields += "X-" + std::to_string(i) + ": v\r\n";
             return fields;
           }() +
           "\r\n",
       431},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new connection for each case, since the server closes it after its answer.
    RawTcp tcp(port);
    ASSERT_TRUE(tcp.Connected());
    tcp.Send(c.request);
    const std::string answer = tcp.ReadAll(5s);  // until the server closes
    // "HTTP/1.1 " is 9 characters and the status 3, hence 12. An empty answer gives an empty
    // substr and a failed comparison, not an exception.
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << answer.substr(0, 200);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer.substr(0, 200);
    EXPECT_TRUE(tcp.WaitClosed(1s));
  }
  // The server is still there for everyone else.
  EXPECT_EQ(HttpRequest(port, "GET", "/weatherforecast/versionofapp").body, "3");
  rating.Stop();
}

TEST_F(ServerHardeningTest, OutOfRangeNumbersInOperatorBodiesGet400) {
  server::Settings settings = TestSettings(dir);
  settings.adminToken = "operator-token";
  server::RatingServer rating(settings);
  const uint16_t port = rating.Start();
  const std::string token = "Bearer operator-token";
  struct Case {
    const char* path;
    std::string body;
  };
  // The numbers fail at different limits: 1e400 is beyond a double, 99999999999 is beyond 32 bits
  // but not 64, and 18446744073709551615 is the largest unsigned 64-bit value, which would turn
  // into -1 if it were cast to a signed one. The question bodies differ from an accepted one, as
  // in NoLogLineHoldsASecretOrAClaimsContactData, in their Weight.
  const Case cases[] = {
      {"/admin/app-version", R"({"version": 1e400})"},
      {"/admin/app-version", R"({"version": 99999999999})"},
      {"/admin/app-version", R"({"version": 18446744073709551615})"},
      {"/admin/app-version", R"({"version": -1})"},
      {"/admin/app-version", R"({"version": 4.5})"},
      {"/admin/app-version", "[" + std::string(200, '1') + "]"},
      {"/admin/rating", R"({"open": 1e400})"},
      {"/admin/tournament", R"({"start": "2025-01-01T00:00:00Z", "end": 1e999})"},
      {"/admin/tournament", R"({"start": "99999-01-01T00:00:00Z", "end": null})"},
      {"/admin/tournament", R"({"start": "2025-01-01T-1:00:00Z", "end": null})"},
      {"/admin/tournament", R"({"start": "2025-01-01T00:-1:00Z", "end": null})"},
      {"/admin/tournament", R"({"start": "2025-01-01T00:00:00+-1:00", "end": null})"},
      {"/admin/questions", R"([{"TextQuestion":"Q?","Answer":["1","2","3"],"Weight":1e400}])"},
      {"/admin/questions", R"([{"TextQuestion":"Q?","Answer":["1","2","3"],"Weight":99999999999999999999}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.substr(0, 80));
    EXPECT_EQ(HttpRequest(port, "PUT", c.path, c.body, token).status, 400);
  }
  // Version 3 is also what the untouched server answers in the test above, so no refused body has
  // changed it.
  EXPECT_EQ(HttpRequest(port, "GET", "/weatherforecast/versionofapp").body, "3");
  rating.Stop();
}

// A client that sends calls and never reads the answers: dropped once its answers pile up or a
// write stands still; the server's memory stays small and the others are served throughout.
TEST_F(ServerHardeningTest, AClientThatNeverReadsIsDroppedAndOthersAreServed) {
  struct Case {
    const char* what;
    json hub;
    std::size_t sendAtMost;  // the calls the client sends, if it is not dropped first
    const char* why;         // as the log says
  };
  // Each case sets the other limit out of reach, so the reason in the log can only be the one
  // meant: a queue of 64 KiB with a timeout of ten minutes, then a timeout of one second with a
  // queue of 1 GiB. The calls are capped at 400 MiB and 24 MiB.
  const Case cases[] = {
      {"the queue's bound",
       {{"maxOutgoingBytes", 65536}, {"writeTimeoutSeconds", 600}},
       400u << 20,
       "its answers waiting to be sent passed 65536 bytes"},
      {"the write timeout",
       {{"maxOutgoingBytes", 1 << 30}, {"writeTimeoutSeconds", 1}},
       24u << 20,
       "a write waited"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The checks below search and count lines in the log, so each case begins with a new one.
    std::filesystem::remove(dir / "server.log");
    WriteSettings({{"hub", c.hub}});
    // `&c - cases` is the index of the case, which gives rating-0.db and rating-1.db: the second
    // server starts without the first one's player.
    ServerProcess process(Serve(std::string("rating-") + std::to_string(&c - cases) + ".db"), {}, Logged());
    const uint16_t port = process.WaitListening();
    ASSERT_NE(port, 0);
    BlockingHubClient polite(HubUrl(port));
    polite.Invoke("Registration", json::array({UserText("polite")}));

    RawTcp greedy(port, 4096);
    ASSERT_TRUE(greedy.OpenHub());
    std::string batch;
    // Each frame holds one call, closed by the 0x1E byte that ends a message in the SignalR JSON
    // protocol. That byte stands in an ordinary literal because a raw one would not read the
    // escape. Batches repeat the same ids, which is harmless as nobody matches the answers.
    for (int i = 0; i < 200; ++i)
      batch += RawTcp::Frame(R"({"type":1,"invocationId":")" + std::to_string(i) +
                             R"(","target":"GetTop10Scores","arguments":[]})"
                             "\x1e");
    std::size_t sent = 0;
    // Ends when the connection no longer takes data or when `sendAtMost` is reached, which is
    // overshot by less than one batch. `sent` counts only batches that Send reported as sent. With
    // `round` starting at 1, the polite client first gets its turn after 200 batches, that is
    // 40,000 calls.
    for (int round = 1; sent < c.sendAtMost && greedy.Send(batch); ++round) {
      sent += batch.size();
      if (round % 200 == 0) {  // served meanwhile
        EXPECT_EQ(polite.Invoke("GetScore", json::array({UserText("polite")}))["result"], 0);
      }
    }
    // Not reading, the client waits for the server to give up on it.
    bool dropped = false;
    // Polls for up to 200 times 50 ms, ten seconds, since the drop may come after the last batch:
    // a write has to stand still for a second before the timeout applies.
    for (int i = 0; i < 200 && !dropped; ++i) {
      dropped = Log().find("dropped a hub connection that does not read: ") != std::string::npos;
      if (!dropped) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(dropped) << "sent " << sent << " bytes";
    EXPECT_NE(Log().find(c.why), std::string::npos) << Log();
    EXPECT_TRUE(greedy.WaitClosed(10s));
    // VmHWM is the highest resident size so far, so one reading after the flood is enough. It has
    // to be taken while the process still runs.
    const long peakKb = StatusKb(process.Pid(), "VmHWM");
    EXPECT_GT(peakKb, 0);
    if (!kSanitized) {
      EXPECT_LT(peakKb, 200 * 1024) << "peak resident memory of the server, kB";
    }
    std::cout << "[ figures  ] " << c.what << ": dropped after " << (sent >> 10)
              << " KiB of calls, server peak " << peakKb << " kB resident\n";
    // This is still the connection opened before the flood, so the polite client has outlived the
    // drop.
    EXPECT_EQ(polite.Invoke("GetAccess", json::array())["result"], true);
    // One line in all: the polite client was not dropped as well, and the drop was not logged
    // twice.
    EXPECT_EQ(CountOf(Log(), "dropped a hub connection"), 1u) << Log();
  }
}

TEST_F(ServerHardeningTest, ASecondServerOnTheSameFileRefusesToStartAndTheOperatorsCommandsStillWork) {
  // Started without a log file, so server.log holds the second server's words alone.
  ServerProcess first(Serve());
  const uint16_t port = first.WaitListening();
  ASSERT_NE(port, 0);
  BlockingHubClient client(HubUrl(port));
  client.Invoke("Registration", json::array({UserText("p")}));

  SpawnOptions options = Logged();
  const RunResult second = RunServerCommand(Serve(), {}, options);
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.out.find("listening"), std::string::npos);
  EXPECT_NE(Log().find("another zumi-server is running on the database " + (dir / "rating.db").string()),
            std::string::npos)
      << Log();

  const std::vector<std::string> admin = {"admin", "--db", (dir / "rating.db").string(), "--settings",
                                          (dir / "settings.json").string()};
  auto command = [&](std::vector<std::string> words) {
    std::vector<std::string> args = admin;
    args.insert(args.end(), words.begin(), words.end());
    return RunServerCommand(args);
  };
  const RunResult status = command({"status"});
  EXPECT_EQ(status.exitCode, 0);
  // The player was registered through the running server, so the command reads the same database
  // while the server has it open.
  EXPECT_NE(status.out.find("players:          1"), std::string::npos) << status.out;
  EXPECT_EQ(command({"app-version", "8"}).exitCode, 0);
  // The server looks at the file once a second.
  EXPECT_TRUE(
      Eventually([&] { return HttpRequest(port, "GET", "/weatherforecast/versionofapp").body == "8"; }));

  // Once the first has stopped, even by kill -9, the file is free again.
  first.Signal(SIGKILL);
  // The third server must not start before the first is gone, or it would be refused like the
  // second.
  ASSERT_TRUE(first.Wait().has_value());
  ServerProcess third(Serve());
  const uint16_t thirdPort = third.WaitListening();
  ASSERT_NE(thirdPort, 0);
  // CheckUser answers with the string "true", not with a boolean. The player registered before the
  // kill is still in the file.
  EXPECT_EQ(BlockingHubClient(HubUrl(thirdPort)).Invoke("CheckUser", json::array({UserText("p")}))["result"],
            "true");
}

TEST_F(ServerHardeningTest, TheServerTakesTheSystemsWholeDescriptorLimit) {
  SpawnOptions options = Logged();
  // A process may raise its soft limit up to the hard one without privileges, here from 64 to 300.
  options.fileLimitSoft = 64;
  options.fileLimitHard = 300;
  ServerProcess process(Serve(), {}, options);
  ASSERT_NE(process.WaitListening(), 0);
  const std::string limits = ReadAll("/proc/" + std::to_string(process.Pid()) + "/limits");
  // The columns are the soft and the hard limit, padded as the kernel prints them; both must read
  // 300.
  EXPECT_NE(limits.find("Max open files            300                  300"), std::string::npos) << limits;
  const std::string log = LogOnceItShows("descriptor limit raised");
  EXPECT_NE(log.find("descriptor limit raised from 64 to 300"), std::string::npos) << log;
}

// Out of descriptors the accept loop waits instead of spinning, says so once, and serves again
// when connections close.
TEST_F(ServerHardeningTest, OutOfDescriptorsTheServerBacksOffLogsOnceAndRecovers) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' own checks need descriptors";
  SpawnOptions options = Logged();
  options.fileLimitSoft = options.fileLimitHard = 48;  // no higher limit to take
  ServerProcess process(Serve(), {}, options);
  const uint16_t port = process.WaitListening();
  ASSERT_NE(port, 0);
  // Two rounds show that the message comes once per spell and not once per process. The log is not
  // cleared in between, so the expected counts are 1 and then 2.
  for (int spell = 0; spell < 2; ++spell) {
    SCOPED_TRACE(spell);
    std::vector<std::unique_ptr<RawTcp>> hogs;
    // Connecting succeeds even for those the server cannot accept, because the kernel completes
    // the handshake and queues them.
    for (int i = 0; i < 80; ++i) hogs.push_back(std::make_unique<RawTcp>(port));  // more than it can take
    std::this_thread::sleep_for(1500ms);  // the spell lasts: many accepts would fail, were they tried
    EXPECT_EQ(CountOf(Log(), "accept failed"), static_cast<std::size_t>(spell + 1)) << Log().substr(0, 2000);
    hogs.clear();
    // The queued connections were taken or gone; a new client is served.
    bool served = false;
    // A client may still fail while the server lets go of the closed connections, so an exception
    // only costs 100 ms and one of the 50 attempts.
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
      try {
        served = BlockingHubClient(HubUrl(port)).Invoke("GetAccess", json::array())["result"] == true;
      } catch (const std::exception&) {
        std::this_thread::sleep_for(100ms);
      }
    }
    EXPECT_TRUE(served);
    // The spell is over: no failure for longer than its gap, before the next spell.
    if (spell == 0) std::this_thread::sleep_for(3500ms);
  }
  EXPECT_EQ(CountOf(Log(), "accepting connections again"), 2u) << Log().substr(0, 2000);
}

}  // namespace

namespace {

// A whole session, every method, a prize claimed, the operator's calls: the log never holds a
// secret or anything of a claim.
TEST_F(ServerHardeningTest, NoLogLineHoldsASecretOrAClaimsContactData) {
  const std::string token = "operator-token-Kq7xW2";
  const std::string name = "Секретная Анна Qz", city = "ТайныйГрад", number = "+79990001122";
  // Periods of 2 seconds let the test see one end and its winner named. With plausibility on, a
  // score can also be refused for its size.
  WriteSettings({{"adminToken", token},
                 {"tournament", {{"start", "2025-01-01T00:00:00Z"}, {"periodSeconds", 2}}},
                 {"plausibility", {{"enabled", true}}}});
  ServerProcess process(Serve(), {}, Logged());
  const uint16_t port = process.WaitListening();
  ASSERT_NE(port, 0);
  const std::string bearer = "Bearer " + token;
  {
    BlockingHubClient client(HubUrl(port));
    const json u = json::array({UserText("winner")});
    const char* const withRecord[] = {"CheckUser",      "Registration",  "GetRating",
                                      "GetScore",       "GetAttemps",    "GetTimeForAttempts",
                                      "CheckWinner",    "GetAdsAttemps", "ReduceAdsAttempt",
                                      "AugmentAttempt", "ReduceAttempt", "CheckRating"};
    for (const char* method : withRecord) client.Invoke(method, u);
    for (const char* method : {"CountUsers", "TOPScore", "GetTop10Scores", "GetTime", "GetAccess",
                               "GetChampionshipStatus", "GetMaxAddsAttempts"})
      client.Invoke(method, json::array());
    // Three ways through SetScore: 50 is accepted, 9000 has a matching check value but is too high
    // to be plausible, and 60 comes with the check value of 61.
    EXPECT_FALSE(
        client.Invoke("SetScore", json::array({UserText("winner", 50), CheckValue(50)})).contains("error"));
    EXPECT_TRUE(client.Invoke("SetScore", json::array({UserText("winner", 9000), CheckValue(9000)}))
                    .contains("error"));
    EXPECT_TRUE(
        client.Invoke("SetScore", json::array({UserText("winner", 60), CheckValue(61)})).contains("error"));
    const json claim = {{"guid", "winner"}, {"Name", name}, {"City", city}, {"Number", number}};
    // The period ends within two seconds; its first place may claim the prize.
    bool won = false;
    // Asks for up to five seconds, 100 times 50 ms, which is more than two whole periods.
    for (int i = 0; i < 100 && !won; ++i) {
      won = client.Invoke("CheckWinner", u)["result"] == true;
      if (!won) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(won);
    // The overlong claim has to come before the good one: once a claim is stored, a further one is
    // refused for that reason alone, as the repeated call shows.
    json tooLong = claim;
    tooLong["Name"] = name + std::string(200, 'x');
    EXPECT_TRUE(client.Invoke("SetWinner", json::array({tooLong.dump()})).contains("error"));
    EXPECT_FALSE(client.Invoke("SetWinner", json::array({claim.dump()})).contains("error"));
    EXPECT_TRUE(client.Invoke("SetWinner", json::array({claim.dump()})).contains("error"));
    // Two messages sent past Invoke: a GetScore whose argument is the whole claim, dumped twice so
    // that it travels as a JSON string, and a text that does not parse. An error message that
    // quoted its input would carry the contact data into the log.
    client.Socket().Send("{\"type\":1,\"target\":\"GetScore\",\"arguments\":[" + json(claim.dump()).dump() +
                         "]}\x1e not json\x1e");
  }
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/status", "", bearer).status, 200);
  const HttpResult claims = HttpRequest(port, "GET", "/admin/claims", "", bearer);
  // Shows that the claim did reach the server, without which its absence from the log would prove
  // nothing.
  EXPECT_NE(claims.body.find(number), std::string::npos) << "the operator sees the claim";
  EXPECT_EQ(HttpRequest(port, "PUT", "/admin/rating", R"({"open":false})", bearer).status, 200);
  EXPECT_EQ(HttpRequest(port, "PUT", "/admin/app-version", R"({"version":4})", bearer).status, 200);
  EXPECT_EQ(HttpRequest(port, "PUT", "/admin/questions",
                        R"([{"TextQuestion":"Q?","Answer":["1","2","3"],"Weight":0}])", bearer)
                .status,
            200);
  // The first token has one letter too many, the second lacks the "Bearer" scheme. Since the wrong
  // token contains the right one, the search below would also find it in a line about the refusal.
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/status", "", "Bearer " + token + "x").status, 401);
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/status", "", token).status, 401);
  const std::vector<std::string> admin = {"admin", "--db", (dir / "rating.db").string(), "--settings",
                                          (dir / "settings.json").string()};
  // What these commands write to their error output is searched too; the claims printed for the
  // operator on standard output are not part of the log.
  for (const char* command : {"status", "claims"}) {
    std::vector<std::string> args = admin;
    args.push_back(command);
    EXPECT_EQ(RunServerCommand(args, {}, Logged()).exitCode, 0);
  }
  // The server has to end before the log is read, so that lines written while it stops are
  // covered.
  ASSERT_TRUE(process.Terminate().has_value());

  const std::string log = Log();
  // An empty log would pass the search below, so one expected line has to be there first.
  EXPECT_NE(log.find("a winner's claim was stored"), std::string::npos) << log;
  // The first word of the name and the number without its plus sign are searched on their own, to
  // catch a log line that holds only a part or another spelling.
  for (const std::string& secret : {std::string(kTestKey), token, name, city, number,
                                    std::string("Секретная"), std::string("79990001122")}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
  }
}

}  // namespace
