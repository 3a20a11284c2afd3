/*
 * Calls the hub's methods by name with JSON arguments and checks the outcome: the exact JSON type
 * of a result, the absence of one, or the text of an error. No socket is involved. The fixture
 * puts the method table on top of a real rating service with a SQLite store in a temporary folder,
 * so a call runs through argument checks, service and storage. Players must be registered before
 * they are asked about, and each test starts from an empty database of its own.
 */
#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "server/HubMethods.h"
#include "server/RatingService.h"
#include "server/SqliteStore.h"

namespace {

using namespace servertest;
using nlohmann::json;

class HubMethodsTest : public ::testing::Test {
 protected:
  HubMethodsTest()
      : settings(TestSettings(dir)),
        rating(settings, std::make_unique<server::SqliteStore>(settings.databasePath),
               std::make_shared<server::SystemClock>()),
        methods(rating) {}

  server::InvocationOutcome Call(const std::string& method, const json& arguments) {
    return methods.Invoke(method, arguments);
  }

  // The order of these members matters: each is built from the ones above it, settings from dir,
  // rating from settings, methods from rating. They are destroyed the other way round, so the
  // store is closed before its folder goes.
  TempFolder dir;
  server::Settings settings;
  server::RatingService rating;
  server::HubMethods methods;
};

TEST_F(HubMethodsTest, EveryMethodAnswersWithItsOwnJsonType) {
  const std::string u = UserText("guid-1");
  // The player must exist first: GetScore, for one, answers an unknown player with an error
  // instead of a number.
  ASSERT_TRUE(Call("Registration", json::array({u})).ok);
  struct Case {
    const char* method;
    json arguments;
    json::value_t type;
  };
  // The types are as narrow as the JSON library tells them apart. CountUsers is a float although
  // it counts, and GetTime is unsigned while the other whole numbers are signed.
  const Case cases[] = {
      {"CheckUser", json::array({u}), json::value_t::string},
      {"GetRating", json::array({u}), json::value_t::number_integer},
      {"CountUsers", json::array(), json::value_t::number_float},
      {"TOPScore", json::array(), json::value_t::number_float},
      {"GetTop10Scores", json::array(), json::value_t::array},
      {"GetScore", json::array({u}), json::value_t::number_integer},
      {"GetAttemps", json::array({u}), json::value_t::number_integer},
      {"GetTimeForAttempts", json::array({u}), json::value_t::number_integer},
      {"GetTime", json::array(), json::value_t::number_unsigned},
      {"CheckWinner", json::array({u}), json::value_t::boolean},
      {"GetAccess", json::array(), json::value_t::boolean},
      {"GetChampionshipStatus", json::array(), json::value_t::boolean},
      {"GetAdsAttemps", json::array({u}), json::value_t::number_integer},
      {"GetMaxAddsAttempts", json::array(), json::value_t::number_integer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const auto outcome = Call(c.method, c.arguments);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(outcome.hasResult);
    // Comparing values would not do here, since the library finds 1 and 1.0 equal; only type()
    // tells an integer from a float.
    EXPECT_EQ(outcome.result.type(), c.type);
  }
  // The list has ten entries even with one player and no score set yet, and each of them must be a
  // float too.
  const auto top = Call("GetTop10Scores", json::array()).result;
  ASSERT_EQ(top.size(), 10u);
  for (const auto& score : top) EXPECT_TRUE(score.is_number_float());
  // The answer is the text "true", not a JSON boolean, unlike that of CheckWinner.
  EXPECT_EQ(Call("CheckUser", json::array({u})).result, "true");

  // These succeed without a value. hasResult keeps that apart from a result that happens to be
  // null.
  for (const char* method : {"ReduceAttempt", "ReduceAdsAttempt", "AugmentAttempt", "CheckRating"}) {
    SCOPED_TRACE(method);
    const auto outcome = Call(method, json::array({u}));
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_FALSE(outcome.hasResult);
  }
  // The check value is made from the same 120 as the record, and reading the score back shows that
  // it was stored and not just accepted.
  const auto set = Call("SetScore", json::array({UserText("guid-1", 120), CheckValue(120)}));
  EXPECT_TRUE(set.ok) << set.error;
  EXPECT_EQ(Call("GetScore", json::array({u})).result, 120);
}

TEST_F(HubMethodsTest, BadCallsGetAClearErrorAndNoResult) {
  ASSERT_TRUE(Call("Registration", json::array({UserText("guid-1")})).ok);
  struct Case {
    const char* what;
    const char* method;
    json arguments;
    const char* error;
  };
  // Errors are matched as a part of the message, so a row may give the whole text or only its
  // telling piece. A wrong number of arguments, or one of the wrong JSON type, is an
  // InvalidDataException. Text that arrives as a string but does not hold a usable record is a
  // HubException.
  const Case cases[] = {
      {"unknown method", "NoSuchMethod", json::array(), "Unknown hub method 'NoSuchMethod'"},
      {"too few arguments", "SetScore", json::array({UserText("guid-1", 10)}),
       "Failed to invoke 'SetScore' due to an error on the server. InvalidDataException: Invocation provides 1 "
       "argument(s) but target expects 2."},
      {"too many arguments", "CountUsers", json::array({1}),
       "Failed to invoke 'CountUsers' due to an error on the server. InvalidDataException: Invocation provides 1 "
       "argument(s) but target expects 0."},
      {"record as an object, not text", "GetRating", json::array({json::object({{"guid", "guid-1"}})}),
       "InvalidDataException: Error binding"},
      {"record that is not JSON", "GetRating", json::array({"{guid: nope"}),
       "HubException: The player record is not valid JSON."},
      {"record that is an array", "GetRating", json::array({"[1,2]"}),
       "HubException: The player record is not a JSON object."},
      {"record without guid", "GetRating", json::array({R"({"Name":"Player","Score":0.0})"}), "has no guid"},
      {"guid of the wrong type", "GetRating", json::array({R"({"guid":42})"}), "guid must be a string"},
      {"score of the wrong type", "SetScore",
       json::array({R"({"guid":"guid-1","Score":"10"})", CheckValue(10)}), "Score must be a number"},
      {"name of the wrong type", "Registration", json::array({R"({"guid":"guid-2","Name":7})"}),
       "Name must be a string"},
      {"check value not text", "SetScore", json::array({UserText("guid-1", 10), 10}),
       "InvalidDataException: Error binding"},
      {"unknown player", "GetScore", json::array({UserText("guid-9")}), "HubException: Unknown player."},
      {"winner form missing a field", "SetWinner",
       json::array({R"({"guid":"guid-1","Name":"A","City":"B"})"}), "The winner form has no Number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto outcome = Call(c.method, c.arguments);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
  }
  // Only guid-1 from the start of the test is counted. The Registration row with a bad Name must
  // not have left guid-2 behind.
  EXPECT_FLOAT_EQ(rating.CountUsers(), 1.0f);  // nothing bad got in
}

// An unmatched name would fail as "Unknown hub method", so ok alone shows that "countusers" was
// found.
TEST_F(HubMethodsTest, MethodNamesMatchWithoutRegardToCase) {
  const auto outcome = Call("countusers", json::array());
  EXPECT_TRUE(outcome.ok);
}

}  // namespace
