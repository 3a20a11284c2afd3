// The Russian question list as the game keeps it in its preferences: the payload cipher's
// Base64 text, decrypted, then read and put in playing order. The first byte chooses what the
// rest is: 0 the stored text itself (Base64, blocks, padding, the byte-order marks of the
// decrypted bytes), otherwise a plain text the game's cipher encrypts first, which decrypts
// back to itself whenever it is UTF-8 with no byte-order mark.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "wire/PayloadCipher.h"
#include "quiz/Quiz.h"

namespace {

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

// Well-formed UTF-8 (the JSON writer refuses anything else) that does not start with the UTF-8
// byte-order mark; the other encodings' marks are never well-formed UTF-8.
bool Utf8WithoutMark(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return false;
  try {
    (void)nlohmann::json(std::string(text)).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string stored;
  if (data[0] == 0) {
    stored = std::string(rest);
  } else {
    stored = wire::EncryptString(kKey, rest);
  }
  std::string plain;
  try {
    plain = quiz::Quiz::DecryptString(kKey, stored);
  } catch (const wire::CipherError&) {
    ZUMI_FUZZ_CHECK(data[0] == 0);  // what the cipher wrote it always reads
    return 0;
  }
  if (data[0] != 0 && Utf8WithoutMark(rest)) ZUMI_FUZZ_CHECK(plain == rest);
  quiz::Quiz bank;
  try {
    bank.OrderByWeight(quiz::Quiz::ParseQuestions(plain));
  } catch (const quiz::QuestionFormatError&) {
    engine::Log::Clear();
    return 0;
  }
  engine::Log::Clear();
  const int count = static_cast<int>(bank.questions.size());
  for (int i = -1; i <= count + 1; ++i) {
    bank.SetCurrentQuestion(i);
    const auto [question, answers] = bank.GetQuestionData();
    ZUMI_FUZZ_CHECK(answers.size() >= 1);
    if (i >= 0 && i < count) ZUMI_FUZZ_CHECK(bank.currentAnswer == answers.front());
  }
  return 0;
}
