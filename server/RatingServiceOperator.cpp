// The operator's side of the rules and the game's web service. Changes go to the store through
// the writer and wait for it (the operator's requests are few); reads come from memory.
#include "server/RatingService.h"

#include "server/ServerLog.h"

namespace server {

int RatingService::QuestionsVersion() {
  const std::shared_lock lock(mutex_);
  return questions_.version;
}

std::optional<std::string> RatingService::EncryptedQuestions() {
  const std::shared_lock lock(mutex_);
  return questions_.encrypted;
}

int RatingService::VersionOfApp() {
  const std::shared_lock lock(mutex_);
  return rules_.versionOfApp;
}

LiveRules RatingService::Rules() {
  const std::shared_lock lock(mutex_);
  // The copy is made under the lock, so its fields all belong to one state of the rules.
  return rules_;
}

void RatingService::SetTournamentWindow(int64_t startMs, std::optional<int64_t> endMs) {
  // No period length is passed, so the stored one stays; without endMs the tournament has no end.
  SetTournament(TournamentChange{startMs, endMs, std::nullopt});
}

void RatingService::SetTournament(const TournamentChange& change) {
  // Stored first (the writer waits for nothing of ours), then taken into memory.
  const LiveRules stored = writer_->Call([&](Store& store) {
    if (change.periodMs) StorePeriodLength(store, *change.periodMs);
    StoreTournamentWindow(store, change.startMs, change.endMs);
    return LiveRules::Load(store, settings_);
  });
  const std::unique_lock lock(mutex_);
  rules_ = stored;
  // Empties the cached span, because AdvanceLocked returns at once while now lies inside it and
  // would keep the old rules' period.
  ForgetPeriodSpanLocked();
  // Rolls over only if the period's id changes. With start 0 and now 2500, a length of 1000 gives
  // p:2000; 700 gives p:2100 and ends that period, while 2000 gives p:2000 again and the scores
  // stay.
  AdvanceLocked(clock_->NowMs());
}

void RatingService::SetRatingOpen(bool open) {
  writer_->Call([&](Store& store) { StoreRatingOpen(store, open); });
  const std::unique_lock lock(mutex_);
  rules_.ratingOpen = open;
}

void RatingService::SetVersionOfApp(int version) {
  writer_->Call([&](Store& store) { StoreVersionOfApp(store, version); });
  const std::unique_lock lock(mutex_);
  rules_.versionOfApp = version;
}

int RatingService::PublishQuestions(const std::string& plainJson) {
  const int64_t now = clock_->NowMs();
  const auto [version, latest] = writer_->Call([&](Store& store) {
    const int published = PublishQuestionList(store, plainJson, now);
    return std::make_pair(published, store.LatestQuestions());
  });
  // Prepared before taking the lock, so readers do not wait for it.
  Questions questions = PrepareQuestions(latest);
  {
    const std::unique_lock lock(mutex_);
    // Two publications may get here in either order: with version 8 in memory, a late 7 is
    // dropped.
    if (questions.version >= questions_.version) questions_ = std::move(questions);
  }
  ServerLog::Info("question list version " + std::to_string(version) + " published");
  return version;
}

std::vector<QuestionRelease> RatingService::QuestionReleases() {
  // Comes from the store through the writer; the caller waits for it without holding mutex_.
  return writer_->Call([](Store& store) { return store.QuestionReleases(); });
}

std::vector<WinnerRecord> RatingService::Winners() {
  return writer_->Call([](Store& store) { return store.Winners(); });
}

std::vector<PeriodRecord> RatingService::Periods() {
  return writer_->Call([](Store& store) { return store.Periods(); });
}

ScoreRefusals RatingService::RefusedScores() {
  const std::shared_lock lock(mutex_);
  return refusals_;
}

std::size_t RatingService::PlayerCount() {
  const std::shared_lock lock(mutex_);
  return players_.size();
}

}  // namespace server
