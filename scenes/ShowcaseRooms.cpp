#include "scenes/ShowcaseRooms.h"

#include <string>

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
using S = InterfaceStyle;
using N = RavadevoNames;
using R = RavadevoNumbers;
using engine::GameObject;
using engine::Vector3;

void RaceOutcome::OnEnable() {
  if (line == nullptr) return;
  const bool won = rival == nullptr || !rival->finished();
  const bool russian = shared::Statistic::Russian;
  line->text = won ? (russian ? WonRussian : WonEnglish) : (russian ? LostRussian : LostEnglish);
}

namespace {

std::vector<Vector3> Lane(float z) {
  std::vector<Vector3> points;
  for (int i = 0; i <= R::RaceSteps; ++i) {
    const float x = R::RaceStartX + (R::RaceFinishX - R::RaceStartX) * static_cast<float>(i) / R::RaceSteps;
    points.push_back({x, R::BirdHeight, z});
  }
  return points;
}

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
  if (raceContent_ != nullptr) engine::Destroy(*raceContent_);
  engine::AwakeBatch batch;
  GameObject& content = GameObject::Create(std::string(N::RaceContent), *raceRoom);
  raceContent_ = &content;

  // The track: two lanes and the finish line.
  B::Prop(&content, "RaceLane1", {0.0f, 0.02f, R::RaceLane1Z},
          {R::RaceFinishX - R::RaceStartX + 1.0f, 0.04f, 0.8f});
  B::Prop(&content, "RaceLane2", {0.0f, 0.02f, R::RaceLane2Z},
          {R::RaceFinishX - R::RaceStartX + 1.0f, 0.04f, 0.8f});
  B::Prop(&content, "RaceFinishLine", {R::RaceFinishX, 0.05f, (R::RaceLane1Z + R::RaceLane2Z) / 2},
          {0.15f, 0.1f, R::RaceLane2Z - R::RaceLane1Z + 1.0f});
  auto& rival =
      RaceBird<runner::AIMoveFirstBird>(content, N::RaceBird1, R::RaceLane1Z, "RaceLaneYellowPoint");
  auto& hero = RaceBird<runner::AIMoveSecondBird>(content, N::RaceBird2, R::RaceLane2Z, "RaceLaneBluePoint");

  GameObject& canvas = B::CanvasRoot("RaceCanvas", R::RaceCanvasOrder, &content);
  auto& racer = GameObject::Create("RaceQuiz", content).AddComponent<quiz::Victorine>();
  race_ = &racer;
  racer.Questions = ShowcaseQuestions::Race(shared::Statistic::Russian);
  racer.GameManager = &content;
  racer.Bird2 = &hero.gameObject();
  racer.endPosition = hero.WayPoints.back();

  GameObject& panel = B::Box(canvas, N::VictorinePanel, 60, 1040, 960, 820, S::Card).gameObject();
  racer.victorinePanel = &panel;
  B::Bilingual(panel, "RaceTask", 40, 20, 880, 80, S::SmallSize, S::InkSoft,
               "ОТВЕЧАЙ ВЕРНО — И СИНЯЯ ПТИЦА УСКОРИТСЯ!", "ANSWER RIGHT AND THE BLUE BIRD SPEEDS UP!");
  racer.qText = &B::Label(panel, "RaceQuestion", 40, 100, 880, 200, S::HeadingSize - 4, S::Ink);
  racer.qText->richText = false;
  GameObject& table = B::Node(panel, N::AnswersTable, 40, 320, 880, 470);
  racer.AnswersTable = &table;
  for (int i = 0; i < 3; ++i) {
    engine::Button& answer = B::Button(table, std::string(N::RaceAnswer) + std::to_string(i), 0, i * 160.0f,
                                       880, 140, S::CardDark);
    GameObject& caption = B::Node(answer.gameObject(), "RaceAnswerText" + std::to_string(i), 0, 0, 880, 140);
    auto& text = caption.AddComponent<engine::Text>();
    text.fontSize = S::BodySize;
    text.color = S::Light;
    text.richText = false;
    racer.AnswersText.push_back(&text);
    answer.onClick += [&racer, i] { racer.AnswersButtons(i); };
  }

  GameObject& result = B::Box(canvas, N::RatingPanel, 90, 480, 900, 760, S::Card).gameObject();
  racer.ratingPanel = &result;
  B::Bilingual(result, "RaceScoreCaption", 40, 40, 820, 80, S::HeadingSize, S::InkSoft, "ОЧКИ ГОНКИ",
               "RACE SCORE");
  racer.ratingScore = &B::Label(result, N::RatingScore, 40, 130, 820, 180, S::BigValueSize, S::Accent, "0");
  auto& outcomeLine = B::Label(result, "RaceOutcomeText", 40, 330, 820, 120, S::BodySize, S::Ink);
  auto& outcome = result.AddComponent<RaceOutcome>();
  outcome.line = &outcomeLine;
  outcome.rival = &rival;
  engine::Button& again = B::Button(result, N::RaceAgainButton, 40, 520, 400, 160, S::Accent);
  B::Caption(again, "ЕЩЁ РАЗ", "AGAIN", S::ButtonSize - 8, S::Light);
  again.onClick += [this] { OpenRace(); };
  engine::Button& back = B::Button(result, N::RaceBackButton, 460, 520, 400, 160, S::CardDark);
  B::Caption(back, "НАЗАД", "BACK", S::ButtonSize - 8, S::Light);
  back.onClick += [this] { CloseRace(); };
  result.SetActive(false);

  engine::Button& close = B::Button(canvas, N::RaceCloseButton, 930, 60, 110, 110, S::CardDark);
  B::Caption(close, "✕", "✕", S::IconSize, S::Light);
  close.onClick += [this] { CloseRace(); };
}

void ShowcaseRooms::OpenQuiz() {
  if (quizRoom == nullptr) return;
  BuildQuickQuiz();
  if (ravadevoPanel != nullptr) ravadevoPanel->SetTrigger("off");
  quickQuizPanel_->SetTrigger("on");
}

void ShowcaseRooms::BuildQuickQuiz() {
  if (quizContent_ != nullptr) engine::Destroy(*quizContent_);
  engine::AwakeBatch batch;
  GameObject& content = B::CanvasRoot(N::QuizContent, R::QuizCanvasOrder, quizRoom);
  quizContent_ = &content;
  engine::Animator& panel = B::Panel(content, N::QuickQuizPanel, 60, 620, 960, 1240, S::Card, PanelLook());
  quickQuizPanel_ = &panel;
  GameObject& p = panel.gameObject();

  auto& quick = GameObject::Create("QuickQuiz", content).AddComponent<quiz::VictorineForRunner>();
  quickQuiz_ = &quick;
  quick.Questions = ShowcaseQuestions::Practice(shared::Statistic::Russian);
  quick.Player = player;
  quick.NewVopros = questionPoint;
  quick.Animator = camera;
  quick.ScoreZone = &panel;
  quick.StartBack = ravadevoPanel;
  quick.Da = audio::clips::Clip(audio::clips::CorrectAnswer);
  quick.Net = audio::clips::Clip(audio::clips::IncorrectAnswer);
  quick.button = audio::clips::Clip(audio::clips::Click);
  const bool muted = engine::Prefs::GetInt("Sound") != 0;  // the player's sound switch
  engine::AudioSource** sources[3] = {&quick.TRUE, &quick.FALSE, &quick.PRESSBUTTON};
  const char* sourceNames[3] = {"TRUE", "FALSE", "PRESSBUTTON"};
  for (int i = 0; i < 3; ++i) {
    auto& source = GameObject::Create(sourceNames[i], content).AddComponent<engine::AudioSource>();
    source.volume = 1.0f;
    source.mute = muted;
    *sources[i] = &source;
  }

  B::Bilingual(p, "QuickQuizTitle", 40, 30, 880, 80, S::HeadingSize, S::Accent, "БЫСТРАЯ ВИКТОРИНА",
               "QUICK QUIZ");
  quick.qText = &B::Label(p, "QuickQuizQuestion", 40, 130, 880, 260, S::HeadingSize - 4, S::Ink);
  quick.qText->richText = false;
  for (int i = 0; i < 3; ++i) {
    engine::Button& answer = B::Button(p, std::string(N::QuizAnswer) + std::to_string(i), 40,
                                       420 + i * 170.0f, 880, 150, S::CardDark);
    GameObject& caption = B::Node(answer.gameObject(), "QuizAnswerText" + std::to_string(i), 0, 0, 880, 150);
    auto& text = caption.AddComponent<engine::Text>();
    text.fontSize = S::BodySize;
    text.color = S::Light;
    text.richText = false;
    quick.AnswersText.push_back(&text);
    answer.onClick += [&quick, i] { quick.AnswersButtons(i); };
  }
  // The running hint, shown by the quiz while a run is on and the runner is low.
  engine::Text& hint = B::Bilingual(p, "RunHint", 40, 930, 880, 80, S::HeadingSize, S::Good, "БЕГИ!", "RUN!");
  quick.RUN = &hint.gameObject();
  hint.gameObject().SetActive(false);

  engine::Button& back = B::Button(p, N::QuizBackButton, 230, 1040, 500, 160, S::Accent);
  B::Caption(back, "НАЗАД", "BACK", S::ButtonSize - 4, S::Light);
  back.onClick += [&quick] {
    quick.Restart();
    quick.Menu();
  };
  engine::Button& close = B::Button(p, N::QuizCloseButton, 830, 20, 110, 110, S::CardDark);
  B::Caption(close, "✕", "✕", S::IconSize, S::Light);
  close.onClick += [&quick] {
    quick.ScoreZoneOn();
    quick.Menu();
  };
}

}  // namespace scenes
