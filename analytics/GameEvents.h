#pragma once
// The analytics events reported outside the menu's buttons, with their exact names:
// the quiz, the reward video and the start of a run. Each is sent and forgotten.

#include <string>
#include <string_view>

namespace analytics {

inline constexpr std::string_view WatchedFullAd = "Watched the full ad";
inline constexpr std::string_view WatchedNonFullAd = "Watched the non-full ad";
inline constexpr std::string_view AnsweredAllQuestions = "The man answered all the questions";
inline constexpr std::string_view RunStarted = "Вход в игру";

// "Answered the " + N + " question".
std::string AnsweredQuestionEvent(int questionCounter);

// A reward-video message (one of the two above): to the social network without
// parameters, then to the analytics service, whose buffer is sent at once.
void ReportVideoWatched(std::string_view message);
// The quiz moved to its next question; `questionCounter` is its counter after the move.
void ReportQuestionAnswered(int questionCounter);
// The quiz was asked for a question after its last one (analytics service only).
void ReportAllQuestionsAnswered();
// A run starts on the StartGame event (social network, "Пусто" = "Пусто 2").
void ReportRunStarted();

}  // namespace analytics
