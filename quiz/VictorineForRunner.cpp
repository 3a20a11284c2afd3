/*
 * Answers taps with sounds and a change of the shared speed, and drives the screen's animators and
 * running hint. AnswersButtons writes Statistic::Speed, which Update reads back to decide on the
 * hint, and Restart lowers it again. The scene pointers are tested before use, so a screen may
 * leave some of them unset.
 */
#include "quiz/VictorineForRunner.h"

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "runner/Stats.h"
#include "shared/Statistic.h"

namespace quiz {

void VictorineForRunner::Awake() { OnClickPlay(); }

void VictorineForRunner::AnswersButtons(int index) {
  if (!CanTake(index)) {
    return;  // no question on screen (all retired) or no such label
  }
  QisOn = true;
  // Right or wrong, the runner speeds up; only the sound differs.
  shared::Statistic::Speed = AnswerSpeed;
  if (IsRightAnswer(index)) {
    if (TRUE != nullptr) TRUE->PlayOneShot(Da, AnswerSoundVolume);
  } else {
    if (FALSE != nullptr) FALSE->PlayOneShot(Net, AnswerSoundVolume);
  }
  // The tap sound plays on its own source, on top of the yes or no sound.
  if (PRESSBUTTON != nullptr) PRESSBUTTON->PlayOneShot(button, 1.0f);
  _countAnswers += 1.0f;
  StartCoroutine(KostylNomer2534());
}

void VictorineForRunner::Restart() {
  if (NewVopros != nullptr) NewVopros->SetActive(true);
  shared::Statistic::Speed = RestartSpeed;
  if (Animator != nullptr) Animator->SetTrigger("Menu");
  if (ScoreZone != nullptr) ScoreZone->SetTrigger("off");
}

void VictorineForRunner::Menu() {
  if (ScoreZone != nullptr) ScoreZone->SetTrigger("off");
  if (StartBack != nullptr) StartBack->SetTrigger("on");
}

void VictorineForRunner::ScoreZoneOn() {
  if (ScoreZone != nullptr) ScoreZone->SetTrigger("off");
}

void VictorineForRunner::Update(float deltaTime) {
  // Outside a run the hint stays as it was last set and time stands still.
  if (!shared::Statistic::isGameStart) {
    return;
  }
  if (RUN != nullptr) {
    const bool low = Player != nullptr && Player->activeInHierarchy() &&
                     Player->transform().position().y < HintBelowHeight;
    const bool show = low && shared::Statistic::Speed != 0.0f;
    // Switches the hint only when its state differs, not on every frame.
    if (RUN->activeSelf() != show) RUN->SetActive(show);
  }
  if (runner::Stats::isReady) {
    time += deltaTime;
  }
}

}  // namespace quiz
