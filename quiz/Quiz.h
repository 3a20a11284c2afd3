#pragma once
// The question bank: the questions of the current language in playing order
// (easy, then average, then hard, each group shuffled), one at a time, with the
// score coefficient that makes early questions worth more.

#include "engine/Component.h"
#include "engine/Event.h"
#include "quiz/QuestionModel.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {
class HttpGetter;
}

namespace quiz {

struct QuestionFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Quiz : public engine::Component {
 public:
  static constexpr std::string_view kEnglishResource = "Questions/Questions_v2 ENG";
  static constexpr std::string_view kClosingQuestion = "Поздравляю, вы ответили на все вопросы";
  static constexpr std::string_view kClosingAnswer = "Хочу пиццу";
  static constexpr float kStartCoefficient = 5.0f;

  std::vector<QuestionModel> questions;  // the playing order
  std::string currentAnswer;             // right answer on screen; empty for the closing item
  float Coefficient = kStartCoefficient;
  std::vector<QuestionModel> simpleQuestions;
  std::vector<QuestionModel> averageQuestions;
  std::vector<QuestionModel> hardQuestions;
  engine::Event<> QuestionChanged;

  int CurrentQuestion() const { return currentQuestion; }
  void SetCurrentQuestion(int value) { currentQuestion = value; }

  // Reads the set of the language in the preference "Language" and rebuilds the
  // groups and the playing order; keeps the position and the coefficient.
  void ReadQuestions();
  // Back to before the first question, coefficient 5, groups reshuffled.
  void ResetQuiz();
  // Steps the coefficient, moves on one question, reports it and raises QuestionChanged.
  void NextQuestion();
  // The question on screen (text, answers in data order), or the closing item
  // once every question has been shown. Sets currentAnswer.
  std::pair<std::string, std::vector<std::string>> GetQuestionData();

  void Shuffle(std::vector<QuestionModel>& model);
  void ShuffleAllQuestions();
  void OrderByWeight(const std::vector<QuestionModel>& allQuestions);

  // The payload cipher's decryption, as the bank uses it for the stored Russian set.
  static std::string DecryptString(std::string_view key, std::string_view cipherText);
  // A JSON array of questions; keys matched in any letter case, unknown keys ignored.
  // Questions without any answer are dropped. Throws QuestionFormatError.
  static std::vector<QuestionModel> ParseQuestions(std::string_view json);

  // ==== Section "run": the download of the Russian questions (QuizDownload.cpp) ====
  static constexpr std::string_view VersionPath = "/weatherforecast/versionofquestions";
  static constexpr std::string_view ListPath = "/weatherforecast";

  // The game's web service; assigned by the scene. Without one nothing is downloaded.
  net::HttpGetter* WebService = nullptr;
  // Scheme, host and port of the web service; empty: the build settings' address.
  std::string ServerAddress;

  // Creation of the bank: starts the version check (one attempt per scene load).
  void Awake() override;
  // Asks for the server's question version and, when it is newer than the
  // stored one, fetches the list and stores it with its version.
  void CheckQuestionsVersion();
  // GETs `uri`; a reply without a transport error and with a 2xx status hands
  // its body to CallBack, anything else hands nothing (and is logged).
  engine::Task<void> GetRequest(std::string uri, std::function<void(const std::string&)> CallBack);

  // The version reply: a 32-bit decimal integer, white space around it and a
  // sign allowed; nullopt for anything else.
  static std::optional<int> ParseVersion(std::string_view text);
  // Whether the server's version replaces the stored one.
  static bool ShouldDownload(int storedVersion, int serverVersion) { return storedVersion < serverVersion; }
  // A downloaded list is kept only when it decrypts and parses as questions,
  // so a damaged download never replaces a good stored copy.
  static bool IsReadableList(std::string_view body);
  // ==== end of section "run" ====

 private:
  void OnVersionReply(const std::string& body);
  void OnListReply(int version, const std::string& body);
  std::string Address(std::string_view path) const;

  void RebuildPlayingOrder();
  bool TryReadRussian();
  bool TryReadEnglish();

  int currentQuestion = -1;
};

}  // namespace quiz
