#include "server/StoreWriter.h"

#include <algorithm>
#include <string>

#include "server/HubError.h"
#include "server/ServerLog.h"

namespace server {

StoreWriter::StoreWriter(Store& store, Hooks hooks, Options options)
    : store_(store),
      hooks_(std::move(hooks)),
      options_(options),
      lastRefresh_(std::chrono::steady_clock::now()) {
  thread_ = std::thread([this] { Run(); });
}

StoreWriter::~StoreWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void StoreWriter::Queue(StoreWrite write, Written done) {
  {
    const std::lock_guard lock(mutex_);
    queue_.emplace_back(PendingWrite{std::move(write), std::move(done)});
  }
  wake_.notify_one();
}

void StoreWriter::After(Written done) {
  {
    const std::lock_guard lock(mutex_);
    queue_.emplace_back(PendingWrite{std::nullopt, std::move(done)});
  }
  wake_.notify_one();
}

void StoreWriter::Retire(std::shared_ptr<void> garbage) {
  {
    const std::lock_guard lock(mutex_);
    queue_.emplace_back(std::move(garbage));
  }
  wake_.notify_one();
}

void StoreWriter::Submit(Job job) {
  {
    const std::lock_guard lock(mutex_);
    queue_.emplace_back(std::move(job));
  }
  wake_.notify_one();
}

void StoreWriter::Flush() {
  Call([](Store&) {});
}

bool StoreWriter::Healthy() const {
  const std::lock_guard lock(mutex_);
  return healthy_ && !lookFailed_;
}

void StoreWriter::Run() {
  std::vector<PendingWrite> batch;
  for (;;) {
    std::deque<Item> items;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, options_.refreshEvery, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty() && stopping_) return;
      items.swap(queue_);
    }
    // Writes next to each other go in one commit; other work waits for the writes before it.
    for (Item& item : items) {
      if (auto* write = std::get_if<PendingWrite>(&item)) {
        const bool rollover = write->write && std::holds_alternative<RolloverWrite>(*write->write);
        if (rollover) CommitBatch(batch);
        batch.push_back(std::move(*write));
        if (rollover || batch.size() >= options_.maxBatch) CommitBatch(batch);
        continue;
      }
      CommitBatch(batch);
      if (auto* job = std::get_if<Job>(&item)) (*job)(store_);
      // Retired garbage goes here, with the item.
    }
    CommitBatch(batch);
    items.clear();
    RefreshIfDue();
  }
}

void StoreWriter::CommitBatch(std::vector<PendingWrite>& batch) {
  if (batch.empty()) return;
  std::vector<StoreWrite> writes;
  writes.reserve(batch.size());
  for (PendingWrite& pending : batch)
    if (pending.write) writes.push_back(std::move(*pending.write));
  auto pause = std::chrono::milliseconds(10);
  int failures = 0;
  const auto started = std::chrono::steady_clock::now();
  // A commit that failed is tried again after a pause that grows; true when the server stops
  // meanwhile.
  auto failed = [&](const std::exception& e) {
    if (failures++ == 0)
      ServerLog::Error(std::string("storing ") + std::to_string(writes.size()) +
                       " writes failed; trying again until it works: " + e.what());
    {
      std::unique_lock lock(mutex_);
      healthy_ = false;
      // A server that stops gives up: what was not stored is not answered either.
      if (wake_.wait_for(lock, pause, [this] { return stopping_; })) {
        const auto error = std::make_exception_ptr(StoreError("the server stopped before storing"));
        lock.unlock();
        for (PendingWrite& pending : batch)
          if (pending.done) pending.done(error);
        batch.clear();
        return true;
      }
    }
    pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    return false;
  };
  for (;;) {
    try {
      if (!writes.empty()) store_.Commit(writes);
      break;
    } catch (const PlayerChangedElsewhere& e) {
      // The same player's call on another server at the same moment: this server's writes
      // of the player were decided on an older record. They leave the batch, refused; the
      // rest is tried again at once.
      const auto error = std::make_exception_ptr(
          HubError("The player's record changed on another server at the same moment; nothing was changed. "
                   "Try again."));
      for (Written& done : TakeOut(batch, writes, [&](const StoreWrite& write) {
             const auto* player = std::get_if<PlayerWrite>(&write);
             return player && !player->insert && player->player.id == e.playerId;
           }))
        if (done) done(error);
      try {
        if (hooks_.playerChangedElsewhere) hooks_.playerChangedElsewhere(store_, e.playerId);
      } catch (const std::exception& taken) {
        ServerLog::Error(std::string("taking a player another server wrote failed: ") + taken.what());
      }
      continue;
    } catch (const PlayerRegisteredElsewhere& e) {
      // The same guid registered on another server at the same moment: ours leave the batch
      // and the rest is tried again at once. If none is found stored, it is an error as any.
      if (TakeOutLostRegistrations(batch, writes)) continue;
      if (failed(e)) return;
    } catch (const PeriodEndedElsewhere&) {
      // Only a period's end, alone in its commit, is refused so: take the other's instead.
      try {
        if (hooks_.periodEndedElsewhere) hooks_.periodEndedElsewhere(store_);
      } catch (const std::exception& e) {
        ServerLog::Error(std::string("taking the period another server ended failed: ") + e.what());
      }
      break;
    } catch (const std::exception& e) {
      if (failed(e)) return;
    }
  }
  // A period's end with many players is one; the writes behind it wait meanwhile.
  if (const auto took = std::chrono::steady_clock::now() - started;
      took > std::chrono::seconds(1) && failures == 0)
    ServerLog::Info("a commit of " + std::to_string(writes.size()) + " writes took " +
                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
                    " ms");
  if (failures > 0) {
    ServerLog::Info("storing works again after " + std::to_string(failures) + " failed commits");
    const std::lock_guard lock(mutex_);
    healthy_ = true;
  }
  for (PendingWrite& pending : batch)
    if (pending.done) pending.done(nullptr);
  batch.clear();
}

// Takes the batch's writes that `leaves` picks out of both the batch and `writes` (the batch's
// writes, in order, moved out of it for the commit); returns their answers.
std::vector<StoreWriter::Written> StoreWriter::TakeOut(std::vector<PendingWrite>& batch,
                                                       std::vector<StoreWrite>& writes,
                                                       const std::function<bool(const StoreWrite&)>& leaves) {
  std::vector<Written> taken;
  std::vector<StoreWrite> kept;
  std::vector<PendingWrite> keptBatch;
  std::size_t next = 0;
  for (PendingWrite& pending : batch) {
    if (pending.write) {
      StoreWrite& write = writes[next++];
      if (leaves(write)) {
        taken.push_back(std::move(pending.done));
        continue;
      }
      kept.push_back(std::move(write));
    }
    keptBatch.push_back(std::move(pending));
  }
  batch.swap(keptBatch);
  writes.swap(kept);
  return taken;
}

// After a PlayerRegisteredElsewhere (nothing of the commit written): the batch's new players
// whose guid is stored now were registered by another server first. Each leaves the batch with
// the writes our rules made on it since (decided on a player that was never stored: refused as
// a same-player conflict); the rules take the stored player; the registration is answered as
// that of a player already registered. False when none is found (or the store does not answer).
bool StoreWriter::TakeOutLostRegistrations(std::vector<PendingWrite>& batch,
                                           std::vector<StoreWrite>& writes) {
  std::vector<PlayerRecord> stored;
  std::vector<int64_t> lostIds;
  try {
    for (const StoreWrite& write : writes) {
      const auto* player = std::get_if<PlayerWrite>(&write);
      if (!player || !player->insert) continue;
      if (auto found = store_.LoadPlayerIfNewer(player->player.guid, -1)) {
        stored.push_back(std::move(*found));
        lostIds.push_back(player->player.id);
      }
    }
  } catch (const StoreError&) {
    return false;
  }
  if (stored.empty()) return false;
  const auto refused = std::make_exception_ptr(HubError(
      "The player's record changed on another server at the same moment; nothing was changed. Try again."));
  std::vector<std::pair<Written, std::exception_ptr>> answers;
  std::vector<bool> inserts;
  auto taken = TakeOut(batch, writes, [&](const StoreWrite& write) {
    const auto* player = std::get_if<PlayerWrite>(&write);
    const bool lost = player && std::find(lostIds.begin(), lostIds.end(), player->player.id) != lostIds.end();
    if (lost) inserts.push_back(player->insert);
    return lost;
  });
  for (std::size_t i = 0; i < taken.size(); ++i)
    answers.emplace_back(std::move(taken[i]), inserts[i] ? nullptr : refused);
  for (PlayerRecord& record : stored) {
    ServerLog::Info("player " + std::to_string(record.id) +
                    " was registered by another server at the same moment");
    try {
      if (hooks_.playerRegisteredElsewhere) hooks_.playerRegisteredElsewhere(std::move(record));
    } catch (const std::exception& taken) {
      ServerLog::Error(std::string("taking a player another server registered failed: ") + taken.what());
    }
  }
  // Answered once the rules hold the stored player: the caller's next call finds it.
  for (auto& [done, error] : answers)
    if (done) done(error);
  return true;
}

void StoreWriter::RefreshIfDue() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRefresh_ < options_.refreshEvery) return;
  lastRefresh_ = now;
  bool changed = false;
  try {
    changed = store_.ChangedElsewhere();
    const std::lock_guard lock(mutex_);
    lookFailed_ = false;
  } catch (const std::exception& e) {
    const std::lock_guard lock(mutex_);
    if (!lookFailed_) ServerLog::Error(std::string("the database does not answer: ") + e.what());
    lookFailed_ = true;
    return;
  }
  try {
    if (changed && hooks_.changedElsewhere) hooks_.changedElsewhere(store_);
  } catch (const std::exception& e) {
    ServerLog::Error(std::string("reading the operator's changes failed: ") + e.what());
  }
}

}  // namespace server
