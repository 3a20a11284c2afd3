// The game's HubConnection against the real zumi-server over loopback: every
// hub method, with the types and values the game relies on.
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datamodel/User.h"
#include "wire/PayloadCipher.h"
#include "wire/PlayerRecord.h"
#include "net/HubConnection.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/ServerProcess.h"

namespace {

using namespace std::chrono_literals;
using net::HubConnectionState;
using nlohmann::json;
using ::testing::HasSubstr;
using testsupport::AwaitFuture;
using testsupport::ServerProcess;
using testsupport::TempFolder;

// Drives a HubConnection against a zumi-server child process and checks what the hub methods
// answer. RealServer writes a settings file, starts the process and keeps its base URL; the
// fixture connects to that URL and waits for the future of each call. The server keeps its state
// for the length of a test, so later calls build on earlier ones and their order matters. Periods
// and refills run on real time, which is why the settings make them short and the story sleeps
// between its stages.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// Starts a server with `rules` merged over a loopback listener and a fresh database.
class RealServer {
 public:
  explicit RealServer(const json& rules) {
    // Port 0 lets the system choose a free port, so the address is known only once the server has
    // announced it.
    json settings = {{"listen", "127.0.0.1:0"},
                     {"database", (folder_ / "rating.db").string()},
                     {"payloadKey", kKey},
                     // these tests give scores without playing a run
                     {"plausibility", {{"enabled", false}}}};
    // update replaces whole top-level keys and does not merge nested ones: rules with a
    // "plausibility" object would have to repeat "enabled".
    settings.update(rules);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // process starts.
    std::ofstream(folder_ / "settings.json") << settings.dump(2);
    process_.emplace(std::vector<std::string>{"--settings", (folder_ / "settings.json").string()},
                     std::vector<std::string>{std::string("ZUMI_PAYLOAD_KEY=") + kKey});
    process_->WaitListening();
    base_ = process_->BaseUrl();
  }
  const std::string& Base() const { return base_; }
  std::string HubUrl() const { return base_ + "/hello"; }
  ServerProcess& Process() { return *process_; }

 private:
  // Declared before process_, so it is destroyed after it: the server has ended before its
  // database folder is removed.
  TempFolder folder_{"zumi-net"};
  std::optional<ServerProcess> process_;
  std::string base_;
};

class ServerIntegrationTest : public ::testing::Test {
 protected:
  // The main dispatcher is shared by the whole process; work left over from an earlier test must
  // not run in this one.
  void SetUp() override { engine::Dispatcher::Main().Clear(); }

  void Connect(const std::string& hubUrl) {
    hub = std::make_unique<net::HubConnection>(hubUrl);
    auto started = hub->Start();
    ASSERT_TRUE(AwaitFuture(started));
    ASSERT_FALSE(started.HasError()) << started.Error();
    ASSERT_EQ(net::ToString(hub->State()), "Connected");
  }

  // The call's value; a failure is reported and gives T's default.
  template <class T, class... Args>
  T Call(const std::string& method, Args&&... args) {
    auto future = hub->Invoke<T>(method, std::forward<Args>(args)...);
    // EXPECT and not ASSERT, because a fatal assertion can only return from a void function.
    EXPECT_TRUE(AwaitFuture(future)) << method << " never completed";
    EXPECT_FALSE(future.HasError()) << method << ": " << future.Error();
    // A void call has no value to hand back; for the others a failed call gives T{}, for example 0
    // for an int.
    if constexpr (!std::is_void_v<T>) {
      return future.IsReady() && !future.HasError() ? future.Value() : T{};
    }
  }

  // The error the call fails with ("" when it did not fail).
  template <class... Args>
  std::string Refusal(const std::string& method, Args&&... args) {
    auto future = hub->Invoke<void>(method, std::forward<Args>(args)...);
    EXPECT_TRUE(AwaitFuture(future)) << method << " never completed";
    return future.HasError() ? future.Error() : std::string();
  }

  // Polls `read` until it gives a value that `done` accepts, within `limit`.
  template <class T>
  T PollUntil(const std::function<T()>& read, const std::function<bool(const T&)>& done,
              std::chrono::milliseconds limit) {
    // The value is read at least once, and the last one is returned even when the limit passed
    // without `done` accepting it, so the caller still has to check it.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    T value = read();
    while (!done(value) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
      value = read();
    }
    return value;
  }

  // Made by Connect, which has to come before Call or Refusal.
  std::unique_ptr<net::HubConnection> hub;
};

std::string PlayerJson(const std::string& guid, float score, const char* name = "Runner") {
  ZumiDataModel::User user;
  user.guid = guid;
  user.Name = name;
  user.Score = score;
  return user.ToJson();
}

// The check value is the score as decimal text, encrypted under the key the server was started
// with: 120 is sent as the encrypted "120", and the server compares it with the score in the
// player's JSON.
std::string CheckValue(int score) { return wire::EncryptString(kKey, std::to_string(score)); }

TEST_F(ServerIntegrationTest, EveryMethodThroughAPlayersStory) {
  // Four-second periods and a three-second refill let one test see a period end and an attempt
  // come back; the start in 2020 means the tournament is already running.
  RealServer server(
      json{{"tournament", {{"start", "2020-01-06T00:00:00Z"}, {"periodSeconds", 4}, {"ratingOpen", true}}},
           {"attempts", {{"max", 5}, {"initial", 5}, {"refillSeconds", 3}}},
           {"adAttempts", {{"perDay", 2}, {"max", 2}, {"daySeconds", 86400}}}});
  ASSERT_NE(server.Base(), "") << "zumi-server did not start";
  Connect(server.HubUrl());

  const std::string u = PlayerJson("5f0c1a5e-8d2b-4c7e-9b1a-2f3d4e5a6b7c", 0);
  const std::string v = PlayerJson("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", 0, "Other");

  // Register, check.
  EXPECT_EQ(Call<std::string>("CheckUser", u), "false");
  Call<void>("Registration", u);
  EXPECT_EQ(Call<std::string>("CheckUser", u), "true");
  Call<void>("Registration", v);
  EXPECT_FLOAT_EQ(Call<float>("CountUsers"), 2.0f);
  // Eight more players, so that a tenth place exists.
  const std::vector<int> others = {110, 100, 90, 80, 70, 60, 7, 5};
  // The prefix has 35 characters, so one digit completes a 36-character identifier; i must stay
  // below 10.
  auto otherGuid = [](std::size_t i) { return "00000000-0000-4000-8000-00000000000" + std::to_string(i); };
  for (std::size_t i = 0; i < others.size(); ++i) {
    Call<void>("Registration", PlayerJson(otherGuid(i), 0));
  }
  EXPECT_FLOAT_EQ(Call<float>("CountUsers"), 10.0f);
  EXPECT_TRUE(Call<bool>("GetAccess"));
  // False once the tournament has started; the test with a start in 2099 gets true.
  EXPECT_FALSE(Call<bool>("GetChampionshipStatus"));

  // Attempts, and an ad attempt turned into a play attempt.
  EXPECT_EQ(Call<std::int32_t>("GetAttemps", u), 5);
  // With all attempts present the answer is the full refill time, 3 seconds given in milliseconds.
  EXPECT_EQ(Call<std::int32_t>("GetTimeForAttempts", u), 3000);
  Call<void>("ReduceAttempt", u);
  EXPECT_EQ(Call<std::int32_t>("GetAttemps", u), 4);
  EXPECT_EQ(Call<std::int32_t>("GetMaxAddsAttempts"), 2);
  EXPECT_EQ(Call<std::int32_t>("GetAdsAttemps", u), 2);
  Call<void>("ReduceAdsAttempt", u);
  EXPECT_EQ(Call<std::int32_t>("GetAdsAttemps", u), 1);
  // This raises play attempts from 4 to 5 and leaves the ad count alone: the ad count was 1 before
  // it, and the next ReduceAdsAttempt brings it to 0.
  Call<void>("AugmentAttempt", u);
  EXPECT_EQ(Call<std::int32_t>("GetAttemps", u), 5);
  Call<void>("ReduceAdsAttempt", u);
  EXPECT_EQ(Call<std::int32_t>("GetAdsAttemps", u), 0);
  EXPECT_THAT(Refusal("ReduceAdsAttempt", u), HasSubstr("No video-reward attempts left today."));

  // Down to zero attempts; the refill clock then brings one back (looked at once the period below
  // has ended, which takes longer than the refill).
  for (int i = 0; i < 5; ++i) {
    Call<void>("ReduceAttempt", u);
  }
  EXPECT_EQ(Call<std::int32_t>("GetAttemps", u), 0);
  EXPECT_THAT(Refusal("ReduceAttempt", u), HasSubstr("No play attempts left."));
  const std::int32_t wait = Call<std::int32_t>("GetTimeForAttempts", u);
  // The refill clock is running now, so the wait may be anything up to the full 3000 ms.
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, 3000);

  // Scores within one rating period: start right after a period begins.
  std::uint32_t left = Call<std::uint32_t>("GetTime");
  EXPECT_EQ(left % 1000, 0u);
  EXPECT_LE(left, 4000u);
  // The scores below must all fall into one period. With 3000 ms or more left there is time
  // enough; with 1000 left the test sleeps 1200 ms and lands just inside the next period.
  if (left < 3000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(left + 200));
  }
  const std::string u120 = PlayerJson("5f0c1a5e-8d2b-4c7e-9b1a-2f3d4e5a6b7c", 120);
  const std::string v50 = PlayerJson("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", 50, "Other");
  // The check value decrypts properly but says 999 where the player's JSON says 120; the next
  // refusal covers text that is no ciphertext at all.
  EXPECT_THAT(Refusal("SetScore", u120, CheckValue(999)),
              HasSubstr("The score does not match its check value."));
  EXPECT_THAT(Refusal("SetScore", u120, std::string("not base64!")),
              HasSubstr("does not match its check value"));
  Call<void>("SetScore", u120, CheckValue(120));
  // TOPScore is the score in tenth place: with nine of the ten players still at 0 it is 0, and
  // once all have scored it is 5.
  EXPECT_FLOAT_EQ(Call<float>("TOPScore"), 0.0f);  // everybody at zero so far
  Call<void>("SetScore", v50, CheckValue(50));
  for (std::size_t i = 0; i < others.size(); ++i) {
    Call<void>("SetScore", PlayerJson(otherGuid(i), static_cast<float>(others[i])), CheckValue(others[i]));
  }
  Call<void>("CheckRating", u120);
  EXPECT_EQ(Call<std::int32_t>("GetScore", u), 120);
  EXPECT_EQ(Call<std::int32_t>("GetRating", u), 1);
  // Seven scores are above 50 (120, 110, 100, 90, 80, 70 and 60), which puts this player eighth.
  EXPECT_EQ(Call<std::int32_t>("GetRating", v), 8);
  EXPECT_FLOAT_EQ(Call<float>("CountUsers"), 10.0f);
  EXPECT_FLOAT_EQ(Call<float>("TOPScore"), 5.0f);
  EXPECT_EQ(Call<std::vector<float>>("GetTop10Scores"),
            (std::vector<float>{120, 110, 100, 90, 80, 70, 60, 50, 7, 5}));
  // Being first is not enough while the period still runs.
  EXPECT_FALSE(Call<bool>("CheckWinner", u));

  // The period ends: the first place wins and the scores start again.
  left = Call<std::uint32_t>("GetTime");
  ASSERT_GT(left, 0u);
  // The extra 300 ms carries the test past the boundary, so the calls below see the new period.
  std::this_thread::sleep_for(std::chrono::milliseconds(left + 300));
  EXPECT_TRUE(Call<bool>("CheckWinner", u));
  EXPECT_FALSE(Call<bool>("CheckWinner", v));
  EXPECT_EQ(Call<std::int32_t>("GetScore", u), 0);
  // Ten zeros and not an empty list: the players stay registered and only their scores are reset.
  EXPECT_EQ(Call<std::vector<float>>("GetTop10Scores"), std::vector<float>(10, 0.0f));
  const std::int32_t refilled = PollUntil<std::int32_t>([&] { return Call<std::int32_t>("GetAttemps", u); },
                                                        [](const std::int32_t& n) { return n > 0; }, 15s);
  EXPECT_GE(refilled, 1);

  // The claim.
  const std::string claim =
      wire::WinnerJson("5f0c1a5e-8d2b-4c7e-9b1a-2f3d4e5a6b7c", "Иван", "Казань", "+79001234567");
  Call<void>("SetWinner", claim);
  // A claim uses up the win, so the same claim sent again is refused.
  EXPECT_FALSE(Call<bool>("CheckWinner", u));
  EXPECT_THAT(Refusal("SetWinner", claim), HasSubstr("There is no prize to claim"));

  // A bad call fails alone; the connection stays.
  EXPECT_THAT(Refusal("GetRating", std::string("not json")), HasSubstr("GetRating"));
  EXPECT_THAT(Refusal("NoSuchMethod"), HasSubstr("Unknown hub method 'NoSuchMethod'"));
  EXPECT_EQ(hub->State(), HubConnectionState::Connected);

  auto stopped = hub->Stop();
  ASSERT_TRUE(AwaitFuture(stopped));
  EXPECT_EQ(hub->State(), HubConnectionState::Disconnected);
  // A stop that was asked for leaves no error behind.
  EXPECT_EQ(hub->LastError(), "");
}

TEST_F(ServerIntegrationTest, TournamentNotStartedAndRatingClosed) {
  RealServer server(json{{"tournament", {{"start", "2099-01-05T00:00:00Z"}, {"ratingOpen", false}}}});
  ASSERT_NE(server.Base(), "") << "zumi-server did not start";
  Connect(server.HubUrl());
  const std::string u = PlayerJson("11111111-2222-4333-8444-555555555555", 10);
  Call<void>("Registration", u);
  EXPECT_TRUE(Call<bool>("GetChampionshipStatus"));
  EXPECT_FALSE(Call<bool>("GetAccess"));
  EXPECT_EQ(Call<std::uint32_t>("GetTime") % 1000, 0u);
  // The check value matches the score, so the refusal can only come from the closed rating.
  EXPECT_THAT(Refusal("SetScore", u, CheckValue(10)), HasSubstr("The rating is closed."));
}

TEST_F(ServerIntegrationTest, AServerThatGoesAwayDisconnectsAndReconnectingNeedsItBack) {
  // Held by pointer so that the server can be destroyed in the middle of the test.
  auto server = std::make_unique<RealServer>(json::object());
  ASSERT_NE(server->Base(), "") << "zumi-server did not start";
  Connect(server->HubUrl());
  EXPECT_TRUE(server->Process().Terminate().has_value());
  // The client learns of the loss asynchronously, so the state is awaited and not read at once.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return hub->State() == HubConnectionState::Disconnected; }));
  auto call = hub->Invoke<float>("CountUsers");
  ASSERT_TRUE(AwaitFuture(call));
  // A call without a connection completes with an error of its own and does not hang.
  EXPECT_EQ(call.Error(), net::NotConnectedError("CountUsers"));
  server.reset();

  auto again = hub->Start();
  ASSERT_TRUE(AwaitFuture(again));
  // Nothing listens at the old address any more, so the start fails at its first step and the
  // state stays Disconnected.
  EXPECT_THAT(again.Error(), HasSubstr("Failed to complete negotiation with the server"));
  EXPECT_EQ(hub->State(), HubConnectionState::Disconnected);
}

}  // namespace
