#pragma once
// A player of its own: plays a number of runs through the same taps a player makes
// (at the centre of each control, after a human pause), answers right most of the
// time, and prints what happens, line by line:
//   run 1
//   question: ...
//   answer: ... (right)
//   score: 42
//   result: ResultRecord
//   place: 3
//   attempts: 4

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <random>
#include <string>
#include <string_view>

#include "engine/Vector2.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine
namespace game {
class GameManager;
}
namespace quiz {
class Quiz;
class QuizView;
}  // namespace quiz
namespace screens {
class UIController;
}

namespace app {

class Autoplayer {
 public:
  // Taps a point of the reference canvas; true when a control took it.
  using Tapper = std::function<bool(engine::Vector2)>;

  static constexpr float kRightShare = 0.85f;      // answers right this often (the first of a run always)
  static constexpr int kLongestRun = 8;            // answers after which it misses on purpose
  static constexpr float kGiveUpSeconds = 150.0f;  // game seconds without progress
  static constexpr float kSettleSeconds = 0.6f;    // a panel or question is read once its fade has ended

  Autoplayer(int runs, std::uint32_t seed, std::ostream& out, Tapper tap);

  // Once after every frame of the engine.
  void Frame();
  bool finished() const { return finished_; }
  bool succeeded() const { return finished_ && !failed_; }
  int runsPlayed() const { return runsDone_; }

  // Called at "menu", "question" and "result", when each is first on screen.
  std::function<void(std::string_view moment)> onMoment;

 private:
  bool FindParts();
  bool Shown(const engine::Animator* panel) const;
  bool TapNamed(const engine::GameObject* within, std::string_view name);
  bool TapObject(const engine::GameObject& object);
  void Pause(float minSeconds, float maxSeconds);
  void Progress();
  void Moment(std::string_view moment);
  void Say(const std::string& line);
  void Fail(const std::string& why);
  void HandleQuestion(float now);
  bool HandleResult(float now);

  int runs_;
  std::mt19937 random_;
  std::ostream& out_;
  Tapper tap_;

  screens::UIController* ui_ = nullptr;
  game::GameManager* game_ = nullptr;
  quiz::Quiz* quiz_ = nullptr;
  quiz::QuizView* view_ = nullptr;
  const void* scene_ = nullptr;

  float nextActionAt_ = 0.0f;
  float lastProgressAt_ = 0.0f;
  int runsDone_ = 0;
  int runsStarted_ = 0;
  bool inRun_ = false;       // a run was started and has not been reported
  bool reported_ = false;    // this run's result was printed
  bool resultArmed_ = true;  // no result panel has shown since the last report
  float resultSeenAt_ = -1.0f;
  std::string lastQuestion_;
  float answerDue_ = -1.0f;
  float questionSeenAt_ = 0.0f;
  bool answerRight_ = true;
  int answersThisRun_ = 0;
  bool sawMenu_ = false;
  bool sawQuestion_ = false;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace app
