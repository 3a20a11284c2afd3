#pragma once
// The two quiz screens of the Ravadevo: the bird race (Victorine) and the quick
// quiz (VictorineForRunner). Each is built afresh whenever the player opens it, so
// every visit starts with all its questions.

#include <string_view>

#include "engine/Component.h"

namespace engine {
class Animator;
class GameObject;
class Text;
}  // namespace engine
namespace quiz {
class Victorine;
class VictorineForRunner;
}  // namespace quiz
namespace runner {
class WaypointFollower;
}

namespace scenes {

// The race's closing line: won when the rival bird had not finished yet.
class RaceOutcome : public engine::Component {
 public:
  static constexpr std::string_view WonRussian = "Синяя птица пришла первой!";
  static constexpr std::string_view WonEnglish = "The blue bird came first!";
  static constexpr std::string_view LostRussian = "Жёлтая птица оказалась быстрее.";
  static constexpr std::string_view LostEnglish = "The yellow bird was faster.";

  engine::Text* line = nullptr;
  runner::WaypointFollower* rival = nullptr;

  void OnEnable() override;
};

class ShowcaseRooms : public engine::Component {
 public:
  // Set by the scene.
  engine::GameObject* ravadevo = nullptr;       // the Ravadevo group, hidden during the race
  engine::Animator* ravadevoPanel = nullptr;    // the Ravadevo's interface, hidden under the quick quiz
  engine::GameObject* raceRoom = nullptr;       // the race's group
  engine::GameObject* quizRoom = nullptr;       // the quick quiz's group
  engine::Animator* camera = nullptr;           // takes the quick quiz's "Menu"
  engine::GameObject* player = nullptr;         // the runner the quick quiz watches
  engine::GameObject* questionPoint = nullptr;  // the quick quiz's question point

  // The plain birds of a screen whose jumping birds are out of sight fly at the
  // shared speeds' resting values, not at whatever a jumping bird wrote last.
  static void RestBirdSpeeds();

  void OpenRace();
  void CloseRace();
  void OpenQuiz();

  // The screens built last (null before the first visit).
  quiz::Victorine* race() const { return race_; }
  quiz::VictorineForRunner* quickQuiz() const { return quickQuiz_; }
  engine::Animator* quickQuizPanel() const { return quickQuizPanel_; }

 private:
  void BuildRace();
  void BuildQuickQuiz();

  engine::GameObject* raceContent_ = nullptr;
  engine::GameObject* quizContent_ = nullptr;
  quiz::Victorine* race_ = nullptr;
  quiz::VictorineForRunner* quickQuiz_ = nullptr;
  engine::Animator* quickQuizPanel_ = nullptr;
};

}  // namespace scenes
