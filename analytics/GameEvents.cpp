#include "analytics/GameEvents.h"

#include "analytics/FacebookManager.h"
#include "analytics/MobileAnalytics.h"
#include "engine/Log.h"

namespace analytics {
namespace {

// The social network is reached through its manager; a report made before the manager
// exists is dropped with a warning rather than taking the game down.
FacebookManager* Manager(std::string_view event) {
  if (FacebookManager::Instance == nullptr) {
    engine::Log::Warning("Analytics: no FacebookManager for \"" + std::string(event) + "\"");
  }
  return FacebookManager::Instance;
}

void ToBoth(std::string_view name) {
  if (FacebookManager* manager = Manager(name)) manager->EventWithString(std::string(name));
  ReportAndSend(name);
}

}  // namespace

std::string AnsweredQuestionEvent(int questionCounter) {
  return "Answered the " + std::to_string(questionCounter) + " question";
}

void ReportVideoWatched(std::string_view message) { ToBoth(message); }

void ReportQuestionAnswered(int questionCounter) { ToBoth(AnsweredQuestionEvent(questionCounter)); }

void ReportAllQuestionsAnswered() { ReportAndSend(AnsweredAllQuestions); }

void ReportRunStarted() {
  if (FacebookManager* manager = Manager(RunStarted))
    manager->SendEvent("Пусто", "Пусто 2", std::string(RunStarted));
}

}  // namespace analytics
