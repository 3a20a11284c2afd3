#pragma once
// The runner bird. It never moves and reads no input: the track slides past it,
// and leaving a trigger zone is what drives the run. A question zone announces
// a question; a check zone judges the answer the quiz view holds at that moment
// and either jumps the obstacle or crashes.

#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "runner/AnswerButtons.h"
#include "runner/AnswerSource.h"

namespace engine {
class Animator;
class CapsuleCollider;
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine
namespace audio {
class SoundController;
}

namespace runner {

class Run : public engine::Component {
 public:
  // Zone tags, exactly as the track's objects carry them.
  static constexpr std::string_view TagFirstVopros = "FirstVopros";
  static constexpr std::string_view TagNewVopros = "NewVopros";
  static constexpr std::string_view TagProvR = "ProvR";
  static constexpr std::string_view TagProvL = "ProvL";
  static constexpr std::string_view TagPrep = "Prep";

  // Animator states, played at once by name.
  static constexpr std::string_view StateObstacleR = "ObstacleR";
  static constexpr std::string_view StateObstacleLeft = "OBSTACLELEFT";
  static constexpr std::string_view StateBadFinish = "Bad Finish";
  static constexpr std::string_view StateRide = "Ride";

  // The speed a right answer at a check zone brings the track back to.
  static constexpr float CheckArrivedSpeed = 3.0f;

  // ---- Class-level events: one handler list for the whole program ----
  // Subscribing and unsubscribing are safe from any thread; raising calls the
  // list as it stood when the event was raised, in subscription order.
  static engine::Event<> SoundOfDeath;       // a check zone left with a wrong or no answer; first
  static engine::Event<> Death;              // right after SoundOfDeath: the run is lost
  static engine::Event<> NewVopros;          // a question zone left: a new question is due
  static engine::Event<float> CheckArrived;  // a check zone left with a right answer (3.0)
  static engine::Event<> ProvR;              // a "ProvR" zone left with a right answer
  static engine::Event<> ProvL;              // a "ProvL" zone left with a right answer

  static engine::Subscription SubscribeSoundOfDeath(engine::Event<>::Handler handler) {
    return SoundOfDeath.Subscribe(std::move(handler));
  }
  static engine::Subscription SubscribeDeath(engine::Event<>::Handler handler) {
    return Death.Subscribe(std::move(handler));
  }
  static engine::Subscription SubscribeNewVopros(engine::Event<>::Handler handler) {
    return NewVopros.Subscribe(std::move(handler));
  }
  static engine::Subscription SubscribeCheckArrived(engine::Event<float>::Handler handler) {
    return CheckArrived.Subscribe(std::move(handler));
  }
  static engine::Subscription SubscribeProvR(engine::Event<>::Handler handler) {
    return ProvR.Subscribe(std::move(handler));
  }
  static engine::Subscription SubscribeProvL(engine::Event<>::Handler handler) {
    return ProvL.Subscribe(std::move(handler));
  }
  static void UnsubscribeSoundOfDeath(engine::Subscription id) { SoundOfDeath.Unsubscribe(id); }
  static void UnsubscribeDeath(engine::Subscription id) { Death.Unsubscribe(id); }
  static void UnsubscribeNewVopros(engine::Subscription id) { NewVopros.Unsubscribe(id); }
  static void UnsubscribeCheckArrived(engine::Subscription id) { CheckArrived.Unsubscribe(id); }
  static void UnsubscribeProvR(engine::Subscription id) { ProvR.Unsubscribe(id); }
  static void UnsubscribeProvL(engine::Subscription id) { ProvL.Unsubscribe(id); }

  // Drops every handler of the six events (a fresh launch: engine::Engine::Reset runs it).
  static void ResetClassState();

  // ---- References (the scene and the game controller assign them) ----
  AnswerSource* QuizView = nullptr;                   // the quiz view; set by the game controller
  audio::SoundController* SoundController = nullptr;  // set by the game controller
  engine::GameObject* Tile1 = nullptr;
  engine::GameObject* Tile2 = nullptr;
  AnswerButtons* UIController = nullptr;        // the screen controller
  engine::Transform* Tile1Transform = nullptr;  // home of Tile1 after a crash
  engine::Transform* Tile2Transform = nullptr;  // home of Tile2 after a crash

  // Finds the capsule, animator and rigid body of its own object and the
  // active first-question zone.
  void Start() override;
  // Only leaving a zone counts; entering one does nothing.
  void OnTriggerExit(engine::Collider& zone) override;
  // The same rules for a zone's tag (what leaving a zone with that tag does).
  void LeftZone(std::string_view tag);

  // Raises SoundOfDeath, then Death, then plays "Bad Finish".
  void NotTrueAnswer();
  void JumpR();
  void JumpL();
  void RandomNumbersOff();
  void RandomNumbersOn();
  // The crash recovery: Tile1 home at once, Tile2 home one frame later. The
  // caller starts it on the runner.
  engine::Routine BadFinish();

  // What Start found (null when missing).
  engine::GameObject* firstVopros() const { return FirstVopros; }
  engine::Animator* animator() const { return Animator; }

 private:
  void RightAnswerAt(bool rightHand);
  void CrashAt(bool answeredWrong);
  void PlayState(std::string_view state);

  engine::GameObject* FirstVopros = nullptr;
  engine::Animator* Animator = nullptr;
  engine::CapsuleCollider* capsule_ = nullptr;
  engine::Rigidbody* body_ = nullptr;
};

}  // namespace runner
