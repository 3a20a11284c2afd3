/*
 * Pins down how a user record is written, compared and identified. Records are built by one
 * helper, turned to JSON and checked either as exact text or by parsing the text back with a
 * separate JSON library. Ordering looks at the score and equality at the identifier, so two
 * records may be equal and still sort apart. The identifiers that equality depends on are checked
 * for their form and for repeats.
 */
#include "datamodel/Guid.h"
#include "datamodel/User.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <regex>
#include <set>

namespace {

using ZumiDataModel::User;

// An argument left out or given as `nullopt` leaves the field null, which is not the same as an
// empty string: the first is written as `null`, the second as `""`.
User Record(std::optional<std::string> guid, std::optional<std::string> name, float score,
            std::optional<std::string> city = std::nullopt,
            std::optional<std::string> number = std::nullopt) {
  User user;
  user.guid = std::move(guid);
  user.Name = std::move(name);
  user.Score = score;
  user.City = std::move(city);
  user.Number = std::move(number);
  return user;
}

TEST(UserJson, ANewRecordHasNullStringsAndZeroScore) {
  EXPECT_EQ(User{}.ToJson(), R"({"guid":null,"Name":null,"Score":0.0,"City":null,"Number":null})");
}

TEST(UserJson, IsWrittenByteForByte) {
  struct Case {
    User user;
    std::string json;
  };
  const Case cases[] = {
      {Record("3f2b8c1e-0a4d-4e6f-9b21-7c5d8e9fa012", "Player", 120.0f),
       R"({"guid":"3f2b8c1e-0a4d-4e6f-9b21-7c5d8e9fa012","Name":"Player","Score":120.0,"City":null,"Number":null})"},
      {Record("g", "Анна \"Пицца\" \\ Ёж", 4821.0f, "Санкт-Петербург", "+7 900 000-00-00"),
       R"({"guid":"g","Name":"Анна \"Пицца\" \\ Ёж","Score":4821.0,"City":"Санкт-Петербург","Number":"+7 900 000-00-00"})"},
      {Record("", "tab\there\nline\r\b\f\x01\x1f/", 0.5f, "", ""),
       R"({"guid":"","Name":"tab\there\nline\r\b\f\u0001\u001f/","Score":0.5,"City":"","Number":""})"},
      {Record(std::nullopt, "Player", 100000.0f),
       R"({"guid":null,"Name":"Player","Score":100000.0,"City":null,"Number":null})"},
      {Record(std::nullopt, std::nullopt, 0.1f),
       R"({"guid":null,"Name":null,"Score":0.1,"City":null,"Number":null})"},
      {Record(std::nullopt, std::nullopt, -3.0f),
       R"({"guid":null,"Name":null,"Score":-3.0,"City":null,"Number":null})"},
      {Record(std::nullopt, std::nullopt, 16777216.0f),
       R"({"guid":null,"Name":null,"Score":16777216.0,"City":null,"Number":null})"},
      {Record(std::nullopt, std::nullopt, 1e7f),
       R"({"guid":null,"Name":null,"Score":1e+07,"City":null,"Number":null})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.user.ToJson(), c.json);
  }
}

TEST(UserJson, ScoreReadsBackAsTheSameFloat) {
  const float scores[] = {0.0f,
                          1.0f,
                          7.0f,
                          99.99f,
                          4.9f,
                          0.9000026f,
                          123456.7f,
                          9999999.0f,
                          3.4e38f,
                          1e-7f,
                          std::numeric_limits<float>::denorm_min()};
  // Compared exactly, with no tolerance: the text must carry enough digits for each float, from
  // the smallest denormal to near the largest.
  for (float score : scores) {
    const auto parsed = nlohmann::json::parse(Record("x", "y", score).ToJson());
    EXPECT_EQ(parsed["Score"].get<float>(), score) << parsed.dump();
  }
}

TEST(UserJson, MalformedUtf8StillGivesValidJson) {
  // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte. It has to become U+FFFD,
  // the bytes EF BF BD, as the parser would otherwise throw on the text.
  const std::string json = Record("id", std::string("bad\xC3", 4), 1.0f).ToJson();
  EXPECT_EQ(nlohmann::json::parse(json)["Name"], "bad\xEF\xBF\xBD");
}

TEST(UserOrder, ComparesByScoreAscending) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float mine, other;
    int expected;
  };
  // NaN gives 0 against any score, on either side, while 10 against 5 still gives 1. Being equal
  // in this order therefore does not carry over from one pair to the next once a NaN is among the
  // scores.
  const Case cases[] = {{10, 5, 1},  {5, 10, -1},   {7, 7, 0},       {nan, 1, 0},
                        {1, nan, 0}, {nan, nan, 0}, {-0.0f, 0.0f, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Record("a", "x", c.mine).CompareTo(Record("b", "y", c.other)), c.expected)
        << c.mine << " vs " << c.other;
  }
}

TEST(UserEquality, IsByIdentifierOnly) {
  EXPECT_TRUE(Record("id-1", "Anna", 1).Equals(Record("id-1", "Boris", 99)));
  EXPECT_TRUE(Record("id-1", "Anna", 1) == Record("id-1", "Boris", 99));
  // Identifiers are compared with case, a null one differs from any that is set, and two null ones
  // count as equal.
  EXPECT_FALSE(Record("id-1", "Anna", 1) == Record("ID-1", "Anna", 1));
  EXPECT_FALSE(Record("id-1", "Anna", 1) == Record(std::nullopt, "Anna", 1));
  EXPECT_TRUE(User{} == User{});
  EXPECT_FALSE(User{}.Equals(nullptr));
}

// The same guid is not enough: an object of a derived type is unequal even when passed as a
// `User`.
TEST(UserEquality, ADerivedRecordIsNotEqual) {
  struct Special : User {};
  Special special;
  special.guid = "same";
  EXPECT_FALSE(Record("same", "a", 0).Equals(special));
}

TEST(NewGuid, IsAVersionFourIdentifier) {
  // The third group starts with the version, 4, and the fourth with 8, 9, a or b, whose top two
  // bits are the variant 10. Letters must be lower case.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = ZumiDataModel::NewGuid();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  // The set drops duplicates, so one repeated identifier would make it smaller than 200.
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
