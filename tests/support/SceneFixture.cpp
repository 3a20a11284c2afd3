#include "tests/support/SceneFixture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analytics/AnalyticsSink.h"
#include "engine/Animator.h"
#include "engine/AudioBackend.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Selectable.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/WallClock.h"
#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "runner/NewMoveimentPlatform.h"
#include "runner/Run.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/MainScene.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"
#include "shared/Statistic.h"
#include "wire/PayloadCipher.h"

namespace testsupport {
namespace {

engine::GameObject* FindIn(engine::GameObject& object, std::string_view name) {
  if (object.name == name) return &object;
  for (const auto& child : object.children()) {
    if (engine::GameObject* found = FindIn(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

SceneFixture::SceneFixture(unsigned seed) {
  engine::Engine::Reset();
  engine::WallClock::Reset();
  analytics::AnalyticsSinks::Clear();
  engine::Prefs::OpenInMemory();
  audio_ = &engine::AudioBackend::UseNull();
  engine::Log::Clear();
  engine::Random::Seed(seed);
  analytics_ = std::make_shared<analytics::AnalyticsRecorder>();
  analytics::AnalyticsSinks::Add(analytics::Service::Mobile, analytics_);
  analytics::AnalyticsSinks::Add(analytics::Service::Social, analytics_);

  shared::BuildSettings settings = shared::BuildSettings::LoadDefault();
  settings.webBase = std::string(kWebBase);
  settings.hubUrl = std::string(kHubUrl);
  shared::BuildSettings::Set(settings);

  ScriptHealthyServer();
}

SceneFixture::~SceneFixture() {
  // The scene goes first: its components still hold the fakes.
  engine::Engine::Reset();
  engine::WallClock::Reset();
  analytics::AnalyticsSinks::Clear();
  shared::BuildSettings::Reset();
}

void SceneFixture::Load() {
  scenes::MainScene::Register({&hub, &http});
  engine::SceneManager::LoadScene(scenes::MainScene::BuildIndex);
  loaded_ = true;
}

void SceneFixture::Relaunch() {
  engine::Engine::Reset();  // it forgets the scene registrations too
  loaded_ = false;
  Load();
}

void SceneFixture::PrepareLaterLaunch() {
  engine::Prefs::SetInt("FirstLanguageInTheGame", 1);
  ScriptNoQuestionDownload();
  http.Respond(WebUrl("/weatherforecast/versionofapp"), 200, "3");
}

bool SceneFixture::OpenMenu(float maxSeconds) {
  if (!loaded_) Load();
  return RunUntil([this] { return gameManager() != nullptr && gameManager()->chikibamboni; }, maxSeconds);
}

bool SceneFixture::StartRun(float maxSeconds) {
  if (!Tap(scenes::InterfaceNames::PlayButton)) return false;
  return RunUntil([] { return shared::Statistic::isGameStart && shared::Statistic::Speed > 0.0f; },
                  maxSeconds);
}

bool SceneFixture::WaitForResults(float maxSeconds) {
  const screens::UIController* ui = uiController();
  if (ui == nullptr || ui->ScoreZone == nullptr) return false;
  return RunUntil([ui] { return ui->ScoreZone->IsInState("Shown"); }, maxSeconds);
}

bool SceneFixture::LoseRun(float points, const std::function<void()>& whileOn) {
  const int before = ResultsShown();
  if (!StartRun()) return false;
  gameManager()->GameScore.AddScore(points, 1.0f);
  if (whileOn) whileOn();
  if (!RunUntil([this] { return quizView()->QuestionIsOn; }, 30.0f)) return false;
  if (!TapAnswer(false)) return false;
  return RunUntil([&] { return ResultsShown() > before; }, 30.0f);
}

bool SceneFixture::LoseRunToPanel(float points, const std::function<void()>& whileOn) {
  if (!LoseRun(points, whileOn) || !WaitForResults()) return false;
  RunFor(kAfterClick);
  return true;
}

int SceneFixture::ResultsShown() const {
  const screens::UIController& ui = *uiController();
  return ui.Result->TriggerCount("on") + ui.ResultRecord->TriggerCount("on") +
         ui.ResultRecordTop10->TriggerCount("on") + ui.Ocenka->TriggerCount("on");
}

bool SceneFixture::TapAnswer(bool right) {
  const quiz::QuizView* view = quizView();
  const quiz::Quiz* bank = quiz();
  if (view == nullptr || bank == nullptr) return false;
  for (const engine::Button* button : view->AnswerButton) {
    if (button == nullptr) continue;
    const bool showsRight = quiz::QuizView::AnswerTextOf(*button) == bank->currentAnswer;
    if (showsRight == right) return Tap(button->gameObject().name);
  }
  return false;
}

game::GameManager* SceneFixture::gameManager() const { return Get<game::GameManager>(); }
screens::UIController* SceneFixture::uiController() const { return Get<screens::UIController>(); }
runner::Run* SceneFixture::run() const { return Get<runner::Run>(); }
runner::NewMoveimentPlatform* SceneFixture::track() const { return Get<runner::NewMoveimentPlatform>(); }
quiz::QuizView* SceneFixture::quizView() const { return Get<quiz::QuizView>(); }
quiz::Quiz* SceneFixture::quiz() const { return Get<quiz::Quiz>(); }

void SceneFixture::Step(float dt) { engine::Engine::Tick(dt); }

void SceneFixture::Frames(int count, float dt) {
  for (int i = 0; i < count; ++i) Step(dt);
}

void SceneFixture::RunFor(float seconds, float dt) {
  Frames(static_cast<int>(std::lround(seconds / dt)), dt);
}

bool SceneFixture::RunUntil(const std::function<bool()>& condition, float maxSeconds, float dt) {
  const int limit = static_cast<int>(std::ceil(maxSeconds / dt));
  for (int i = 0; i < limit; ++i) {
    if (condition()) return true;
    Step(dt);
  }
  return condition();
}

bool SceneFixture::Tap(std::string_view objectName) { return engine::UI::Tap(objectName); }

bool SceneFixture::TapInTurn(std::initializer_list<std::string_view> objectNames) {
  for (const std::string_view name : objectNames) {
    if (!Tap(name)) return false;
    RunFor(kAfterClick);
  }
  return true;
}

bool SceneFixture::Type(std::string_view objectName, const std::string& text) {
  return engine::UI::TypeInto(objectName, text);
}

std::string SceneFixture::TextOf(std::string_view objectName) const {
  const engine::GameObject* object = Find(objectName);
  const engine::Text* label =
      object != nullptr ? object->GetComponentInChildren<engine::Text>(true) : nullptr;
  return label != nullptr ? label->plainText() : std::string();
}

std::string SceneFixture::RawTextOf(std::string_view objectName) const {
  const engine::GameObject* object = Find(objectName);
  const engine::Text* label =
      object != nullptr ? object->GetComponentInChildren<engine::Text>(true) : nullptr;
  return label != nullptr ? label->text : std::string();
}

bool SceneFixture::IsTappable(std::string_view objectName) const {
  const engine::GameObject* object = Find(objectName);
  const auto* control = object != nullptr ? object->GetComponent<engine::Selectable>() : nullptr;
  return control != nullptr && control->IsInteractable();
}

engine::GameObject* SceneFixture::Find(std::string_view name) const {
  for (engine::GameObject* root : Roots()) {
    if (engine::GameObject* found = FindIn(*root, name)) return found;
  }
  return nullptr;
}

std::vector<engine::GameObject*> SceneFixture::Roots() const {
  std::vector<engine::GameObject*> roots;
  for (engine::Scene* scene :
       {&engine::SceneManager::GetActiveScene(), &engine::SceneManager::persistentScene()}) {
    for (const auto& root : scene->roots()) roots.push_back(root.get());
  }
  return roots;
}

std::vector<std::string> SceneFixture::PlayedClips() const {
  std::vector<std::string> clips;
  for (const auto& record : audio_->records()) {
    if (record.kind == engine::NullAudioBackend::Record::Kind::Play ||
        record.kind == engine::NullAudioBackend::Record::Kind::OneShot) {
      clips.push_back(record.clip);
    }
  }
  return clips;
}

bool SceneFixture::LogContains(std::string_view fragment) const { return engine::Log::Contains(fragment); }

void SceneFixture::ScriptHealthyServer() {
  hub.Answer("CheckUser", "true");
  hub.Answer("GetRating", 15);
  hub.Answer("CountUsers", 250.0);
  hub.Answer("TOPScore", 300.0);
  hub.Answer("GetTop10Scores",
             nlohmann::json::array({900.0, 800.0, 700.0, 600.0, 500.0, 450.0, 400.0, 350.0, 320.0, 300.0}));
  hub.Answer("GetScore", 0);
  hub.Answer("GetAttemps", 5);
  hub.Answer("GetTimeForAttempts", 0);
  hub.Answer("GetTime", 3u * 86400000u);
  hub.Answer("CheckWinner", false);
  hub.Answer("GetAccess", true);
  hub.Answer("GetChampionshipStatus", false);
  hub.Answer("GetAdsAttemps", 3);
  hub.Answer("GetMaxAddsAttempts", 3);
}

void SceneFixture::ScriptScoreKeeping(const std::function<int&()>& total) {
  hub.Respond("SetScore", [total](const nlohmann::json& arguments) {
    const auto user = nlohmann::json::parse(arguments.at(0).get<std::string>());
    const int score = static_cast<int>(user.at("Score").get<float>());
    const std::string check =
        wire::DecryptString(shared::BuildSettings::Current().payloadKey, arguments.at(1).get<std::string>());
    if (check != std::to_string(score)) return FakeHubConnection::Reply::Error("check value");
    int& kept = total();
    kept = std::max(kept, score);
    return FakeHubConnection::Reply::Void();
  });
  hub.Respond("GetScore",
              [total](const nlohmann::json&) { return FakeHubConnection::Reply::Value(total()); });
}

void SceneFixture::ScriptNoQuestionDownload() {
  http.Respond(WebUrl("/weatherforecast/versionofquestions"), 200, "0");
}

}  // namespace testsupport
