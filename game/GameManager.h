#pragma once
// The game controller: ties the runner, the quiz, the screens and the sound
// together, owns the player record and the connection to the rating server, and
// runs the start, restart and end of a run.
//
// Wiring happens in Awake (once, for good), start-up in Start, the menu displays
// and the connection watch in Update. Every talk with the rating server is an
// async flow on this component that awaits one hub call after another.
//
// Implementation by concern:
//   GameManager.cpp            wiring, start-up, handlers, start/restart/home flows, per-frame work
//   GameManagerConnection.cpp  connection wait, first fetch, timer tick, lost connection, reconnect
//   GameManagerAttempts.cpp    the attempt clock and the reward video
//   GameManagerRunEnd.cpp      run end, result panels, top ten, winner form

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/User.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Future.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "runner/Score.h"
#include "screens/GameController.h"

namespace engine {
class Dispatcher;
class RepeatingTimer;
}  // namespace engine
namespace net {
class HubClient;
}  // namespace net
namespace screens {
class UIController;
}  // namespace screens
namespace runner {
class Run;
class NewMoveimentPlatform;
}  // namespace runner
namespace quiz {
class Quiz;
class QuizView;
}  // namespace quiz
namespace audio {
class SoundController;
}  // namespace audio

namespace game {

// What the one-second timer hands to its tick (the tick reads neither).
struct ElapsedEventArgs {
  std::chrono::system_clock::time_point SignalTime;
};

// A count of milliseconds split the calendar-free way (a day is 86,400,000 ms).
struct TimeParts {
  int Days = 0;
  int Hours = 0;    // 0 to 23
  int Minutes = 0;  // 0 to 59
  int Seconds = 0;  // 0 to 59
};

class GameManager : public engine::Component, public screens::GameController {
 public:
  // ---- preferences this controller reads and writes ----
  static constexpr std::string_view kGuidKey = "GUID";
  static constexpr std::string_view kBestScoreKey = "BestScore";
  static constexpr std::string_view kAllScoreKey = "allScore";
  static constexpr std::string_view kTotalScoreKey = "TotalScore";
  static constexpr std::string_view kFirstDeathKey = "FirstDeath";
  static constexpr std::string_view kFirstLanguageKey = "FirstLanguageInTheGame";
  static constexpr std::string_view kVersionOfAppKey = "VersionOfApp";
  static constexpr std::string_view kNameKey = "Name";
  static constexpr std::string_view kTownKey = "Town";
  static constexpr std::string_view kNumberKey = "Number";
  // The accumulated score that no "SetScore" has delivered yet (a run that ended
  // offline), and the end of its rating period by this device's clock
  // (milliseconds since 1970 as text; empty when the period's end was unknown).
  static constexpr std::string_view kUnsentScoreKey = "UnsentScore";
  static constexpr std::string_view kUnsentScoreUntilKey = "UnsentScoreUntil";
  // For a total kept while its period's end was unknown: "KEPT LONGEST LAST" (ms,
  // the phone's clock): when it was kept, the longest time left any "GetTime"
  // answered, and the last period's end the phone saw pass; empty otherwise.
  static constexpr std::string_view kUnsentScoreKeptKey = "UnsentScoreKept";
  // While the tournament is over, ticks ask "GetTime" once in this many.
  static constexpr int kTicksBetweenTimeChecks = 60;
  // A run that ends this close to the countdown's end first asks whether the
  // server's period has turned.
  static constexpr std::uint32_t kPeriodEndMarginMs = 5000;

  static constexpr int kAppVersion = 3;
  static constexpr int kMaxAttempts = 5;
  static constexpr float kConnectionWaitSeconds = 10.0f;
  static constexpr float kConnectedMark = -3.0f;  // timeTenSec once the connection stood
  static constexpr float kStandardSpeed = 3.0f;
  static constexpr float kRaisedSpeed = 9.0f;
  static constexpr float kReconnectLockSeconds = 5.0f;
  static constexpr std::string_view kNoConnectionLog = "Нет конекта";
  static constexpr std::string_view kNotStartedRussian = "Турнир нe начался";  // the "e" is Latin
  static constexpr std::string_view kNotStartedEnglish = "The tournament has not started";
  static constexpr std::string_view kPlayerName = "Player";

  // ---- references, assigned when the scene is assembled ----
  screens::UIController* UIController = nullptr;
  runner::NewMoveimentPlatform* NewMoveimentPlatform = nullptr;  // the screens reach it through Track()
  runner::Run* Run = nullptr;
  quiz::QuizView* QuizView = nullptr;
  quiz::Quiz* Quiz = nullptr;
  audio::SoundController* SoundController = nullptr;
  // The rating hub, handed in by the scene or the app (the real connection or a fake).
  net::HubClient* hubConnection = nullptr;

  // ---- own state ----
  runner::Score GameScore;
  ZumiDataModel::User user;
  std::string key;  // the payload key, from the build settings
  std::string url;  // the hub address, from the build settings
  engine::Dispatcher* _dispatcher = nullptr;
  std::unique_ptr<engine::RepeatingTimer> temp7;  // the one-second rating timer

  bool isConnect = false;
  float timeTenSec = kConnectionWaitSeconds;
  bool chikibamboni = false;
  bool check27 = false;
  bool ChampionshipIsOff = false;
  bool WinnerYes = false;
  std::uint32_t time = 0;
  std::int32_t TimeForAttempts = 0;

  static std::int32_t Attempts;
  static std::int32_t AttemptsAdds;
  static std::int32_t MaxAttemptsAdds;

  std::int32_t temp = 0;
  float CountOfPlayers = 0;
  std::int32_t temp2 = 0;
  float CountOfPlayers2 = 0;
  std::int32_t bestRatingofallgame = 0;

  // StartServer has made "the connection object" (here: taken the handed-in hub
  // into use); the retry forgets it. Nothing connection-related runs before.
  bool hasConnection = false;
  // The rating timer's period; tests lengthen it and call OnTempEvent themselves.
  std::chrono::milliseconds tickInterval{1000};

  GameManager();
  ~GameManager() override;

  // Back to a fresh launch's class-level state (engine::Engine::Reset runs it).
  static void ResetClassState();

  // ---- engine hooks ----
  void Awake() override;  // preference "VersionOfApp", the thirteen subscriptions, handing out references
  void Start() override;  // start-up: greeting on the first launch, else the connection at once
  void Update(float deltaTime) override;  // the menu displays, the connection wait, lost-connection checks
  void OnDestroy() override;              // stops the timer, starts stopping the connection

  // ---- handlers of the subscribed events ----
  void Run_SoundOfDeath();
  void Run_Death();
  void Run_NewVopros();
  void SetSpeed(float speed);
  void Run_ProvR();
  void Run_ProvL();
  void LangSystem_StartRus();
  void LangSystem_StartEng();
  void QuizView_CorrectAnswer(float deltaTime);
  void QuizView_InCorrectAnswer();
  void UIController_StartGame();
  void UIController_RestartGame();
  void UIController_BackToMenu();

  // ---- small public operations ----
  void RandomNumbersOn();
  void RandomNumbersOff();
  void SetRatingInGame();

  // ---- connection and reconnection ----
  void StartServer() override;
  void ResetTimetenSec();  // retry button of the connection-error panel
  void Reconnect();        // reconnect button of the lost-connection notice
  // The one-second timer's tick; called on the timer's thread, hands its work to the main thread.
  void OnTempEvent(engine::RepeatingTimer* source, const ElapsedEventArgs& e);

  // ---- what the screens ask (screens::GameController) ----
  std::int32_t AttemptsLeft() const override { return Attempts; }
  bool ConnectionIs(net::HubConnectionState state) const override;
  bool AccessGranted() const override { return chikibamboni; }
  runner::NewMoveimentPlatform* Track() const override { return NewMoveimentPlatform; }

  // ---- attempts and the reward video ----
  void ButtonPlayAdd();      // watch-a-video button
  void ButtonForCloseAdd();  // close button of the video canvas

  // ---- run end, results, winner form ----
  void SaveRating();
  void NewRecordOrNot();
  void FirstOcenkaOff();
  void ResetTop10SheetScores();
  void SendButtonFirst();
  void PravkaButton();
  void SendButton();

  // ---- payload cipher (wire/PayloadCipher.h) ----
  static std::string EncryptString(std::string_view key, std::string_view plainText);
  static std::string DecryptString(std::string_view key, std::string_view cipherText);

  // ---- helpers shared by the flows ----
  static TimeParts SplitMilliseconds(std::int64_t milliseconds);
  // Points needed for the top ten: t, or t + 1 when place is at or past `outsideFrom`.
  static float PointsToPrize(float topScore, std::int32_t place, std::int32_t outsideFrom);
  // A player count from the server as the displays take it: cut toward zero,
  // pinned to the int range.
  static int CountForDisplay(float count);

 private:
  // The flows behind the handlers and buttons (each started on this component).
  engine::Task<void> StartGameFlow();
  engine::Task<void> RestartGameFlow();
  engine::Task<void> SpendAttempt();  // the server's "ReduceAttempt"
  engine::Task<void> ShowTableAndSpendAttempt();
  bool BeginSpentRun(bool spent);  // false (and back to the menu) when the attempt was not spent
  engine::Task<void> BackToMenuFlow();
  engine::Task<void> RefreshMenuRating();
  engine::Task<void> LaneCheckFlow(bool rightHand);
  engine::Task<void> ShowQuizZoneTable();

  engine::Task<void> StartServerFlow(std::uint64_t generation, engine::Future<bool> recordReady, bool fresh);
  engine::Task<void> FirstFetch();
  engine::Task<void> ConnectionWaitFlow();
  engine::Task<void> RegisterPlayer();
  engine::Task<void> ConnectionWaitFetch();
  engine::Task<void> ReconnectFlow();
  engine::Task<void> TickFlow();
  // `carried`: points already in "allScore" that belong to the new period.
  engine::Task<void> PeriodEndedRefresh(int carried = 0);
  engine::Task<void> SettlePeriodAtRunEnd(int runScore);
  // A run that begins after a period's end no tick saw learns the new period's end.
  engine::Task<void> SettlePeriodAtRunStart();
  // "GetTime", asked again when its answer took longer than the slack to come.
  engine::Task<std::uint32_t> AskTimeLeft();
  // The countdown, the period's end and whether a period runs, from a "GetTime" answer.
  void LearnTimeLeft(std::uint32_t left);
  // A period runs and this phone does not know its end.
  bool PeriodEndUnknown() const;
  engine::Routine ReconnectButtonCooldown();
  void ConnectionWaitStep(float deltaTime);
  void LostConnectionChecks();
  void CreateTimer();

  engine::Task<void> AttemptClockStep();
  engine::Task<void> PlayAddFlow();
  engine::Task<void> CloseAddFlow();

  engine::Task<void> RunDeathFlow();
  engine::Task<void> RefreshAttemptsAtRunEnd();
  engine::Task<void> FirstSubmission(const std::string& encryptedScore, float& pointsToPrize);
  engine::Task<void> SecondSubmission(const std::string& encryptedScore, float& pointsToPrize);
  // Attempts, place, player count and the top-ten target from the server into the
  // menu (after a score went in or a reconnect); the points the top ten needs.
  engine::Task<float> RefreshStandingInMenu();
  engine::Task<void> ShowServerBestScore();
  void ChooseResultPanel(int runScore, float pointsToPrize);
  engine::Task<void> Top10Flow();
  engine::Task<void> SendWinnerFlow();

  // Runs one step of a flow that may fail; a failure is logged under `what` and
  // the caller goes on. True when the step finished.
  engine::Task<bool> Guarded(std::string_view what, engine::Task<void> step);

  net::HubClient& Hub() const;
  std::string UserJson() const { return user.ToJson(); }
  void PerFrameDisplays();
  void AttemptSpent();
  void BeginRun();  // the run moves: its attempt is spent
  // Points of runs the server has not confirmed yet (kept across launches).
  void KeepUnsentScore(int total);
  void ForgetUnsentScore();
  // The unsent total when it still belongs to the running period, else 0.
  int UnsentScore() const;
  // Whether the kept total's period is the one the server runs now (asks "GetTime").
  engine::Task<bool> UnsentScoreOfThisPeriod();
  // The phone's time of the running period's end, from a "GetTime" answer.
  void NotePeriodEnd(std::uint32_t left);
  // At a run's end: a period that is over by the phone's clock gives way to the next.
  void StartNewPeriodIfOver();
  // Sends the unsent total when it is above the server's `serverTotal`.
  engine::Task<void> DeliverUnsentScore(std::int32_t serverTotal);
  engine::Task<void> SendTotal(int total);
  void UnsubscribeClassEvents();

  // Subscriptions to the class-level events (they outlive this component).
  std::vector<engine::Subscription> runnerSubscriptions_;
  engine::Subscription startRusSubscription_ = 0;
  engine::Subscription startEngSubscription_ = 0;
  bool subscribed_ = false;

  // Posted timer work checks this before touching the component.
  std::shared_ptr<bool> alive_;
  // Each StartServer (and retry) is one generation; a start that completes after a
  // retry has replaced it goes no further.
  std::uint64_t connectionGeneration_ = 0;
  // Fulfilled by the connection wait once the record carries the player's identity
  // (true), or with false when the wait gave up: the first fetch waits for it.
  std::optional<engine::Promise<bool>> recordReady_;
  // The connection wait has had its "GetAccess" answer (menu or rating-closed panel).
  bool accessAnswered_ = false;
  // A reward-video request or close is waiting for the server: taps meanwhile are ignored.
  bool videoRequestInFlight_ = false;
  bool closeVideoInFlight_ = false;

  // ---- the run's own state ----
  // A start or restart waits for its "ReduceAttempt": a second one is ignored.
  bool runStarting_ = false;
  // Counts the runs that began moving; a run end finishing late leaves a newer run alone.
  std::uint64_t runSerial_ = 0;
  // The current run has had its Death: a second one (a zone passed while the
  // run end waits for the server) ends nothing more.
  bool runEnded_ = false;

  // ---- the rating period as the timer sees it ----
  bool timeKnown_ = false;            // "GetTime" has answered at least once
  std::int64_t periodEndMs_ = 0;      // the running period's end by the phone's clock (0: unknown or none)
  std::int64_t lastPeriodEndMs_ = 0;  // the last period's end this phone saw pass (its clock)
  std::int64_t longestLeftMs_ = 0;    // the longest time left "GetTime" answered (no period is shorter)
  std::int64_t timeAnswerAtMs_ = 0;   // the phone's time the last "GetTime" answer stands for
  bool tournamentOver_ = false;       // "GetTime" answered 0 at a period end: no period runs
  int ticksSinceTimeAsked_ = 0;       // while the tournament is over, "GetTime" is asked now and then
  bool periodRefreshInFlight_ = false;
  // The retry asked for a new connection: the next start stops the old one first.
  bool startAfresh_ = false;
};

}  // namespace game
