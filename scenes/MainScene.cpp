/*
 * Assembles scene 0 in one pass. The layout builders run first, then the quiz bank, the quiz view
 * and the game controller are created, and the last steps point them at each other and at the
 * layouts' objects. Register hands the SceneManager a builder that calls Build with its own copy
 * of the services. The order in Build follows the data: the interface layout takes the language
 * system from the content layout, and each Wire helper needs objects created before it.
 */
#include "scenes/MainScene.h"

#include <string>

#include "audio/SoundController.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "runner/Run.h"
#include "scenes/ContentLayout.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/ShowcaseMenuLayout.h"
#include "scenes/TrackLayout.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"

namespace scenes {
namespace {

// Uses assign for the answers and their buttons, so whatever the two lists held is replaced and
// the layout's order is kept.
void WireQuizView(quiz::QuizView& view, const InterfaceLayout& ui, quiz::Quiz& bank) {
  view.QuestionText = ui.QuestionText;
  view.Answer.assign(ui.Answer.begin(), ui.Answer.end());
  view.AnswerButton.assign(ui.AnswerButton.begin(), ui.AnswerButton.end());
  view.UIController = ui.UIController;
  view.Quiz = &bank;
  view.VictorineZone = ui.VictorineZone;
  view.TextTable = ui.TextTable;
  view.Timer = ui.Timer;
}

void WireScreens(screens::UIController& screen, const TrackLayout& track, const ContentLayout& content,
                 game::GameManager& controller, quiz::Quiz& bank, const MainSceneServices& services) {
  screen.GameManager = &controller;
  screen.Quiz = &bank;
  screen.SoundController = content.SoundController;
  screen.WebService = services.WebService;
  screen.ZumiIdle = track.ZumiIdle;
  screen.RunnerZumi = track.RunnerZumi;
  screen.House = track.House;
  screen.Spruces = track.Spruces;
  screen.FirstVoprosTrigger = track.FirstVopros;
  screen.developerKeys = shared::BuildSettings::Current().developerKeys;
}

}  // namespace

void MainScene::Register(MainSceneServices services) {
  // The lambda captures services by value, so the two pointers stay usable after Register returns.
  // The hub and the web service themselves are not copied.
  engine::SceneManager::Register(BuildIndex, std::string(Name),
                                 [services](engine::Scene& scene) { Build(scene, services); });
}

void MainScene::Build(engine::Scene& /*scene*/, const MainSceneServices& services) {
  // Every component wakes only when this returns, so all references below are
  // in place before any Awake.
  const ContentLayout content = BuildContentLayout();
  const TrackLayout track = BuildTrackLayout();
  const InterfaceLayout ui = BuildInterfaceLayout(content.LangSystem);
  // Dereferences the screen controller, so BuildInterfaceLayout must have run and set it.
  BuildShowcaseMenuLayout(*ui.UIController);  // sky birds, the panel binder, the Ravadevo's guide

  auto& bank = engine::GameObject::Create("Quiz").AddComponent<quiz::Quiz>();
  bank.WebService = services.WebService;
  auto& view = engine::GameObject::Create("QuizView").AddComponent<quiz::QuizView>();
  WireQuizView(view, ui, bank);

  auto& controller = engine::GameObject::Create("GameManager").AddComponent<game::GameManager>();
  controller.UIController = ui.UIController;
  controller.NewMoveimentPlatform = track.NewMoveimentPlatform;
  controller.Run = track.Run;
  controller.QuizView = &view;
  controller.Quiz = &bank;
  controller.SoundController = content.SoundController;
  controller.hubConnection = services.Hub;

  WireScreens(*ui.UIController, track, content, controller, bank, services);

  // The sound controller comes from the content layout, which is built before the interface, so
  // its buttons and locked canvases can only be filled in here.
  audio::SoundController& sound = *content.SoundController;
  sound.SoundOn = ui.SoundOn;
  sound.SoundOff = ui.SoundOff;
  sound.Canvases = ui.LockedCanvases;

  // The game controller hands the runner its quiz view and sound controller
  // when it wakes; the screen controller is the scene's to give.
  runner::Run& run = *track.Run;
  run.QuizView = &view;
  run.SoundController = content.SoundController;
  run.UIController = ui.UIController;
}

}  // namespace scenes
