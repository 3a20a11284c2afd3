/*
 * Builds the bird race and the quick quiz in code and switches between them and the Ravadevo.
 * Opening a screen destroys the content of its last visit, creates a new tree under the room and
 * hands the quiz component its questions, widgets and animators; the answer buttons then pass
 * their index to that component. The race swaps whole groups on and off, while the quick quiz
 * swaps panels through the triggers "off" and "on". Closing the race keeps its content, so race()
 * still returns the last one built.
 */
#include "scenes/ShowcaseRooms.h"

#include <string>
#include <vector>

#include "audio/Clips.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Lifecycle.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "quiz/Victorine.h"
#include "quiz/VictorineForRunner.h"
#include "runner/AIMoveFirstBird.h"
#include "runner/AIMoveSecondBird.h"
#include "runner/Stats.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/RavadevoScene.h"
#include "scenes/ShowcaseBuilder.h"
#include "scenes/ShowcaseQuestions.h"
#include "shared/Statistic.h"

namespace scenes {

using B = ShowcaseBuilder;
using N = RavadevoNames;
using R = RavadevoNumbers;
using engine::GameObject;
using engine::Vector3;

// The verdict is taken at the moment the result panel becomes active, not when the race is built.
// A missing rival counts as a win, and a missing line leaves nothing to write.
void RaceOutcome::OnEnable() {
  if (line == nullptr) return;
  const bool won = rival == nullptr || !rival->finished();
  const bool russian = shared::Statistic::Russian;
  line->text = won ? (russian ? WonRussian : WonEnglish) : (russian ? LostRussian : LostEnglish);
}

namespace {

// The loop includes both ends, so it yields RaceSteps + 1 points: 4 steps would give points at 0,
// 1/4, 1/2, 3/4 and all of the way. The last one is the finish, which BuildRace relies on for
// endPosition.
std::vector<Vector3> Lane(float z) {
  std::vector<Vector3> points;
  for (int i = 0; i <= R::RaceSteps; ++i) {
    const float x = R::RaceStartX + (R::RaceFinishX - R::RaceStartX) * static_cast<float>(i) / R::RaceSteps;
    points.push_back({x, R::BirdHeight, z});
  }
  return points;
}

// An answer button whose label (shown as written) fills it; the label joins `labels`.
engine::Button& AnswerButton(GameObject& parent, std::string_view name, std::string_view labelName,
                             const BoxStyle& face, const TextStyle& label,
                             std::vector<engine::Text*>& labels) {
  engine::Button& answer = B::Button(parent, name, face);
  GameObject& caption = B::Node(answer.gameObject(), labelName, {0, 0, face.rect.w, face.rect.h});
  auto& text = caption.AddComponent<engine::Text>();
  text.fontSize = label.size;
  text.color = label.color;
  text.richText = false;
  // Labels join in call order, and the callers create buttons 0 to 2 in turn, so labels[i] is the
  // caption of the button that reports i.
  labels.push_back(&text);
  return answer;
}

// The bird is placed where the first point of its lane lies. Bird must offer a WayPoints member
// that takes what Course returns.
template <class Bird>
Bird& RaceBird(GameObject& parent, std::string_view name, float z, const char* waypointName) {
  GameObject& body = B::Prop(&parent, name, {R::RaceStartX, R::BirdHeight, z}, R::BirdSize);
  body.AddComponent<engine::Animator>(RavadevoLooks::Bird());
  auto& bird = body.AddComponent<Bird>();
  bird.WayPoints = B::Course(parent, waypointName, Lane(z));
  return bird;
}

}  // namespace

void ShowcaseRooms::RestBirdSpeeds() {
  runner::Stats::MovementVelocityFirstBird = runner::Stats::InitialMovementVelocityFirstBird;
  runner::Stats::MovementVelocitySecondBird = runner::Stats::InitialMovementVelocitySecondBird;
}

// Speeds are reset and the room switched on before the build, so the new birds are created in an
// active group with the resting speeds already in place. Without a race room nothing changes, and
// the Ravadevo stays as it was.
void ShowcaseRooms::OpenRace() {
  if (raceRoom == nullptr) return;
  RestBirdSpeeds();
  if (ravadevo != nullptr) ravadevo->SetActive(false);
  raceRoom->SetActive(true);
  BuildRace();
}

void ShowcaseRooms::CloseRace() {
  if (raceRoom != nullptr) raceRoom->SetActive(false);
  if (ravadevo != nullptr) ravadevo->SetActive(true);
}

void ShowcaseRooms::BuildRace() {
  // Canvas, quiz, birds and track all hang under this one object, so destroying it clears the
  // previous visit. raceContent_ is null only before the first build.
  if (raceContent_ != nullptr) engine::Destroy(*raceContent_);
  // The batch lives until the function returns, by which time the fields below are wired and the
  // result panel is hidden.
  engine::AwakeBatch batch;
  GameObject& content = GameObject::Create(std::string(N::RaceContent), *raceRoom);
  raceContent_ = &content;

  // The track: two lanes and the finish line.
  const Vector3 lane{R::RaceFinishX - R::RaceStartX + R::RaceLaneOverhang, R::RaceLaneHeight,
                     R::RaceLaneWidth};
  B::Prop(&content, "RaceLane1", {0.0f, R::RaceLaneHeight / 2, R::RaceLane1Z}, lane);
  B::Prop(&content, "RaceLane2", {0.0f, R::RaceLaneHeight / 2, R::RaceLane2Z}, lane);
  // The line is centred between the lanes and spans their distance plus the overhang: lanes at z 1
  // and 3 would give centre 2 and depth 2 + overhang. RaceLane2Z has to be the larger, or the
  // distance turns negative.
  B::Prop(
      &content, "RaceFinishLine",
      {R::RaceFinishX, R::FinishLineHeight / 2, (R::RaceLane1Z + R::RaceLane2Z) / 2},
      {R::FinishLineThickness, R::FinishLineHeight, R::RaceLane2Z - R::RaceLane1Z + R::FinishLineOverhang});
  // The first-bird class is the yellow rival and the second-bird class the player's blue bird;
  // RaceOutcome, Bird2 and endPosition below depend on that pairing.
  auto& rival =
      RaceBird<runner::AIMoveFirstBird>(content, N::RaceBird1, R::RaceLane1Z, "RaceLaneYellowPoint");
  auto& hero = RaceBird<runner::AIMoveSecondBird>(content, N::RaceBird2, R::RaceLane2Z, "RaceLaneBluePoint");

  GameObject& canvas = B::CanvasRoot("RaceCanvas", R::RaceCanvasOrder, &content);
  auto& racer = GameObject::Create("RaceQuiz", content).AddComponent<quiz::Victorine>();
  race_ = &racer;
  // The language is read once here, so the questions keep it until the next opening.
  racer.Questions = ShowcaseQuestions::Race(shared::Statistic::Russian);
  racer.GameManager = &content;
  racer.Bird2 = &hero.gameObject();
  racer.endPosition = hero.WayPoints.back();

  using S = RavadevoRaceStyle;
  GameObject& panel = B::Box(canvas, N::VictorinePanel, S::Quiz).gameObject();
  racer.victorinePanel = &panel;
  B::Bilingual(panel, "RaceTask", S::Task, "ОТВЕЧАЙ ВЕРНО — И СИНЯЯ ПТИЦА УСКОРИТСЯ!",
               "ANSWER RIGHT AND THE BLUE BIRD SPEEDS UP!");
  racer.qText = &B::Label(panel, "RaceQuestion", S::Question);
  racer.qText->richText = false;
  GameObject& table = B::Node(panel, N::AnswersTable, S::Answers);
  racer.AnswersTable = &table;
  for (int i = 0; i < 3; ++i) {
    AnswerButton(table, std::string(N::RaceAnswer) + std::to_string(i), "RaceAnswerText" + std::to_string(i),
                 {S::FirstAnswer.rect.Down(i, S::AnswerStep), S::FirstAnswer.color}, S::AnswerText,
                 racer.AnswersText)
        .onClick += [&racer, i] { racer.AnswersButtons(i); };
  }

  GameObject& result = B::Box(canvas, N::RatingPanel, S::Result).gameObject();
  racer.ratingPanel = &result;
  B::Bilingual(result, "RaceScoreCaption", S::ScoreCaption, "ОЧКИ ГОНКИ", "RACE SCORE");
  racer.ratingScore = &B::Label(result, N::RatingScore, S::Score, "0");
  auto& outcomeLine = B::Label(result, "RaceOutcomeText", S::Outcome);
  // At this point line is still null, which OnEnable tolerates; the text is written when the
  // hidden panel is activated later.
  auto& outcome = result.AddComponent<RaceOutcome>();
  outcome.line = &outcomeLine;
  outcome.rival = &rival;
  B::CaptionedButton(result, N::RaceAgainButton, S::Again, "ЕЩЁ РАЗ", "AGAIN", S::ResultCaption).onClick +=
      [this] { OpenRace(); };
  B::CaptionedButton(result, N::RaceBackButton, S::Back, "НАЗАД", "BACK", S::ResultCaption).onClick +=
      [this] { CloseRace(); };
  result.SetActive(false);

  B::CaptionedButton(canvas, N::RaceCloseButton, S::Close, "✕", "✕", S::CloseIcon).onClick +=
      [this] { CloseRace(); };
}

void ShowcaseRooms::OpenQuiz() {
  if (quizRoom == nullptr) return;
  // The build comes first because it sets quickQuizPanel_, which takes the trigger below.
  BuildQuickQuiz();
  if (ravadevoPanel != nullptr) ravadevoPanel->SetTrigger("off");
  quickQuizPanel_->SetTrigger("on");
}

void ShowcaseRooms::BuildQuickQuiz() {
  if (quizContent_ != nullptr) engine::Destroy(*quizContent_);
  engine::AwakeBatch batch;
  GameObject& content = B::CanvasRoot(N::QuizContent, R::QuizCanvasOrder, quizRoom);
  quizContent_ = &content;
  using S = RavadevoQuizStyle;
  engine::Animator& panel = B::Panel(content, N::QuickQuizPanel, S::Panel, PanelLook());
  quickQuizPanel_ = &panel;
  GameObject& p = panel.gameObject();

  auto& quick = GameObject::Create("QuickQuiz", content).AddComponent<quiz::VictorineForRunner>();
  quickQuiz_ = &quick;
  quick.Questions = ShowcaseQuestions::Practice(shared::Statistic::Russian);
  quick.Player = player;
  quick.NewVopros = questionPoint;
  quick.Animator = camera;
  // The quiz gets the same two animators that OpenQuiz swaps: its own panel and the Ravadevo's.
  quick.ScoreZone = &panel;
  quick.StartBack = ravadevoPanel;
  quick.Da = audio::clips::Clip(audio::clips::CorrectAnswer);
  quick.Net = audio::clips::Clip(audio::clips::IncorrectAnswer);
  quick.button = audio::clips::Clip(audio::clips::Click);
  // Any value but 0 means silent; the setting is read at build time only.
  const bool muted = engine::Prefs::GetInt("Sound") != 0;  // the player's sound switch
  // Pointers to the quiz's own fields let one loop fill all three; sources and sourceNames must
  // keep the same order.
  engine::AudioSource** sources[3] = {&quick.TRUE, &quick.FALSE, &quick.PRESSBUTTON};
  const char* sourceNames[3] = {"TRUE", "FALSE", "PRESSBUTTON"};
  for (int i = 0; i < 3; ++i) {
    auto& source = GameObject::Create(sourceNames[i], content).AddComponent<engine::AudioSource>();
    source.volume = 1.0f;
    source.mute = muted;
    *sources[i] = &source;
  }

  B::Bilingual(p, "QuickQuizTitle", S::Title, "БЫСТРАЯ ВИКТОРИНА", "QUICK QUIZ");
  quick.qText = &B::Label(p, "QuickQuizQuestion", S::Question);
  quick.qText->richText = false;
  for (int i = 0; i < 3; ++i) {
    AnswerButton(p, std::string(N::QuizAnswer) + std::to_string(i), "QuizAnswerText" + std::to_string(i),
                 {S::FirstAnswer.rect.Down(i, S::AnswerStep), S::FirstAnswer.color}, S::AnswerText,
                 quick.AnswersText)
        .onClick += [&quick, i] { quick.AnswersButtons(i); };
  }
  // The running hint, shown by the quiz while a run is on and the runner is low.
  engine::Text& hint = B::Bilingual(p, "RunHint", S::RunHint, "БЕГИ!", "RUN!");
  quick.RUN = &hint.gameObject();
  hint.gameObject().SetActive(false);

  // Both exits end with Menu but make a different call before it, so the two handlers are not
  // interchangeable.
  B::CaptionedButton(p, N::QuizBackButton, S::Back, "НАЗАД", "BACK", S::BackCaption).onClick += [&quick] {
    quick.Restart();
    quick.Menu();
  };
  B::CaptionedButton(p, N::QuizCloseButton, S::Close, "✕", "✕", S::CloseIcon).onClick += [&quick] {
    quick.ScoreZoneOn();
    quick.Menu();
  };
}

}  // namespace scenes
