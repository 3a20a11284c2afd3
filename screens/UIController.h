#pragma once
// The menu and screen controller of scene 0: every panel of the interface, the
// flows between the menu and a run, the menu displays, the result panels and
// the winner form, and the interface texts.
//
// Panels are animators driven only by named triggers ("on", "off", ...); their
// look lives in their controllers (scenes/InterfaceLayout). Canvas groups are
// used only for their interactable switch. The scene assigns every reference;
// the controller does no work when it is created.
//
// Implementation, one file per concern:
//   UIController.cpp          panel switches, the flows, timed routines, per-frame work
//   UIControllerDisplays.cpp  menu rating, attempts and timer displays
//   UIControllerResults.cpp   result panels, rate prompt, top ten, quiz-zone table, winner form
//   UIControllerTexts.cpp     the interface text tables (RUSText, ENGText, IEE)
//   UIControllerVersionCheck.cpp, UIControllerAnalytics.cpp, UIControllerInfo.cpp:
//                             the marked sections at the end of this class

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "runner/AnswerButtons.h"
#include "screens/GameController.h"

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class GameObject;
class Image;
class InputField;
class Text;
class Toggle;
class VideoPlayer;
}  // namespace engine

namespace net {
class HttpGetter;
}
namespace quiz {
class Quiz;
}
namespace audio {
class SoundController;
}

namespace screens {

class UIController : public engine::Component, public runner::AnswerButtons {
 public:
  // ---- Panel handles (animators, switched by triggers) ----
  engine::Animator* StartBack = nullptr;          // "on", "off", "ButtonOn", "ButtonOff"
  engine::Animator* NewStartPanel = nullptr;      // "on"
  engine::Animator* PrivetFirst = nullptr;        // "on", "off"
  engine::Animator* LanguagePanel = nullptr;      // "on", "off"
  engine::Animator* InfoPanel = nullptr;          // "on", "off"
  engine::Animator* Rules = nullptr;              // "on", "off"
  engine::Animator* Top10Sheet = nullptr;         // "on", "off"
  engine::Animator* Attempts = nullptr;           // "on", "off", "OutOffAddAttempts"
  engine::Animator* VideoPlayer = nullptr;        // "CanvasWithVideoOn", "CanvasWithVideoOff"
  engine::Animator* WrongVersionApp = nullptr;    // "on", "off"
  engine::Animator* ServerIsOff = nullptr;        // "on" (fired by the game controller only)
  engine::Animator* BlockCanvas = nullptr;        // "on", "off"
  engine::Animator* VictorineZone = nullptr;      // "on", "off"
  engine::Animator* Timer = nullptr;              // "on", "off"
  engine::Animator* ScoreZone = nullptr;          // "on", "off"
  engine::Animator* Result = nullptr;             // "on", "off"
  engine::Animator* ResultRecord = nullptr;       // "on", "off"
  engine::Animator* ResultRecordTop10 = nullptr;  // "on", "off"
  engine::Animator* Ocenka = nullptr;             // "on", "off"
  engine::Animator* SendPobeda = nullptr;         // "on", "off", "Name", "Town", "Number", "Policity"
  engine::Animator* SendPobedaSecond = nullptr;   // "on", "off"
  engine::Animator* MainCamera =
      nullptr;  // triggers "Menu", "Start"; states "MainCameraBlaBla", "ToHomeCamera"

  // ---- Canvas groups (interactable switch only) ----
  engine::CanvasGroup* CanvasStartBack = nullptr;
  engine::CanvasGroup* CanvasScoreZone = nullptr;
  engine::CanvasGroup* CanvasVictorineZone = nullptr;

  // ---- Scene objects switched active or inactive ----
  engine::GameObject* ZumiIdle = nullptr;    // active while the menu shows
  engine::GameObject* RunnerZumi = nullptr;  // its animator plays "Ride"
  engine::GameObject* House = nullptr;
  engine::GameObject* Spruces = nullptr;
  engine::GameObject* FirstVoprosTrigger = nullptr;
  engine::GameObject* LoadServer = nullptr;  // loading indicator of the connection
  engine::GameObject* Oshibka = nullptr;     // connection-error panel with its retry button
  engine::GameObject* BedaSinternetom =
      nullptr;  // lost-connection notice; its animator: "on", "off", "attention"
  engine::GameObject* BedaSinternetom2 = nullptr;  // second lost-connection marker (game controller)

  // ---- Controls ----
  engine::Button* FirstAnswerButton = nullptr;
  engine::Button* SecondAnswerButton = nullptr;
  engine::Button* ThirdAnswerButton = nullptr;
  engine::GameObject* ButtonOfCLoseAdd = nullptr;  // close button of the video canvas, revealed after 10 s
  engine::VideoPlayer* videoPlayer = nullptr;      // plays the reward video
  engine::Button* ReconnectButton = nullptr;       // of the lost-connection notice (game controller)

  // The P key plays the reward video, a developer's shortcut: it mutes the
  // sound for good and counts a video never watched. Set by the scene from the
  // build's settings ("developerKeys"); off for players.
  bool developerKeys = false;

  // ---- References ----
  GameController* GameManager = nullptr;  // the game controller, game::GameManager
  quiz::Quiz* Quiz = nullptr;
  audio::SoundController* SoundController = nullptr;

  // ---- State ----
  bool NewRecord = false;             // written by the game controller before it picks a result panel
  bool ResultRecordTop10Yes = false;  // the top-ten result panel is showing
  bool MoreButtonBool = false;        // the drawer of extra buttons is open
  bool AttempsIs = false;             // the out-of-attempts panel was opened by AttemptsOn
  float secondsWathced = 0.0f;        // how long the reward video has been playing
  bool buttonOff = false;             // the video canvas's close button has been revealed

  // ---- Events (raised on the main thread) ----
  engine::Event<> StartGame;
  engine::Event<> RestartGame;
  engine::Event<> BackToMenu;

  // Seconds of reward video after which the close button shows, and above which
  // the video counts as watched in full.
  static constexpr float CloseButtonAfterSeconds = 10.0f;
  static constexpr float FullAdSeconds = 25.0f;

  // ==== Menu and screen controller ====

  // Panel switches.
  void StartBackOn();
  void StartBackOff();
  void MoreButtonOn();  // toggles the drawer
  void MoreButtonOff();
  void InfoButtonOn();
  void InfoButtonOff();
  void LanguageButtonOn();
  void LanguageButtonOff();
  void LanguageOn();
  void LanguageOff();
  void PrivetFirstOn();
  void PrivetFirstOff();  // starts the game controller's connection
  void FirstLaunch();     // the greeting's button
  void AttemptsOn();
  void AttemptsOff();
  void VictorineZoneOn();
  void VictorineZoneOff();
  void TimerOn();
  void TimerOff();
  void ScoreZoneOn();
  void ScoreZoneOff();
  void MainCameraOn();   // camera trigger "Menu"
  void MainCameraOff();  // camera trigger "Start"
  void BlockCanvasOn();
  void BlockCanvasOff();
  void PanelForRecconectAttemption();
  void InternetErorr();
  void CanvasWithVideoOn();
  void PlayVideo();
  void CanvasWithVideoOff();
  void CanvasStartBackOn();
  void CanvasStartBackOff();
  void CanvasScoreZoneOn();
  void CanvasScoreZoneOff();
  void CanvasVictorineZoneOn();
  void CanvasVictorineZoneOff();
  void InteractableCanvasOff();
  void InteractableCanvasOn();
  void AnswerButtonsInteratbleOn() override;
  void AnswerButtonsInteratbleOff() override;
  void ARScene();            // scene 1 at once
  void LoadRavadevo();       // scene 1 in the background
  void RestartTheAllGame();  // scene 0 at once

  // Flows.
  // The start once the version check let it go on: the out-of-attempts panel
  // with no attempts left, else WaitIdle (StartTheGame's decision, step 3).
  void StartAfterVersionCheck();
  // The play button's press is taken (false: a start is already under way);
  // the menu stops taking presses until the start has run or was given up.
  bool BeginStart();
  // The start went no further (the version check failed or refused it).
  void AbandonStart();
  void RestartTheGame();
  void RestartTheGameSecondVersion();
  void BackToTheMenu();

  // Timed routines (started on this component; none cancels another).
  engine::Routine WaitIdle();
  engine::Routine HideHouse();
  engine::Routine WaitRun();
  engine::Routine RestartGameCorutine();
  engine::Routine RestartGameCorutineWithoutScoreZoneOff();
  engine::Routine BackToMenuCorutine();
  engine::Routine ThreeMSCoolDownToHome();
  engine::Routine AttemptsSetOn();

  // Per-frame work: the P key plays the video, the video's seconds, the close button.
  void Update(float deltaTime) override;

  // ==== Menu rating, attempts and timer displays ====
  engine::Text* RatingInMenu = nullptr;
  engine::Text* RatingInRestartMenu = nullptr;
  engine::Text* Temp = nullptr;
  engine::Text* PositionCountResult = nullptr;
  engine::Text* YourPlace = nullptr;
  engine::Text* BestRatingInMenu = nullptr;
  engine::Text* BestRatingInRestartMenuResult = nullptr;
  engine::Text* BestRatingInRestartMenuResultRecord = nullptr;
  engine::Text* ScoreRecordCount = nullptr;
  engine::Text* RecordInTOP10 = nullptr;
  engine::Text* CurrentRatingInGame = nullptr;
  engine::Text* CurrentRatingInRestartMenuResult = nullptr;
  engine::Text* DoHalyavnoyPizzaCountInMenu = nullptr;
  engine::Text* DoHalyavnoyPizzaCountResult = nullptr;
  engine::Text* DoHalyavnoyPizzaCountResultRecord = nullptr;
  engine::Text* DoHalyavnoyPizzaCountInGame = nullptr;
  engine::Text* AtemmptsInMenu = nullptr;
  engine::Text* TimerToDayZ = nullptr;
  engine::Text* TimerToDayZInTopTen = nullptr;
  engine::Text* timetoattemption = nullptr;
  engine::Text* BlaBlaBla = nullptr;
  // The out-of-attempts panel's video offer.
  engine::Button* WatchAdd = nullptr;
  engine::Text* AttemtsOfAddCount = nullptr;
  engine::Text* AttemtsOfAddCount2 = nullptr;
  engine::GameObject* AttemtsOfAddObject = nullptr;
  engine::GameObject* AttemtsOfAddObject2 = nullptr;

  void SetRatingInMenu(int rating, int placeCount);
  void PositionCount(int positionCount);
  void SetBestRating(int bestRating);
  void SetCurrentRatingInGame(int currentRatingInGame);
  void SetCurrentRating(int currentRating);
  void SetDoHalyavnoyPizzaCount(float doHalyavnoyPizzaCount);
  void SetAttemptsInMenu(int attempts);
  void CheckForAttemts(int AttemtsAdd, int maxAttempts, int Attemts);
  void OutOffAttemptsAdd();
  void SetTimerInMenu(int Days, int Hours, int Minutes, int Secconds);
  void SetTextTimeAttemtion(int Minutes, int Seconds);
  void SetTextGetPizza();
  void SetTextGetPizzaOut();

  // ==== Result screens, top ten and winner form ====
  // The top-ten sheet, place 1 to 10.
  engine::Text* FirstPlaceScores = nullptr;
  engine::Text* SecondPlaceScores = nullptr;
  engine::Text* ThirdPlaceScores = nullptr;
  engine::Text* FourthPlaceScores = nullptr;
  engine::Text* FivethPlaceScores = nullptr;
  engine::Text* SixthPlaceScores = nullptr;
  engine::Text* SeventhPlaceScores = nullptr;
  engine::Text* EightPlaceScores = nullptr;
  engine::Text* NinethPlaceScores = nullptr;
  engine::Text* TenthPlaceScores = nullptr;
  // The score table of the in-run quiz zone.
  engine::Text* PlaceInVictorineZOne = nullptr;
  engine::Text* VictorineScoreTablerText = nullptr;
  engine::Image* Left = nullptr;
  engine::Image* Right = nullptr;
  std::string Attention = "Attention";  // pictures (sprite names) for Left and Right
  std::string Star = "Star";
  std::string Tprophy = "Tprophy";
  // The winner form.
  engine::Button* Pobeda = nullptr;  // the claim button
  engine::InputField* NameOfWinnerField = nullptr;
  engine::InputField* TownOfWinnerField = nullptr;
  engine::InputField* NumberOfWinnerField = nullptr;
  engine::Toggle* Politic = nullptr;
  engine::Text* NameOfWinner = nullptr;
  engine::Text* TownOfWinner = nullptr;
  engine::Text* NumberOfWinner = nullptr;

  void ResultOn();
  void ResultOff();
  void ResultRecordOn();
  void ResultRecordOff();
  void ResultRecordTopTenOn();
  void ResultRecordTopTenOff();
  void OcenkaOn();
  void OcenkaOff();
  void GoodOcenka();  // the store page, then OcenkaOff
  void BadOcenka();
  void Top10SheetOn();
  void Top10SheetOff();
  // Entry i (from 0) into the field of place i + 1; places without an entry show "-".
  void SetScoreToTop10Sheet(const std::vector<float>& Scores);
  void SetTextIntoVicorineScoreTable(int days, float pizzacount, int place, int scoreForGame);
  void SendPobedaOn();
  void SendPobedaOff();
  void SendPobedaOffSecondVersion();
  void SendPobedaNameOn();
  void SendPobedaTownOn();
  void SendPobedaNumberOn();
  void SendPobedaPolicityOn();
  void SetValuesFromFields();
  void SendPobedaSecondOn();
  void SendPobedaSecondOff();
  void SendPobedaSecondOffToFirstSendPobeda();
  void SendPobedaOnToFirstSendPobeda();

  // ==== Interface text tables ====
  // Filled from the language record, one per key (RatingForFreePizzaInStartPanel
  // goes into RatingForFreePizzaInStartText).
  engine::Text* TapToPlay = nullptr;
  engine::Text* RatingForFreePizzaInStartText = nullptr;
  engine::Text* RatingInMenuCount = nullptr;
  engine::Text* Wemakepizza = nullptr;
  engine::Text* Yourresults = nullptr;
  engine::Text* Yourtotalscoreofthegame = nullptr;
  engine::Text* Thebestscoreofthegame = nullptr;
  engine::Text* Youneeditforfreepizza = nullptr;
  engine::Text* Youpositionoftherating = nullptr;
  engine::Text* Doyoulikethisgame = nullptr;
  engine::Text* Itistheratingforfreepizza = nullptr;
  engine::Text* Itisglobalrating = nullptr;
  engine::Text* YoupositionoftheratingTwo = nullptr;
  engine::Text* Playandwinpizza = nullptr;
  engine::Text* Congratulations = nullptr;
  engine::Text* YouAreOnThe = nullptr;
  engine::Text* YouAreOnThe1 = nullptr;
  engine::Text* YouAreOnThe2 = nullptr;
  engine::Text* YouAreOnThe3 = nullptr;
  engine::Text* YouAreOnThe4 = nullptr;
  engine::Text* CongratulationsTwo = nullptr;
  engine::Text* Youhaveanewrecord = nullptr;
  engine::Text* Youneedsomanypointstogetafreepizza = nullptr;
  engine::Text* wewishgoodluck = nullptr;
  engine::Text* CongratulationsThree = nullptr;
  engine::Text* Includename = nullptr;
  engine::Text* TapToPlayTwo = nullptr;
  engine::Text* Ravadevo = nullptr;
  engine::Text* RatingForThisGame = nullptr;
  engine::Text* Ratingforfree = nullptr;
  engine::Text* TapToPlayThree = nullptr;
  engine::Text* NowYouBestRating = nullptr;
  engine::Text* Send = nullptr;
  engine::Text* Town = nullptr;
  engine::Text* Phonenumber = nullptr;
  engine::Text* Name = nullptr;
  engine::Text* OK = nullptr;
  engine::Text* NowYouBestRatingTwo = nullptr;
  engine::Text* ChooseTheLanguage = nullptr;
  engine::Text* Info1 = nullptr;
  engine::Text* Info2 = nullptr;
  engine::Text* Info3 = nullptr;
  engine::Text* Info4 = nullptr;
  engine::Text* Info5 = nullptr;
  engine::Text* Info6 = nullptr;
  engine::Text* Info7 = nullptr;
  engine::Text* Info8 = nullptr;
  engine::Text* Info9 = nullptr;
  engine::Text* Info10 = nullptr;
  engine::Text* Info11 = nullptr;
  engine::Text* Info12 = nullptr;
  engine::Text* Info13 = nullptr;
  engine::Text* Info14 = nullptr;
  engine::Text* Info15 = nullptr;
  engine::Text* Info16 = nullptr;
  engine::Text* Info17 = nullptr;
  engine::Text* YetRating = nullptr;
  engine::Text* YetDomoy = nullptr;
  engine::Text* YetStroka = nullptr;
  engine::Text* YetStroka2 = nullptr;
  engine::Text* AttemtStroka = nullptr;
  engine::Text* AttemtStroka2 = nullptr;
  engine::Text* InternetErrorText1 = nullptr;
  engine::Text* InternetErrorText2 = nullptr;
  engine::Text* InternetErrorText3 = nullptr;
  engine::Text* InternetErrorText4 = nullptr;
  // Written from code by the tables.
  engine::Text* Rules1 = nullptr;
  engine::Text* Rules2 = nullptr;
  engine::Text* RulesCount = nullptr;
  engine::Text* GoodButton = nullptr;

  static const std::string_view RussianRulesText;
  static const std::string_view EnglishRulesText;

  // One language-record key and the element it is copied into.
  struct TextSlot {
    std::string_view key;
    engine::Text* UIController::*element;
  };
  static constexpr std::size_t TableTextCount = 66;
  // The sixty-six elements in the order the tables write them.
  static const std::vector<TextSlot>& TableTexts();

  void RUSText();
  void ENGText();
  void IEE();  // the connection-error panel's texts from code

  // Fires a trigger on the animator of a scene object (such as BedaSinternetom);
  // nothing when the object or its animator is missing.
  static void FireOn(engine::GameObject* object, std::string_view trigger);

  // ==== Section "content": app version check (owner: content) ====
  // Implemented in UIControllerVersionCheck.cpp.
  static constexpr std::string_view VersionOfAppPath = "/weatherforecast/versionofapp";

  // The game's web service; assigned by the scene. Without one the play button
  // cannot check the version, and nothing happens (as with a network failure).
  net::HttpGetter* WebService = nullptr;
  // Scheme, host and port of the web service; empty: the build settings' address.
  std::string ServerAddress;
  // The body of the last reply received.
  std::string FromGet;

  // The play button: asks for the newest app version; the reply decides the start.
  void StartTheGame();
  // A version check that has not answered by then gives the menu back.
  static constexpr float VersionCheckSeconds = 10.0f;
  engine::Task<void> VersionCheckFlow(std::string uri, std::uint64_t check);
  engine::Routine VersionCheckDeadline(std::uint64_t check);
  // Sends a GET to `uri` and waits for it without blocking the frame. Unless it
  // failed at the network level, stores the body (whatever the status) in FromGet
  // and hands it to CallBack; an exception thrown by CallBack is logged.
  engine::Task<void> GetRequest(std::string uri, std::function<void(const std::string&)> CallBack);
  // StartTheGame's decision on a reply: an app older than the reply's version gets the
  // update-required panel; otherwise StartAfterVersionCheck. A reply that is not a whole
  // number changes nothing.
  void StartDecision(const std::string& reply);
  void WrongVersionAppOn();
  void WrongVersionAppOff();
  void InStore();  // the game's page in the app store
  // A decimal int with optional white space around it and a leading sign, else nothing.
  static std::optional<int> ParseVersion(std::string_view text);

  // ==== Section "content": analytics reporting (owner: content) ====
  // Implemented in UIControllerAnalytics.cpp. Each reports its event to the mobile
  // analytics service and sends the buffer at once; bound to the same control as
  // the action it reports.
  void SendEventRavadevo();            // "Ravadevo": the Ravadevo scene is opened
  void SendEventARRavadevo();          // "ARRavadevo": the AR mode is opened
  void SendEventZumiRating();          // "ZumiRating": the rating is opened
  void SendEventRefreshZumiRating();   // "ZumiRating": the rating is refreshed
  void SendEventRules();               // "Rules": the rules panel is opened
  void SendEventInfo();                // "Info": the information panel is opened
  void SendEventSoundOn();             // "SoundOn": the sound is switched on
  void SendEventSoundOff();            // "SoundOff": the sound is switched off
  void SendEventStartTheGame();        // "StartTheGame": the play button
  void SendEventRestartTheGame();      // "RestartTheGame": the restart button
  void SendEventUpdateApp();           // "UpdateApp": the update-required panel's update button
  void SendEventReconnect();           // "Reconnect": the reconnect button
  void SendEventTouchedBlockCanvas();  // "TouchedBlockCanvas": the lost-connection blocker is touched

  // ==== Section "showcase": info, rules, credits and links (owner: showcase) ====
  // Implemented in UIControllerInfo.cpp. InfoButtonOn and InfoButtonOff are
  // declared above with the other menu switches.
  void InfoPanelOn();
  void InfoPanelOff();
  void RulesOn();   // from the information panel: InfoPanelOff, then Rules "on"
  void RulesOff();  // the rules panel's own button: Rules "off", then InfoPanelOn
  // Each link button passes its member's key; the key must match a key of the
  // operation's table exactly, letter case included, or nothing opens. The tables
  // are settings of the build (shared::BuildSettings: links VK, Telega, Insta, MB).
  void VKLink(std::string_view name);
  void TelegaLink(std::string_view name);
  void InstaLink(std::string_view name);
  void MBinfo(std::string_view name);
  void PoliticButton();  // the privacy-policy page

 private:
  void CloseResultPanel();
  void OpenOverMenu(engine::Animator* panel);  // the drawer's info and language panels
  void CloseToMenu(engine::Animator* panel);
  void BeginRestart();  // what both restart routines do first: the run starts again
  void Restart(bool afterVideo);
  void SetGreetingButtonInteractable(bool interactable);
  void ApplyTexts(std::string_view rulesCaption, std::string_view rulesText, std::string_view buttonText);
  // The game controller's class-level count of play attempts (0 with no controller).
  int AttemptsCount() const;
  // Whether a rating-server connection object exists and is in that state.
  bool ConnectionIs(bool connected) const;

  std::string scratch_;  // reused by the per-frame displays
  // A start (version check or WaitIdle) or a restart routine is under way:
  // further presses are ignored until it has run.
  bool startPending_ = false;
  bool startAccepted_ = false;  // the version check let it go on: WaitIdle runs
  bool restartPending_ = false;
  // Each press of play makes one version check; a reply to an older one (given
  // up after VersionCheckSeconds) starts nothing.
  std::uint64_t versionCheck_ = 0;
};

}  // namespace screens
