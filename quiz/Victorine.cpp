/*
 * Scores and paces a timed race around quiz taps. AnswersButtons records a tap in the counters and
 * in the flags QisOn and BuffOn, and Update runs a timer for each flag that is on, clearing the
 * flag when its time is up. A tap and a skip start the same inherited coroutine. Update also keeps
 * the score current until Bird2 arrives and lampochka is set.
 */
#include "quiz/Victorine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstddef>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "runner/Stats.h"

namespace quiz {

void Victorine::Awake() { OnClickPlay(); }

void Victorine::AnswersButtons(int index) {
  if (!CanTake(index)) {
    return;  // no question on screen (all retired) or no such label
  }
  QisOn = true;
  if (IsRightAnswer(index)) {
    BuffOn = true;  // a boost already on is not extended
    _trueAnswers += 1.0f;
  }
  timeForNextQ = 0.0f;
  _countAnswers += 1.0f;
  StartCoroutine(KostylNomer2534());
}

float Victorine::RaceScore(float time, float trueAnswers, float countAnswers) {
  if (countAnswers <= 0.0f) {
    return 0.0f;
  }
  // 40 seconds with 3 right taps out of 4 give 40 x 0.75 = 30.
  return time * (trueAnswers / countAnswers);
}

std::string Victorine::ScoreText(float score) {
  // People read a race score to one decimal at most: 15.121819 shows as 15.1, 12.0 as 12.
  const double tenths = std::round(static_cast<double>(score) * 10.0);
  char buffer[32];
  if (!std::isfinite(tenths)) return "0";
  // The bound also keeps the integer casts below within the range of long long.
  if (std::fabs(tenths) >= 1e15) {  // beyond any race: shown as the number it is
    const auto plain = std::to_chars(buffer, buffer + sizeof buffer, score);
    return std::string(buffer, plain.ptr);
  }
  const auto whole = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(tenths) / 10);
  std::string text(buffer, whole.ptr);
  if (const long long tenth = std::llabs(static_cast<long long>(tenths) % 10); tenth != 0) {
    // A score of -0.4 gives tenths of -4 and a whole part of 0, which prints without a sign, so
    // the minus is put back here.
    if (tenths < 0 && text.front() != '-') text.insert(text.begin(), '-');
    text += '.';
    text += static_cast<char>('0' + tenth);
  }
  return text;
}

void Victorine::Update(float deltaTime) {
  // The size becomes signed before 1 is taken off, so an empty list gives -1 instead of wrapping
  // to a huge number. With five questions the table closes on the fifth counted tap (5 > 4).
  if (AnswersTable != nullptr &&
      _countAnswers > static_cast<float>(static_cast<std::ptrdiff_t>(Questions.size()) - 1)) {
    if (AnswersTable->activeSelf()) AnswersTable->SetActive(false);
  }
  if (QisOn) {
    timeForNextQ += deltaTime;
    if (timeForNextQ >= SkipAfterSeconds) {
      timeForNextQ = 0.0f;
      StartCoroutine(KostylNomer2534());  // skipped: not counted as an answer
      QisOn = false;
    }
  }
  if (BuffOn) {
    timeForBuff += deltaTime;
    if (timeForBuff <= BoostSeconds) {
      runner::Stats::MovementVelocitySecondBird = BoostedVelocity;
    }
    // At exactly 3 seconds both tests hold; this one must come last so that the normal velocity is
    // what remains.
    if (timeForBuff >= BoostSeconds) {
      timeForBuff = 0.0f;
      runner::Stats::MovementVelocitySecondBird = NormalVelocity;
      BuffOn = false;
    }
  }
  if (runner::Stats::isReady) {
    time += deltaTime;
  }
  // Runs before the finish test, so the panel shows the score of the arrival frame even though
  // time may go on counting.
  if (!lampochka) {
    _ratingScore = RaceScore(time, _trueAnswers, _countAnswers);
  }
  if (Bird2 != nullptr && endPosition != nullptr &&
      Bird2->transform().position() == endPosition->position()) {
    if (ratingScore != nullptr) ratingScore->text = ScoreText(_ratingScore);
    if (victorinePanel != nullptr) victorinePanel->SetActive(false);
    lampochka = true;
    if (ratingPanel != nullptr) ratingPanel->SetActive(true);
  }
}

}  // namespace quiz
