#pragma once
// A self-contained quiz with questions typed into its screen's layout: a tap on an
// answer plays a yes or no sound and raises the runner speed, and the next question
// comes half a second later. While a run is on it shows the running hint when the
// runner is low and moving.

#include "engine/AudioClip.h"
#include "quiz/EditorQuiz.h"
#include "shared/StateGame.h"

namespace engine {
class Animator;
class AudioSource;
class GameObject;
}  // namespace engine

namespace quiz {

class VictorineForRunner : public EditorQuiz {
 public:
  static constexpr float HintBelowHeight = 1.1f;
  static constexpr float AnswerSpeed = 9.0f;
  static constexpr float RestartSpeed = 3.0f;
  static constexpr float AnswerSoundVolume = 0.5f;

  shared::StateGame State = shared::menu;  // nothing reads or changes it

  engine::AudioClip Da;      // "yes"
  engine::AudioClip Net;     // "no"
  engine::AudioClip button;  // the tap
  engine::AudioSource* TRUE = nullptr;
  engine::AudioSource* FALSE = nullptr;
  engine::AudioSource* PRESSBUTTON = nullptr;

  engine::GameObject* RUN = nullptr;     // the running hint
  engine::GameObject* Player = nullptr;  // the runner whose height is watched
  float time = 0.0f;                     // seconds counted while a run is on

  engine::Animator* Animator = nullptr;  // takes the trigger "Menu"
  engine::Animator* ScoreZone = nullptr;
  engine::Animator* StartBack = nullptr;
  engine::GameObject* NewVopros = nullptr;  // a question point of the track

  // The answer buttons, with the index of their label.
  void AnswersButtons(int index);
  void Restart();
  void Menu();
  void ScoreZoneOn();  // fires "off" on ScoreZone, the name notwithstanding

  void Awake() override;
  void Update(float deltaTime) override;
};

}  // namespace quiz
