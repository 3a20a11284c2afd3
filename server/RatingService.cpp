// The rules' state and its life: loading, the writer, the operator's changes from elsewhere.
// The hub methods are in RatingServiceHub.cpp, the periods in RatingServicePeriods.cpp and the
// operator's side in RatingServiceOperator.cpp.
#include "server/RatingService.h"

#include <algorithm>
#include <future>
#include <limits>

#include "wire/PayloadCipher.h"
#include "server/HubError.h"
#include "server/Overrides.h"
#include "server/QuestionList.h"
#include "server/ServerLog.h"

namespace server {

RatingService::RatingService(Settings settings, std::unique_ptr<Store> store,
                             std::shared_ptr<const Clock> clock)
    : settings_(std::move(settings)),
      store_(std::move(store)),
      clock_(std::move(clock)),
      plausibility_(settings_) {
  // A key the game cannot share would only show up at the first score; say so at start instead.
  CheckPayloadKey(settings_.payloadKey);

  // Nothing else runs yet: the store is this thread's until the writer starts.
  rules_ = LiveRules::Load(*store_, settings_);
  std::vector<PlayerRecord> loaded = store_->LoadPlayers();
  std::vector<RankIndex::Loaded> ranked;
  ranked.reserve(loaded.size());
  for (const auto& player : loaded) ranked.push_back({player.id, player.score, player.scoredAtMs});
  // The index and the players' maps are independent: a million players start in half the time
  // when they are built side by side.
  auto indexed = std::async(std::launch::async, [this, &ranked] { index_.Load(ranked); });
  players_.reserve(loaded.size());
  byId_.reserve(loaded.size());
  for (auto& player : loaded) {
    std::string guid = player.guid;
    const int64_t id = player.id;
    nextPlayerId_ = std::max(nextPlayerId_, id + 1);
    const auto placed = players_.emplace(std::move(guid), Player{std::move(player), 0}).first;
    byId_.emplace(id, &placed->second);
  }
  indexed.get();
  for (const auto& winner : store_->Winners())
    if (!winner.claim) ++unclaimedWins_[winner.guid];
  keepCreditsSince_.push_back(std::numeric_limits<int64_t>::min());
  const int64_t now = clock_->NowMs();
  if (const auto period = store_->GetMeta("period")) {
    periodId_ = *period;
  } else {
    periodId_ = PeriodAt(now).id;
    store_->SetMeta("period", periodId_);
  }
  questions_ = PrepareQuestions(store_->LatestQuestions());
  refusals_ = LoadRefusals(*store_);
  store_->ChangedElsewhere();  // what we wrote ourselves is no news

  StoreWriter::Hooks hooks;
  hooks.changedElsewhere = [this](Store& s) { OnChangedElsewhere(s); };
  hooks.periodEndedElsewhere = [this](Store& s) { OnPeriodEndedElsewhere(s); };
  hooks.playerChangedElsewhere = [this](Store& s, int64_t id) { OnPlayerChangedElsewhere(s, id); };
  hooks.playerRegisteredElsewhere = [this](PlayerRecord stored) {
    OnPlayerRegisteredElsewhere(std::move(stored));
  };
  writer_ = std::make_unique<StoreWriter>(*store_, std::move(hooks));
  {
    const std::unique_lock lock(mutex_);
    AdvanceLocked(now);
  }
  writer_->Flush();  // a period that ended while the server was down is stored before it serves
}

RatingService::~RatingService() {
  SaveRefusals();   // the last counts
  writer_.reset();  // commits what is queued; the state it reports to is still here
}

void RatingService::Tick() {
  KeepPeriod(clock_->NowMs());
  SaveRefusals();
  // The writer reaches the database at least once a second; say when it does not.
  if (!writer_->Healthy()) throw StoreError("the database does not answer");
}

void RatingService::SaveRefusals() {
  const std::unique_lock lock(mutex_);
  if (!refusalsChanged_) return;
  refusalsChanged_ = false;
  for (auto& write : RefusalWrites(refusals_)) writer_->Queue(std::move(write), {});
}

void RatingService::Flush() { writer_->Flush(); }

bool RatingService::StoreHealthy() const { return writer_->Healthy(); }

// --- the writer's side --------------------------------------------------------------------

// On the writer's thread: the operator's command line wrote to the file, so its values are
// taken (the question list encrypted before the lock is taken).
void RatingService::OnChangedElsewhere(Store& store) {
  const LiveRules rules = LiveRules::Load(store, settings_);
  const auto latest = store.LatestQuestions();
  int currentVersion = 0;
  {
    const std::shared_lock lock(mutex_);
    currentVersion = questions_.version;
  }
  std::optional<Questions> questions;
  if ((latest ? latest->version : 0) != currentVersion) questions = PrepareQuestions(latest);
  const std::unique_lock lock(mutex_);
  rules_ = rules;
  if (questions) questions_ = std::move(*questions);
  ForgetPeriodSpanLocked();  // the rules changed: look at the period again
  AdvanceLocked(clock_->NowMs());
}

RatingService::Questions RatingService::PrepareQuestions(const std::optional<QuestionRelease>& latest) const {
  Questions questions;
  if (!latest) return questions;
  questions.version = latest->version;
  questions.encrypted = wire::EncryptString(settings_.payloadKey, latest->plainJson);
  std::size_t count = 0;
  try {
    ValidateQuestionList(latest->plainJson, &count);
  } catch (const QuestionListError&) {
    count = 0;  // published lists were checked; an older file's list only counts as none
  }
  questions.count = static_cast<int>(std::min<std::size_t>(count, 100000));
  return questions;
}

// A run has at most as many questions as the bank it plays: the game's built-in one or the list
// published here.
int RatingService::QuestionsPerRunLocked() const {
  return std::max(settings_.questionsPerRun, questions_.count);
}

// --- players ------------------------------------------------------------------------------

const RatingService::Player& RatingService::Require(const std::string& guid) const {
  const auto it = players_.find(guid);
  if (it == players_.end()) throw HubError("Unknown player.");
  return it->second;
}

// The player's record as of the running period: a score of an earlier one is gone, and so are
// the credits of runs that ended before a period's end.
PlayerRecord RatingService::CurrentRecordLocked(const Player& player) const {
  PlayerRecord p = player.record;
  if (player.period == periodSerial_) return p;
  p.score = 0;
  p.scoredAtMs = rolloverAtMs_;
  for (uint64_t serial = player.period + 1; serial <= periodSerial_; ++serial) {
    // Each player's newest run carries over whatever its age: a phone asleep or in the
    // background holds its run, which counts in the period it ends (the store keeps it too).
    int64_t newest = keepCreditsSince_[serial];
    for (const RunCredit& c : p.credits) newest = std::max(newest, c.startedAtMs);
    const int64_t keepSince = std::min(keepCreditsSince_[serial], newest);
    std::erase_if(p.credits, [&](const RunCredit& c) { return c.startedAtMs < keepSince; });
  }
  return p;
}

int64_t RatingService::AdDayAt(int64_t now) const { return FloorDiv(now, settings_.adDayMs); }

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Brings the player's attempt clock and ad day up to `now`; changes only the copy in memory.
void RatingService::NormaliseLocked(PlayerRecord& p, int64_t now) const {
  const int max = settings_.maxAttempts;
  if (p.attempts < max) {
    if (now < p.attemptsStampMs) p.attemptsStampMs = now;  // the clock went back
    const int64_t gained = (now - p.attemptsStampMs) / settings_.attemptRefillMs;
    if (gained > 0) {
      p.attempts = static_cast<int>(std::min<int64_t>(max, p.attempts + gained));
      p.attemptsStampMs += gained * settings_.attemptRefillMs;
    }
  }
  const int64_t day = AdDayAt(now);
  if (day > p.adDay) {
    const int64_t granted = (day - p.adDay) * settings_.adAttemptsPerDay;
    p.adAttempts = static_cast<int>(std::min<int64_t>(settings_.maxAdAttempts, p.adAttempts + granted));
    p.adDay = day;
  }
}

// Takes the changed record into memory and returns its write.
StoreWrite RatingService::SaveLocked(const PlayerRecord& player) {
  Player& live = players_.at(player.guid);
  live.record = player;
  ++live.record.version;  // as a database other servers share counts it
  live.period = periodSerial_;
  return PlayerWrite{player, false};
}

}  // namespace server
