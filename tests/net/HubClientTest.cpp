/*
 * Checks the typed layer on top of a hub's raw JSON calls. Invoke packs its arguments into a JSON
 * array, sends them through InvokeRaw, and converts the raw result with ResultAs; a result of the
 * wrong JSON type fails that call's future. The conversions are tested alone first, from a table,
 * then through Invoke on a scripted FakeHubConnection. The last test uses a hub whose promises it
 * completes by hand, to show that a typed result takes no dispatch beyond the one for the raw
 * answer.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Dispatcher.h"
#include "engine/Task.h"
#include "net/HubClient.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/FakeHubConnection.h"

namespace {

using nlohmann::json;
using testsupport::AwaitFuture;
using testsupport::FakeHubConnection;

TEST(HubConnectionStateTest, NamesAreTheTextsTheGameCompares) {
  EXPECT_EQ(net::ToString(net::HubConnectionState::Connected), "Connected");
  EXPECT_EQ(net::ToString(net::HubConnectionState::Disconnected), "Disconnected");
}

// One row of the table below: a JSON result and, for each C++ result type, whether it is accepted.
// Rows are filled by position, so a new field must be added at the same place in every row.
struct ConversionCase {
  const char* result;  // JSON text
  bool int32Ok;
  bool uint32Ok;
  bool floatOk;
  bool boolOk;
  bool stringOk;
  bool arrayOk;
};

// Which C++ result types accept which JSON results.
const ConversionCase kConversions[] = {
    //  result          i32    u32    float  bool   string array
    {"3", true, true, true, false, false, false},
    {"3.0", true, true, true, false, false, false},
    {"-7", true, false, true, false, false, false},
    {"3.5", false, false, true, false, false, false},
    {"2147483647", true, true, true, false, false, false},
    {"2147483648", false, true, true, false, false, false},
    {"-2147483648", true, false, true, false, false, false},
    {"-2147483649", false, false, true, false, false, false},
    {"4294967295", false, true, true, false, false, false},
    {"4294967296", false, false, true, false, false, false},
    {"1e300", false, false, true, false, false, false},
    {"\"3\"", false, false, false, false, true, false},
    {"true", false, false, false, true, false, false},
    {"null", false, false, false, false, false, false},
    {"[]", false, false, false, false, false, true},
    {"[1, 2.5, 0]", false, false, false, false, false, true},
    {"[1, \"2\"]", false, false, false, false, false, false},
    {"{}", false, false, false, false, false, false},
};

// Only ResultTypeMismatch counts as a refusal; any other exception escapes and fails the test. The
// converted value is dropped, so this shows acceptance and not correctness.
template <class T>
bool Converts(const json& value) {
  try {
    net::ResultAs<T>("M", value);
    return true;
  } catch (const net::ResultTypeMismatch&) {
    return false;
  }
}

// Integers are judged by value, not by spelling: 3.0 is accepted and 3.5 is not. 2147483648 is one
// past the largest int32, so it passes as uint32 and float only. Text is never read as a number,
// null fits none of these types, and a single non-numeric element makes a whole array fail.
TEST(ResultAsTest, AcceptsExactlyTheJsonTypesOfEachResultType) {
  for (const auto& c : kConversions) {
    SCOPED_TRACE(c.result);
    const json value = json::parse(c.result);
    EXPECT_EQ(Converts<std::int32_t>(value), c.int32Ok);
    EXPECT_EQ(Converts<std::uint32_t>(value), c.uint32Ok);
    EXPECT_EQ(Converts<float>(value), c.floatOk);
    EXPECT_EQ(Converts<bool>(value), c.boolOk);
    EXPECT_EQ(Converts<std::string>(value), c.stringOk);
    EXPECT_EQ(Converts<std::vector<float>>(value), c.arrayOk);
  }
}

TEST(ResultAsTest, ConvertsValues) {
  EXPECT_EQ(net::ResultAs<std::int32_t>("M", json::parse("-7")), -7);
  EXPECT_EQ(net::ResultAs<std::int32_t>("M", json::parse("12.0")), 12);
  // Above the int32 maximum, so this would come out wrong if the conversion went through a signed
  // 32-bit value.
  EXPECT_EQ(net::ResultAs<std::uint32_t>("M", json::parse("4294967000")), 4294967000u);
  EXPECT_FLOAT_EQ(net::ResultAs<float>("M", json::parse("3")), 3.0f);
  EXPECT_FLOAT_EQ(net::ResultAs<float>("M", json::parse("0.25")), 0.25f);
  // The raw string leaves the escapes to the JSON parser, which joins the surrogate pair into one
  // code point, U+1F600, written as four UTF-8 bytes.
  EXPECT_EQ(net::ResultAs<std::string>("M", json::parse(R"("Привет \ud83d\ude00")")),
            "Привет \xF0\x9F\x98\x80");
  EXPECT_EQ(net::ResultAs<std::vector<float>>("M", json::parse("[10, 9.5, 0]")),
            (std::vector<float>{10.0f, 9.5f, 0.0f}));
}

TEST(ResultAsTest, MismatchNamesTheMethodAndKeepsTheRawResult) {
  try {
    // json("3") is a JSON string, not a number, which is why the message and Raw() show it with
    // its quotes.
    net::ResultAs<std::int32_t>("GetRating", json("3"));
    FAIL() << "no mismatch";
  } catch (const net::ResultTypeMismatch& mismatch) {
    EXPECT_STREQ(mismatch.what(), "The result of 'GetRating' is not a 32-bit integer: \"3\"");
    EXPECT_EQ(mismatch.Raw(), "\"3\"");
  }
}

// Sets the state directly instead of calling Start, because the fake rejects calls while it is
// disconnected.
class InvokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Dispatcher::Main().Clear();
    hub.SetState(net::HubConnectionState::Connected);
  }
  FakeHubConnection hub;
};

TEST_F(InvokeTest, PacksArgumentsInOrderAndConvertsTheResult) {
  hub.Answer("SetScore", nullptr);
  hub.Answer("GetRating", 4);
  // The first argument is text that happens to contain JSON. It must arrive as one string and not
  // be parsed into an object, as the recorded arguments confirm.
  auto score = hub.Invoke<void>("SetScore", std::string("{\"guid\":\"g\"}"), "E==");
  auto rating = hub.Invoke<std::int32_t>("GetRating", std::string("U"));
  ASSERT_TRUE(AwaitFuture(score));
  ASSERT_TRUE(AwaitFuture(rating));
  EXPECT_FALSE(score.HasError());
  EXPECT_EQ(rating.Value(), 4);
  ASSERT_EQ(hub.Calls().size(), 2u);
  EXPECT_EQ(hub.Calls()[0].arguments, json::array({"{\"guid\":\"g\"}", "E=="}));
  EXPECT_EQ(hub.Calls()[1].arguments, json::array({"U"}));
}

TEST_F(InvokeTest, NoArgumentsIsAnEmptyArray) {
  hub.Answer("CountUsers", 12);
  auto count = hub.Invoke<float>("CountUsers");
  ASSERT_TRUE(AwaitFuture(count));
  EXPECT_FLOAT_EQ(count.Value(), 12.0f);
  // A call without arguments sends [] and not null.
  EXPECT_EQ(hub.Calls()[0].arguments, json::array());
}

TEST_F(InvokeTest, WrongResultTypeFailsTheCallOnly) {
  hub.Answer("GetAccess", "yes");
  auto access = hub.Invoke<bool>("GetAccess");
  ASSERT_TRUE(AwaitFuture(access));
  ASSERT_TRUE(access.HasError());
  EXPECT_EQ(access.Error(), "The result of 'GetAccess' is not true or false: \"yes\"");
  // The mismatch stays within the one future; the connection is not dropped because of it.
  EXPECT_EQ(hub.State(), net::HubConnectionState::Connected);
}

TEST_F(InvokeTest, VoidIgnoresAnyResult) {
  // A void call never converts its result, so a number here is not a mismatch.
  hub.Answer("Registration", 5);
  auto done = hub.Invoke<void>("Registration", std::string("U"));
  ASSERT_TRUE(AwaitFuture(done));
  EXPECT_FALSE(done.HasError());
}

TEST_F(InvokeTest, HubErrorReachesAnAwaitingCaller) {
  hub.FailWith("GetScore", "player not found");
  auto score = hub.Invoke<std::int32_t>("GetScore", std::string("U"));
  ASSERT_TRUE(AwaitFuture(score));
  // The hub's error text reaches the typed future unchanged.
  EXPECT_EQ(score.Error(), "player not found");
}

// A hub whose raw calls the test completes by hand, as the I/O thread would.
class HandHub : public net::HubClient {
 public:
  // Starting, stopping and the state are trivial here, so the raw answers are the only thing a
  // test has to control.
  engine::Future<void> Start() override { return engine::MakeReadyFuture(); }
  engine::Future<void> Stop() override { return engine::MakeReadyFuture(); }
  net::HubConnectionState State() const override { return net::HubConnectionState::Connected; }
  // Ignores the method and its arguments and adds one promise per call, so raw.size() counts the
  // calls made and raw.back() belongs to the latest. Use back() afresh after each call, since
  // growing the vector can move the earlier promises.
  engine::Future<json> InvokeRaw(std::string, json) override {
    raw.emplace_back();
    return raw.back().GetFuture();
  }
  std::vector<engine::Promise<json>> raw;
};

TEST(InvokeDispatchTest, TypedResultsResumeTheirFlowInTheDispatchOfTheRawAnswer) {
  engine::Dispatcher::Main().Clear();
  HandHub hub;
  // A flow of three typed calls in a row, as the first fetch makes them.
  std::vector<std::int32_t> got;
  // The flow catches its own exceptions, so they are noted here and checked at the end of the
  // test.
  std::string failure;
  // The coroutine reaches its captures through this lambda object, so the lambda must have a name
  // and outlive the task. Calling a temporary lambda would leave the resumed coroutine with
  // dangling references.
  auto flow = [&]() -> engine::Task<void> {
    try {
      got.push_back(co_await hub.Invoke<std::int32_t>("GetRating", std::string("U")));
      got.push_back(co_await hub.Invoke<std::int32_t>("GetAttemps", std::string("U")));
      got.push_back(co_await hub.Invoke<std::int32_t>("GetScore", std::string("U")));
    } catch (const std::exception& error) {
      failure = error.what();
    }
  };
  engine::Task<void> task = flow();
  task.handle().resume();  // runs to its first call
  for (int answer = 0; answer < 3; ++answer) {
    // Before answer n the flow has made n + 1 calls. The first answer, 10, gives got one element,
    // and the flow's next call brings raw to two by the time the loop comes round.
    ASSERT_EQ(hub.raw.size(), static_cast<std::size_t>(answer + 1));
    hub.raw.back().SetValue(json(10 + answer));
    EXPECT_EQ(engine::Dispatcher::Main().RunPending(), 1u);  // one dispatch: the flow is at its next call
    EXPECT_EQ(got.size(), static_cast<std::size_t>(answer + 1));
    // Nothing is left queued, so the typed result did not need a second dispatch of its own.
    EXPECT_EQ(engine::Dispatcher::Main().Pending(), 0u);
  }
  EXPECT_EQ(got, (std::vector<std::int32_t>{10, 11, 12}));

  // A failure and a mismatch fail the typed call in the same dispatch too.
  auto failed = hub.Invoke<std::int32_t>("GetRating", std::string("U"));
  hub.raw.back().SetError("player not found");
  engine::Dispatcher::Main().RunPending();
  // Checked after a single RunPending and without AwaitFuture, which could hide an extra dispatch
  // by waiting for it.
  ASSERT_TRUE(failed.IsReady());
  EXPECT_EQ(failed.Error(), "player not found");
  auto mismatched = hub.Invoke<bool>("GetAccess");
  // A string where a bool is expected: the raw call succeeds, and the conversion then fails the
  // typed one.
  hub.raw.back().SetValue(json("yes"));
  engine::Dispatcher::Main().RunPending();
  ASSERT_TRUE(mismatched.IsReady());
  EXPECT_TRUE(mismatched.HasError());
  EXPECT_TRUE(failure.empty());
}

}  // namespace
