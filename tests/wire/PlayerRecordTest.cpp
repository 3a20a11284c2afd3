/*
 * Compares the JSON written for a player's record and for a winner with exact expected text, so
 * field order, spacing, escapes and number format all count. The record has optional strings,
 * written as null when unset, and a float score; the winner has four plain strings. Both replace
 * malformed UTF-8 with U+FFFD, so the result stays valid JSON.
 */
#include "wire/PlayerRecord.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>

namespace {

using wire::PlayerRecord;
using wire::PlayerRecordJson;
using wire::WinnerJson;

// The exact text the hub has always been sent; the server, the tests and the load tool send it too.
TEST(PlayerRecordJson, IsTheTextTheHubReads) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    PlayerRecord record;
    std::string json;
  };
  // An unset string gives null but an empty one gives "", and the slash stays unescaped. The score
  // is written from the float itself: 0.1f gives 0.1, not the longer digits it would have as a
  // double. NaN and infinity become quoted strings, since JSON has no such numbers.
  const Case cases[] = {
      {{}, R"({"guid":null,"Name":null,"Score":0.0,"City":null,"Number":null})"},
      {{"3f2b8c1e-0a4d-4e6f-9b21-7c5d8e9fa012", "Player", 120.0f, std::nullopt, std::nullopt},
       R"({"guid":"3f2b8c1e-0a4d-4e6f-9b21-7c5d8e9fa012","Name":"Player","Score":120.0,"City":null,"Number":null})"},
      {{"g", "Анна \"Пицца\" \\ Ёж", 4821.0f, "Санкт-Петербург", "+7 900 000-00-00"},
       R"({"guid":"g","Name":"Анна \"Пицца\" \\ Ёж","Score":4821.0,"City":"Санкт-Петербург","Number":"+7 900 000-00-00"})"},
      {{"", "tab\there\nline\r\b\f\x01\x1f/", 0.5f, "", ""},
       R"({"guid":"","Name":"tab\there\nline\r\b\f\u0001\u001f/","Score":0.5,"City":"","Number":""})"},
      {{"bad", std::string("bad\xC3", 4), 1.0f, std::nullopt, std::nullopt},
       "{\"guid\":\"bad\",\"Name\":\"bad\xEF\xBF\xBD\",\"Score\":1.0,\"City\":null,\"Number\":null}"},
      // The number's rule at its edges: positional from 1e-5 up to 1e7, the shorter form beyond.
      {{std::nullopt, std::nullopt, 0.1f, std::nullopt, std::nullopt},
       R"({"guid":null,"Name":null,"Score":0.1,"City":null,"Number":null})"},
      {{std::nullopt, std::nullopt, -3.0f, std::nullopt, std::nullopt},
       R"({"guid":null,"Name":null,"Score":-3.0,"City":null,"Number":null})"},
      {{std::nullopt, std::nullopt, 1e-5f, std::nullopt, std::nullopt},
       R"({"guid":null,"Name":null,"Score":0.00001,"City":null,"Number":null})"},
      {{std::nullopt, std::nullopt, 9999999.0f, std::nullopt, std::nullopt},
       R"({"guid":null,"Name":null,"Score":9999999.0,"City":null,"Number":null})"},
      {{std::nullopt, std::nullopt, 1e7f, std::nullopt, std::nullopt},
       R"({"guid":null,"Name":null,"Score":1e+07,"City":null,"Number":null})"},
      {{std::nullopt, std::nullopt, 16777216.0f, std::nullopt, std::nullopt},
       R"({"guid":null,"Name":null,"Score":16777216.0,"City":null,"Number":null})"},
      {{std::nullopt, std::nullopt, std::numeric_limits<float>::quiet_NaN(), std::nullopt, std::nullopt},
       R"({"guid":null,"Name":null,"Score":"NaN","City":null,"Number":null})"},
      {{std::nullopt, std::nullopt, -inf, std::nullopt, std::nullopt},
       R"({"guid":null,"Name":null,"Score":"-Infinity","City":null,"Number":null})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerRecordJson(c.record), c.json);
    // Checks the expected text itself, so a slip in the table can't pass as the right format.
    EXPECT_TRUE(nlohmann::json::accept(c.json)) << c.json;
  }
}

// There is no null here: an empty argument is written as "".
TEST(WinnerJson, AllFourValuesAreStringsWithNoScore) {
  EXPECT_EQ(WinnerJson("", "", "", ""), R"({"guid":"","Name":"","City":"","Number":""})");
  const std::string json = WinnerJson("abc", "Иван \"Ваня\" \\", "Москва", "89001234567");
  EXPECT_EQ(json, R"({"guid":"abc","Name":"Иван \"Ваня\" \\","City":"Москва","Number":"89001234567"})");
  // The length 4 includes the lone lead byte 0xC3, which comes out as the three bytes of U+FFFD.
  EXPECT_EQ(WinnerJson("g", "a\x01", std::string("bad\xC3", 4), "\n"),
            "{\"guid\":\"g\",\"Name\":\"a\\u0001\",\"City\":\"bad\xEF\xBF\xBD\",\"Number\":\"\\n\"}");
  // Parsing undoes the escapes and must give back the name as it was passed in.
  const auto parsed = nlohmann::json::parse(json);
  EXPECT_EQ(parsed["Name"], "Иван \"Ваня\" \\");
  EXPECT_FALSE(parsed.contains("Score"));
}

}  // namespace
