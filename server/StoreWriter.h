#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "server/Store.h"

namespace server {

// The one thread that talks to the store. Writes are queued with what to do once they are on
// disk; the thread commits everything queued while its last commit ran in one transaction (one
// sync of the disk for the whole group), then calls each write's `done`, in queue order. Other
// work on the store (the operator's reads, a check for changes made elsewhere) runs on the same
// thread between commits, in queue order with the writes. A period's end goes in a commit of its
// own.
//
// A commit that fails is tried again, with a growing pause, until it succeeds: the writes are
// already in the rules' memory and their calls are still waiting, so none of them is answered
// before it is on disk, and none is lost while the server runs. Meanwhile Healthy() is false.
class StoreWriter {
 public:
  // Called once the write is on disk (nullptr) or could not be stored. On the writer's thread:
  // keep it short (hand the answer to another thread).
  using Written = std::function<void(std::exception_ptr)>;

  struct Options {
    std::chrono::milliseconds refreshEvery{1000};
    std::size_t maxBatch = 4096;
  };
  // What the writer's thread reports to the rules, on that thread.
  struct Hooks {
    // About once every `refreshEvery`, when the store says another process wrote to it.
    std::function<void(Store&)> changedElsewhere;
    // A period's end the store refused because another server on the database ended it
    // first (PeriodEndedElsewhere): nothing of it was written.
    std::function<void(Store&)> periodEndedElsewhere;
    // A player's write the store refused because another server wrote the player since
    // (PlayerChangedElsewhere): its calls are refused, the rules take the stored record.
    std::function<void(Store&, int64_t playerId)> playerChangedElsewhere;
    // A new player the store refused because another server on the database registered the
    // same guid first (PlayerRegisteredElsewhere): `stored` is that server's record, which
    // the rules take in place of their own; the registration is answered as done.
    std::function<void(PlayerRecord stored)> playerRegisteredElsewhere;
  };
  StoreWriter(Store& store, Hooks hooks, Options options);
  StoreWriter(Store& store, Hooks hooks) : StoreWriter(store, std::move(hooks), Options{}) {}
  // Commits what is queued, then stops the thread.
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  // Queues a write; `done` (may be empty) follows its commit.
  void Queue(StoreWrite write, Written done);
  // `done` follows the commit of everything queued before it (a call that changed nothing is
  // answered no sooner than the changes it saw).
  void After(Written done);
  // Something that the thread drops after the next commit: large structures retired by the rules
  // are freed here, not under their lock.
  void Retire(std::shared_ptr<void> garbage);

  // Runs `work(store)` on the writer's thread after everything queued before it and waits for
  // its result (or exception). Never call it from the writer's thread or while holding a lock
  // that `changedElsewhere` takes.
  template <class F>
  auto Call(F&& work) -> std::invoke_result_t<F&, Store&> {
    using R = std::invoke_result_t<F&, Store&>;
    std::packaged_task<R(Store&)> task(std::forward<F>(work));
    auto result = task.get_future();
    Submit([&task](Store& store) { task(store); });
    return result.get();
  }
  // Waits until everything queued so far is committed and its `done` has run.
  void Flush();

  // False while commits fail, or when the last look at the store (once a second) failed.
  bool Healthy() const;

 private:
  struct PendingWrite {
    std::optional<StoreWrite> write;
    Written done;
  };
  using Job = std::function<void(Store&)>;
  using Item = std::variant<PendingWrite, Job, std::shared_ptr<void>>;

  void Submit(Job job);
  void Run();
  void CommitBatch(std::vector<PendingWrite>& batch);
  static std::vector<Written> TakeOut(std::vector<PendingWrite>& batch, std::vector<StoreWrite>& writes,
                                      const std::function<bool(const StoreWrite&)>& leaves);
  bool TakeOutLostRegistrations(std::vector<PendingWrite>& batch, std::vector<StoreWrite>& writes);
  void RefreshIfDue();

  Store& store_;
  Hooks hooks_;
  Options options_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  bool stopping_ = false;
  bool healthy_ = true;      // the last commit worked
  bool lookFailed_ = false;  // the last look for changes made elsewhere failed
  std::chrono::steady_clock::time_point lastRefresh_;
  std::thread thread_;
};

}  // namespace server
