/*
 * Checks ValidateQuestionList from both sides. A good list comes back byte for byte, less its
 * byte-order mark, with its questions counted; a bad one throws QuestionListError, whose text must
 * hold the fragment paired with it in the table.
 */
#include <gtest/gtest.h>

#include "server/QuestionList.h"

namespace {

using server::QuestionListError;
using server::ValidateQuestionList;

TEST(QuestionListTest, AGoodListIsTakenAsWrittenWithoutItsByteOrderMark) {
  // The keys "answer" and "WEIGHT" differ in case from those in the table below, so this also pins
  // that key names match whatever their case.
  const std::string list = R"([{"TextQuestion":"Q?","answer":["1","2","3"],"WEIGHT":2}])";
  std::size_t count = 0;
  EXPECT_EQ(ValidateQuestionList("\xEF\xBB\xBF" + list, &count), list);
  EXPECT_EQ(count, 1u);
}

TEST(QuestionListTest, BadListsAreRefusedNamingWhatIsWrong) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  const Case cases[] = {
      {"[", "not valid JSON"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       R"([{"TextQuestion":"Q?","Answer":["1","2","3"],"Weight":0}])",
       "second byte-order mark"},
      {R"([{"TextQuestion":"Q?","Answer":["1","2","3"],"Weight":1e400}])", "not valid JSON"},
      {R"([{"TextQuestion":"Q?","Answer":["1","2","3"],"Weight":1000000000000000000000000}])",
       "question 1: \"Weight\""},
      {"{}", "expected a JSON array"},
      {"[]", "no questions"},
      {R"([{"TextQuestion":" ","Answer":["1","2","3"],"Weight":0}])", "question 1: \"TextQuestion\""},
      {R"([{"TextQuestion":"Q?","textquestion":"R?","Answer":["1","2","3"],"Weight":0}])", "appears twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ValidateQuestionList(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const QuestionListError& e) {
      // Only a fragment is compared, which leaves the rest of the wording free to change.
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

}  // namespace
