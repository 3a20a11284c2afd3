// The download of the Russian question list: the version check, the list fetch,
// and storing the list before its version.
#include "quiz/Quiz.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>

#include "engine/Future.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/HttpClient.h"
#include "shared/BuildSettings.h"

namespace quiz {
namespace {

constexpr std::string_view kQuestionsKey = "Questions";
constexpr std::string_view kVersionKey = "VersionOfQuestions";

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void Quiz::Awake() { CheckQuestionsVersion(); }

void Quiz::CheckQuestionsVersion() {
  if (WebService == nullptr) {
    engine::Log::Warning("No web service: the questions are not checked for a new version");
    return;
  }
  StartFlow(GetRequest(Address(VersionPath), [this](const std::string& body) { OnVersionReply(body); }));
}

engine::Task<void> Quiz::GetRequest(std::string uri, std::function<void(const std::string&)> CallBack) {
  net::HttpResponse response;
  try {
    response = co_await WebService->Get(uri);
  } catch (const std::exception& error) {
    response.isNetworkError = true;
    response.error = error.what();
  }
  if (response.isNetworkError) {
    engine::Log::Warning("GET " + uri + " failed: " + response.error);
    co_return;
  }
  if (response.status < 200 || response.status > 299) {
    engine::Log::Warning("GET " + uri + " answered " + std::to_string(response.status));
    co_return;
  }
  CallBack(response.text);
}

void Quiz::OnVersionReply(const std::string& body) {
  const std::optional<int> version = ParseVersion(body);
  if (!version) {
    engine::Log::Warning("The question version reply is not a number");
    return;
  }
  if (!ShouldDownload(engine::Prefs::GetInt(kVersionKey), *version)) return;
  const int serverVersion = *version;
  StartFlow(GetRequest(Address(ListPath),
                       [this, serverVersion](const std::string& list) { OnListReply(serverVersion, list); }));
}

void Quiz::OnListReply(int version, const std::string& body) {
  if (!IsReadableList(body)) {
    // Keep whatever is stored; the version stays too, so the next load tries again.
    engine::Log::Warning("Downloaded questions version " + std::to_string(version) +
                         " do not decrypt, parse or hold a playable question; the stored copy is kept");
    return;
  }
  // The list first: an interruption before the version leaves the old number,
  // and the next load downloads again.
  engine::Prefs::SetString(kQuestionsKey, body);
  engine::Prefs::SetInt(kVersionKey, version);
}

std::optional<int> Quiz::ParseVersion(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end) return std::nullopt;
  return value;
}

bool Quiz::IsReadableList(std::string_view body) {
  std::vector<QuestionModel> questions;
  try {
    questions = ParseQuestions(DecryptString(shared::BuildSettings::Current().payloadKey, body));
  } catch (const std::exception&) {
    return false;
  }
  // A list that parses but holds nothing the bank would play (empty, every
  // weight outside 0 to 2, members under other names) would replace a good
  // copy and stop every Russian run from scoring until the next version.
  return std::any_of(questions.begin(), questions.end(), [](const QuestionModel& question) {
    return question.Weight >= 0 && question.Weight <= 2 && !question.TextQuestion.empty() &&
           !question.Answer.empty() && !question.Answer.front().empty();
  });
}

std::string Quiz::Address(std::string_view path) const {
  std::string base = ServerAddress.empty() ? shared::BuildSettings::Current().webBase : ServerAddress;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(path);
}

}  // namespace quiz
