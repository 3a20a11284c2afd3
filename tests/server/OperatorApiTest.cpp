/*
 * Tests the operator's side of the server over HTTP: the console's pages, the token check, status,
 * tournament changes, question lists and the claims export. The fixture starts a real server on a
 * manual clock, so periods end when a test says so. Players and scores go in directly through the
 * rating service, while the operator's actions and answers mostly pass through the Call helper.
 * The metrics counters are tested at the end on their own, without a server.
 */
#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "server/Metrics.h"
#include "server/OperatorApi.h"
#include "server/QuestionList.h"
#include "server/RatingServer.h"
#include "server/RatingService.h"

namespace {

using namespace servertest;
using nlohmann::json;
using server::ManualClock;

// Has to match the adminToken set in the fixture, with the Bearer prefix in front.
constexpr const char* kToken = "Bearer console-token";

class OperatorApiTest : public ::testing::Test {
 protected:
  // The clock stands one hour into a period of seven days, so every test begins with a running
  // period. Settings and clock have to be complete before the server is built from them.
  OperatorApiTest() : clock(std::make_shared<ManualClock>(kStart + kHour)) {
    settings = TestSettings(dir);
    settings.adminToken = "console-token";
    settings.tournamentStartMs = kStart;
    settings.periodMs = 7 * kDay;
    server = std::make_unique<server::RatingServer>(settings, clock);
    port = server->Start();
  }

  // Sends a request with the token and checks its status, printing the body on a mismatch. The
  // rfind from position 0 tests for a prefix, so a charset after the content type does no harm.
  // Other content types give a null json, and a missing content type header throws and fails the
  // test.
  json Call(const std::string& method, const std::string& target, const std::string& body = {},
            int status = 200) {
    const auto answer = HttpRequest(port, method, target, body, kToken);
    EXPECT_EQ(answer.status, status) << target << ": " << answer.body;
    return answer.headers.at("content-type").rfind("application/json", 0) == 0 ? json::parse(answer.body)
                                                                               : json();
  }

  // Registration has to come first, because a score for an unknown player is refused.
  void Scored(const std::string& guid, int64_t score) {
    auto& r = server->Rating();
    r.Registration(Player(guid));
    r.SetScore(Player(guid, static_cast<double>(score)), CheckValue(score));
  }

  // Members are destroyed in reverse order, so the server goes before the folder its settings were
  // made from.
  TempFolder dir;
  server::Settings settings;
  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<server::RatingServer> server;
  uint16_t port = 0;
};

TEST_F(OperatorApiTest, TheConsoleIsAFixedTableOfFilesUnderAStrictPolicy) {
  // No token is sent: the page with the login form has to load before the operator has entered
  // one.
  const auto page = HttpRequest(port, "GET", "/admin/");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers.at("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("<form id=\"login-form\""), std::string::npos);
  const std::string policy = page.headers.at("content-security-policy");
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(policy.find("script-src 'self'"), std::string::npos);
  // Rules out both 'unsafe-inline' and 'unsafe-eval', wherever they might stand in the policy.
  EXPECT_EQ(policy.find("unsafe"), std::string::npos);
  EXPECT_EQ(page.headers.at("x-content-type-options"), "nosniff");
  EXPECT_EQ(page.headers.at("x-frame-options"), "DENY");
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/console.js").headers.at("content-type"),
            "text/javascript; charset=utf-8");
  // The page loads console.js as a module; the modules it imports come from the same table.
  for (const char* script :
       {"/admin/console-common.js", "/admin/console-now.js", "/admin/console-tournament.js",
        "/admin/console-questions.js", "/admin/console-winners.js", "/admin/console-periods.js"}) {
    EXPECT_EQ(HttpRequest(port, "GET", script).headers.at("content-type"), "text/javascript; charset=utf-8")
        << script;
  }
  EXPECT_EQ(HttpRequest(port, "GET", "/admin").status, 301);
  EXPECT_EQ(HttpRequest(port, "POST", "/admin/console.js").status, 405);

  // No path from a request reaches the disk: anything else under /admin/ is the guarded API.
  for (const char* path :
       {"/admin/../server/console/index.html", "/admin/%2e%2e/CMakeLists.txt", "/admin/index.html",
        "/admin//console.js", "/admin/console.js/", "/admin/console.css%00.js"}) {
    const auto answer = HttpRequest(port, "GET", path);
    // The answer is 401 and not 404, so a request without the token cannot tell which of these
    // paths exist.
    EXPECT_EQ(answer.status, 401) << path;
    EXPECT_EQ(answer.body.find("<html"), std::string::npos) << path;
  }
  // Without an operator's token the whole side is off, the console too.
  server->Stop();
  settings.adminToken.clear();
  server = std::make_unique<server::RatingServer>(settings, clock);
  port = server->Start();
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/").status, 404);
}

TEST_F(OperatorApiTest, AWrongTokenIsRefusedWithoutSayingWhy) {
  const auto none = HttpRequest(port, "GET", "/admin/status");
  const auto wrong = HttpRequest(port, "GET", "/admin/status", {}, "Bearer console-tokeN");
  // The three requests fail in different ways: no token, one of the right length with a wrong last
  // letter, and one cut short. The equal bodies keep the difference from the caller.
  const auto shorter = HttpRequest(port, "GET", "/admin/status", {}, "Bearer console");
  EXPECT_EQ(none.status, 401);
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(none.body, wrong.body);
  EXPECT_EQ(wrong.body, shorter.body);
}

TEST_F(OperatorApiTest, StatusShowsThePeriodTheTopTenWithNamesAndTheRefusals) {
  Scored("a", 300);
  Scored("b", 500);
  server->Rating().Registration(Player("idle"));
  // The check value belongs to 901 and the score is 900, which counts as a checkValue refusal.
  EXPECT_THROW(server->Rating().SetScore(Player("a", 900), CheckValue(901)), std::exception);
  server->Rating().SetRatingOpen(false);
  EXPECT_THROW(server->Rating().SetScore(Player("a", 900), CheckValue(900)), std::exception);
  // The ghost is not registered, yet this counts as closed: the closed rating is checked before
  // the player is looked up. That makes two closed refusals and none under other.
  EXPECT_THROW(server->Rating().SetScore(Player("ghost", 1), CheckValue(1)), std::exception);

  const json s = Call("GET", "/admin/status");
  EXPECT_EQ(s["period"]["state"], "running");
  EXPECT_EQ(s["period"]["start"], "2025-01-06T00:00:00Z");
  EXPECT_EQ(s["period"]["end"], "2025-01-13T00:00:00Z");
  // One hour of the seven days is gone: 604800 - 3600 = 601200 seconds.
  EXPECT_EQ(s["period"]["secondsLeft"], (7 * kDay - kHour) / 1000);
  EXPECT_EQ(s["players"], 3);
  EXPECT_EQ(s["ratingOpen"], false);
  ASSERT_EQ(s["topTen"].size(), 2u);  // "idle" never scored
  EXPECT_EQ(s["topTen"][0]["guid"], "b");
  EXPECT_EQ(s["topTen"][0]["name"], "Player");
  EXPECT_EQ(s["refusedScores"], json({{"implausible", 0}, {"checkValue", 1}, {"closed", 2}, {"other", 0}}));
  EXPECT_FALSE(s["server"]["version"].get<std::string>().empty());
}

TEST_F(OperatorApiTest, APreviewSaysWhatAChangeDoesAndChangesNothing) {
  Scored("leader", 700);
  // The new start is noon on the day of the running period, and the clock stands at 01:00, so it
  // lies 11 hours ahead.
  const json change = {{"start", "2025-01-06T12:00:00Z"}, {"end", nullptr}, {"periodSeconds", 86400}};
  const json preview = Call("POST", "/admin/tournament/preview", change.dump());
  EXPECT_TRUE(preview["endsRunningPeriod"]);
  EXPECT_EQ(preview["winner"]["guid"], "leader");
  // The list of changes is flattened to one string so that the tests do not depend on the order of
  // its sentences.
  const std::string words = preview["changes"].dump();
  EXPECT_NE(words.find("ends now; its winner is Player with 700 points"), std::string::npos) << words;
  EXPECT_NE(words.find("Periods last 1 day (they lasted 7 days)"), std::string::npos) << words;
  EXPECT_NE(words.find("not started yet"), std::string::npos) << words;  // the new start is in the future
  EXPECT_EQ(server->Rating().GetScore(Player("leader")), 700);           // only a preview

  // Lengthening the period keeps the running one going.
  const json longer = Call("POST", "/admin/tournament/preview",
                           json({{"start", "2025-01-06T00:00:00Z"}, {"periodSeconds", 14 * 86400}}).dump());
  // The start stays the same, so the period is stretched instead of cut: 14 days from 6 January
  // end on 20 January.
  EXPECT_FALSE(longer["endsRunningPeriod"]);
  EXPECT_NE(longer["changes"][0].get<std::string>().find("goes on and now ends at 2025-01-20T00:00:00Z"),
            std::string::npos);

  // Covers an unreadable date, a length of zero, an end before the start, a length of the wrong
  // type and a body that is not JSON. Preview and PUT must refuse the same input, or a preview
  // could approve a change that then fails.
  for (const char* bad : {R"({"start":"yesterday"})", R"({"start":"2025-01-06T00:00:00Z","periodSeconds":0})",
                          R"({"start":"2025-01-06T00:00:00Z","end":"2025-01-01T00:00:00Z"})",
                          R"({"start":"2025-01-06T00:00:00Z","periodSeconds":"week"})", "not json"}) {
    const json error = Call("POST", "/admin/tournament/preview", bad, 400);
    EXPECT_FALSE(error["error"].get<std::string>().empty()) << bad;
    Call("PUT", "/admin/tournament", bad, 400);
  }

  // Applying it does what the preview said, the period's length included.
  const json after = Call("PUT", "/admin/tournament", change.dump());
  EXPECT_EQ(after["tournament"]["periodSeconds"], 86400.0);
  // The running period really ended: its leader is now a winner, and the score starts again from
  // 0.
  EXPECT_TRUE(server->Rating().CheckWinner(Player("leader")));
  EXPECT_EQ(server->Rating().GetScore(Player("leader")), 0);
  const json periods = Call("GET", "/admin/periods");
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0]["end"], "2025-01-06T01:00:00Z");  // cut now, not when a day's period would have ended
}

TEST_F(OperatorApiTest, AQuestionListIsCheckedQuestionByQuestionBeforePublishing) {
  const std::string list = R"([
      {"TextQuestion": "Good?", "Answer": ["yes", "no", "maybe"], "Weight": 0},
      {"TextQuestion": "", "Answer": ["yes", "no", "maybe"], "Weight": 0},
      {"TextQuestion": "Two answers?", "Answer": ["yes", "no"], "Weight": 1},
      {"TextQuestion": "Heavy?", "Answer": ["yes", "no", "maybe"], "Weight": 3}
    ])";
  // The check itself succeeds with status 200 even for a bad list; the verdict is in ok and
  // problems.
  const json check = Call("POST", "/admin/questions/check", list);
  EXPECT_FALSE(check["ok"]);
  EXPECT_EQ(check["questions"], 4);
  ASSERT_EQ(check["problems"].size(), 3u);
  // Questions are counted from 1. The first is good, so the problems belong to 2, 3 and 4, in the
  // order of the list.
  EXPECT_EQ(check["problems"][0]["question"], 2);
  EXPECT_EQ(check["problems"][1]["question"], 3);
  EXPECT_EQ(check["problems"][2]["question"], 4);
  EXPECT_NE(check["problems"][2]["message"].get<std::string>().find("\"Weight\" must be 0, 1 or 2"),
            std::string::npos);
  // Text that cannot be parsed has no question to blame, so the problem is filed under question 0.
  EXPECT_EQ(Call("POST", "/admin/questions/check", "[1,")["problems"][0]["question"], 0);

  const json before = Call("GET", "/admin/questions");
  EXPECT_EQ(before["releases"].size(), 0u);  // these test settings publish no seed
  // The faulty list is refused as a whole, its good question included. It takes no version, which
  // is why the next list becomes version 1.
  Call("PUT", "/admin/questions", list, 400);
  const std::string good = R"([{"TextQuestion": "Good?", "Answer": ["yes", "no", "maybe"], "Weight": 2}])";
  EXPECT_TRUE(Call("POST", "/admin/questions/check", good)["ok"]);
  Call("PUT", "/admin/questions", good);
  const json after = Call("GET", "/admin/questions");
  ASSERT_EQ(after["releases"].size(), 1u);
  EXPECT_EQ(after["releases"][0]["version"], 1);
  EXPECT_EQ(after["releases"][0]["questions"], 1);
}

TEST_F(OperatorApiTest, ClaimsExportAsCsvThatNoSpreadsheetRunsAsAFormula) {
  Scored("w", 50);
  clock->Set(kStart + 7 * kDay);
  // The clock stands exactly at the planned end, which already counts as over. The tick decides
  // the winner, so that there is an entry for the claim below.
  server->Rating().Tick();
  // The raw string needs the delimiter j because the name contains a bracket followed by a quote,
  // which would end a plain one.
  server->Rating().SetWinner(server::ParseWinnerText(std::string(
      R"j({"guid":"w","Name":"=HYPERLINK(\"x\")","City":"Омск, \"центр\"","Number":"+7 900"})j")));
  const auto csv = HttpRequest(port, "GET", "/admin/claims.csv", {}, kToken);
  ASSERT_EQ(csv.status, 200);
  EXPECT_EQ(csv.headers.at("content-type"), "text/csv; charset=utf-8");
  EXPECT_NE(csv.headers.at("content-disposition").find("attachment"), std::string::npos);
  // Quotes inside a field are doubled, and fields that begin with = or + get an apostrophe in
  // front, so a spreadsheet reads them as text. The city begins with a letter and gets none.
  EXPECT_EQ(csv.body,
            "period,decided_at,guid,score,claimed,name,city,number,claimed_at\r\n"
            "\"2025-01-06T00:00:00Z\",\"2025-01-13T00:00:00Z\",\"w\",50,yes,\"'=HYPERLINK(\"\"x\"\")\","
            "\"Омск, \"\"центр\"\"\",\"'+7 900\",\"2025-01-13T00:00:00Z\"\r\n");
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/claims.csv").status, 401);
}

TEST(MetricsTest, CountsCallsAndCommitsAndRendersTheTextFormat) {
  // RecordCall takes an index into this list: 0 is GetTime, 1 is SetScore, and an index past the
  // end is counted as unknown.
  server::Metrics metrics({"GetTime", "SetScore"});
  metrics.RecordCall(0, true, 0.0002);
  metrics.RecordCall(0, true, 0.003);
  metrics.RecordCall(1, false, 0.02);
  metrics.RecordCall(7, false, 0.00001);  // no such method: "unknown"
  metrics.ConnectionOpened();
  metrics.ConnectionOpened();
  metrics.ConnectionClosed();
  metrics.RecordCommit(1, 0.004);
  EXPECT_EQ(metrics.Calls(), 4u);
  EXPECT_EQ(metrics.Connections(), 1);

  // The sample times are passed in, so the test need not wait. Two calls between samples 2 seconds
  // apart make 1.0 per second; the four earlier calls are not part of it.
  const auto t0 = std::chrono::steady_clock::now();
  metrics.Sample(t0);
  metrics.RecordCall(0, true, 0.001);
  metrics.RecordCall(0, true, 0.001);
  metrics.Sample(t0 + std::chrono::seconds(2));
  EXPECT_DOUBLE_EQ(metrics.CallsPerSecond(), 1.0);

  server::Metrics::Gauges gauges;
  gauges.players = 12;
  gauges.refused.implausible = 3;
  gauges.version = "1.2.3";
  // The quote in the commit has to be escaped in the label, or it would end the value early.
  gauges.commit = "abc\"def";
  const std::string text = metrics.Render(gauges);
  // Buckets are cumulative and include their bound. GetTime took 0.0002, 0.003 and twice 0.001
  // seconds, so one call is within 0.00025, three are within 0.001 and all four are within +Inf.
  for (const char* line : {"zumi_hub_calls_total{method=\"GetTime\",outcome=\"ok\"} 4\n",
                           "zumi_hub_calls_total{method=\"SetScore\",outcome=\"error\"} 1\n",
                           "zumi_hub_calls_total{method=\"unknown\",outcome=\"error\"} 1\n",
                           "zumi_hub_call_duration_seconds_bucket{method=\"GetTime\",le=\"0.00025\"} 1\n",
                           "zumi_hub_call_duration_seconds_bucket{method=\"GetTime\",le=\"0.001\"} 3\n",
                           "zumi_hub_call_duration_seconds_bucket{method=\"GetTime\",le=\"+Inf\"} 4\n",
                           "zumi_hub_call_duration_seconds_count{method=\"GetTime\"} 4\n",
                           "zumi_hub_connections 1\n", "zumi_hub_connections_total 2\n",
                           "zumi_store_commits_total 1\n", "zumi_store_commit_writes_bucket{le=\"1\"} 1\n",
                           "zumi_players 12\n", "zumi_scores_refused_total{reason=\"implausible\"} 3\n",
                           "zumi_build_info{version=\"1.2.3\",commit=\"abc\\\"def\"} 1\n",
                           "# TYPE zumi_hub_call_duration_seconds histogram\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
