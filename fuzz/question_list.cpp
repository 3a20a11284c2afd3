// A question list as the server checks it before publishing (server/QuestionList, both the check
// that publishes and the operator's list of every fault) and as the
// game reads it (Quiz::ParseQuestions). Whatever the server publishes, the game must read as the
// same questions: same count, texts, answers and weights; and it goes out with no byte-order mark.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "quiz/Quiz.h"
#include "server/QuestionList.h"

namespace {

// The value of `key` in a question the server took (keys in any letter case, none twice).
const nlohmann::json& Field(const nlohmann::json& question, std::string_view key) {
  for (auto it = question.begin(); it != question.end(); ++it) {
    const std::string& name = it.key();
    if (name.size() != key.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) ==
             std::tolower(static_cast<unsigned char>(key[i]));
    if (same) return it.value();
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)quiz::Quiz::ParseQuestions(text);  // the game reads whatever it is given
  } catch (const quiz::QuestionFormatError&) {}
  engine::Log::Clear();

  // The operator's list of every fault is empty exactly when the list would be published.
  std::size_t checkedCount = 0;
  const bool faultless = server::CheckQuestionList(text, &checkedCount).empty();
  std::size_t count = 0;
  std::string published;
  try {
    published = server::ValidateQuestionList(text, &count);
  } catch (const server::QuestionListError&) {
    ZUMI_FUZZ_CHECK(!faultless);
    return 0;
  }
  ZUMI_FUZZ_CHECK(faultless && checkedCount == count);
  ZUMI_FUZZ_CHECK(published.substr(0, 3) != "\xEF\xBB\xBF");
  std::vector<quiz::QuestionModel> read;
  try {
    read = quiz::Quiz::ParseQuestions(published);
  } catch (const quiz::QuestionFormatError&) {
    ZUMI_FUZZ_CHECK(!"the game cannot read a published list");
  }
  engine::Log::Clear();
  ZUMI_FUZZ_CHECK(count > 0 && read.size() == count);
  const nlohmann::json list = nlohmann::json::parse(published);
  for (std::size_t i = 0; i < count; ++i) {
    const nlohmann::json& question = list[i];
    ZUMI_FUZZ_CHECK(read[i].TextQuestion == Field(question, "TextQuestion").get<std::string>());
    ZUMI_FUZZ_CHECK(read[i].Answer == Field(question, "Answer").get<std::vector<std::string>>());
    ZUMI_FUZZ_CHECK(read[i].Weight == Field(question, "Weight").get<int>());
  }
  return 0;
}
