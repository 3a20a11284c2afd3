/*
 * Checks the engine's services from outside: futures and their callbacks, the main dispatcher,
 * events, seeded random numbers and the log. The future tests share one path: a promise is
 * completed, nothing moves yet, and RunPending on the main dispatcher then resumes the waiting
 * coroutine or runs the callback. That dispatcher, the random generator and the log are global, so
 * tests clear or reseed them before relying on their contents.
 */
#include <gtest/gtest.h>

#include <coroutine>
#include <thread>

#include "engine/Dispatcher.h"
#include "engine/Event.h"
#include "engine/Future.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace {

// A bare coroutine that starts at once and is destroyed by its owner: enough to
// watch a future resume (or not resume) its waiter.
struct Probe {
  struct promise_type {
    Probe get_return_object() { return Probe{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    // Staying suspended at the end keeps the frame alive for the destructor's destroy(); a
    // coroutine that ran off its end would free its own frame, and destroy() would then free it
    // twice.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }
  };
  explicit Probe(std::coroutine_handle<promise_type> h) : handle(h) {}
  // Emptying the source leaves one owner of the frame, so only one destructor destroys it.
  Probe(Probe&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
  ~Probe() {
    if (handle) handle.destroy();
  }
  std::coroutine_handle<promise_type> handle;
};

// The future is taken by value and so lives in the coroutine's frame, while out and error are
// references: the caller's variables must outlive any resumption.
Probe AwaitInto(engine::Future<int> future, int& out, std::string& error) {
  try {
    out = co_await future;
  } catch (const engine::AsyncError& failure) {
    error = failure.what();
  }
}

class FutureTest : public ::testing::Test {
 protected:
  // Main() is shared by the tests, so work left by one could otherwise run in the next, after the
  // locals it refers to are gone.
  void SetUp() override { engine::Dispatcher::Main().Clear(); }
  void TearDown() override { engine::Dispatcher::Main().Clear(); }
};

TEST_F(FutureTest, AwaitingResumesOnlyWhenTheMainThreadRunsThePending) {
  engine::Promise<int> promise;
  int out = 0;
  std::string error;
  Probe probe = AwaitInto(promise.GetFuture(), out, error);

  std::thread worker([&] { promise.SetValue(42); });
  // Joining first makes the check certain: the value has been set by now, so out can be 0 only
  // because the resumption is still waiting for RunPending.
  worker.join();
  EXPECT_EQ(out, 0) << "a completion from another thread must wait for the main thread";

  engine::Dispatcher::Main().RunPending();
  EXPECT_EQ(out, 42);
  EXPECT_TRUE(error.empty());
}

TEST_F(FutureTest, FailureThrowsIntoTheFlowAndTheFirstCompletionWins) {
  engine::Promise<int> promise;
  int out = 0;
  std::string error;
  Probe probe = AwaitInto(promise.GetFuture(), out, error);
  promise.SetError("hub error");
  // The promise already holds the error, so this value is dropped: out keeps its 0 and the waiter
  // sees only the exception.
  promise.SetValue(7);
  engine::Dispatcher::Main().RunPending();
  EXPECT_EQ(error, "hub error");
  EXPECT_EQ(out, 0);
}

TEST_F(FutureTest, ACompletedFutureDoesNotSuspend) {
  int out = 0;
  std::string error;
  Probe probe = AwaitInto(engine::MakeReadyFuture(5), out, error);
  EXPECT_EQ(out, 5);
}

TEST_F(FutureTest, ALateCompletionResumesNothingAfterTheFlowIsDestroyed) {
  engine::Promise<int> promise;
  int out = 0;
  std::string error;
  { Probe probe = AwaitInto(promise.GetFuture(), out, error); }
  // The probe's scope has closed and its frame is destroyed. The completion still queues one piece
  // of work, hence the count of 1, but that work finds no waiter to resume.
  promise.SetValue(1);
  EXPECT_EQ(engine::Dispatcher::Main().RunPending(), 1u);
  EXPECT_EQ(out, 0);
}

TEST_F(FutureTest, CallbacksRunOnTheMainThreadWithTheResult) {
  engine::Promise<void> promise;
  auto future = promise.GetFuture();
  int calls = 0;
  future.OnComplete([&](const engine::Future<void>& done) {
    EXPECT_FALSE(done.HasError());
    ++calls;
  });
  promise.SetValue();
  EXPECT_EQ(calls, 0);
  engine::Dispatcher::Main().RunPending();
  EXPECT_EQ(calls, 1);

  // The future has completed already, yet the callback still goes through the dispatcher and needs
  // another RunPending.
  future.OnComplete([&](const engine::Future<void>&) { ++calls; });
  engine::Dispatcher::Main().RunPending();
  EXPECT_EQ(calls, 2) << "a callback added after completion still runs";
}

TEST(DispatcherTest, WorkPostedWhileRunningWaitsForTheNextRun) {
  auto& dispatcher = engine::Dispatcher::Main();
  dispatcher.Clear();
  std::vector<int> order;
  dispatcher.Post([&] {
    order.push_back(1);
    dispatcher.Post([&] { order.push_back(3); });
  });
  dispatcher.Post([&] { order.push_back(2); });
  // The run covers the two items queued when it began. The item posted by the first of them is
  // left for the second run, so work that reposts itself cannot hold up a frame for ever.
  EXPECT_EQ(dispatcher.RunPending(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(dispatcher.RunPending(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EventTest, RaiseCallsASnapshotInSubscriptionOrder) {
  engine::Event<float> event;
  std::vector<std::string> calls;
  // Captured by reference because the first handler is written before the second subscription, and
  // so its id, exists.
  engine::Subscription second = 0;
  event.Subscribe([&](float v) {
    calls.push_back("first " + std::to_string(static_cast<int>(v)));
    event.Unsubscribe(second);
    event.Subscribe([&](float) { calls.push_back("late"); });
  });
  second = event.Subscribe([&](float) { calls.push_back("second"); });

  event.Raise(3.0f);
  // The first handler removes "second" and adds "late" during the raise, but neither change
  // touches the snapshot being called. The next raise sees both; it adds another "late" too, which
  // again has to wait, so just one is recorded.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 3", "second"}));
  calls.clear();
  event.Raise(1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "late"}));
}

TEST(EventTest, SubscribingFromManyThreadsLosesNothing) {
  engine::Event<> event;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) event += [] {};
    });
  }
  for (auto& thread : threads) thread.join();
  // 8 threads times 100 subscriptions; a lost update between threads would leave fewer than 800.
  EXPECT_EQ(event.Count(), 800u);
}

TEST(RandomTest, SeededRangesRepeatAndStayInBounds) {
  engine::Random::Seed(7);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(engine::Random::Range(0, 3));
  engine::Random::Seed(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(engine::Random::Range(0, 3), first[i]);
  for (int v : first) {
    EXPECT_GE(v, 0);
    // The upper bound is exclusive: Range(0, 3) gives 0, 1 or 2. An empty range such as Range(5,
    // 5) gives its lower bound.
    EXPECT_LT(v, 3);
  }
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
}

TEST(LogTest, KeepsLinesAndFindsFragments) {
  engine::Log::Clear();
  engine::Log::Info("Нет конекта");
  engine::Log::Error("flow failed");
  EXPECT_TRUE(engine::Log::Contains("Нет конекта"));
  EXPECT_TRUE(engine::Log::Contains("flow failed"));
  EXPECT_FALSE(engine::Log::Contains("absent"));
  // Ten lines more than the log holds, so the size can match kMaxLines only if lines are dropped.
  for (std::size_t i = 0; i < engine::Log::kMaxLines + 10; ++i) engine::Log::Info("x");
  EXPECT_EQ(engine::Log::Lines().size(), engine::Log::kMaxLines);
  engine::Log::Clear();
}

}  // namespace

namespace {

TEST(FutureLifetimeTest, AnUnansweredFutureWithACallbackIsFreedWithItsPromise) {
  std::weak_ptr<int> watched;
  {
    engine::Promise<int> promise;
    auto token = std::make_shared<int>(0);
    watched = token;
    // The callback owns a copy of token, and the local one ends with the scope. The weak pointer
    // can therefore expire only if the never-called callback is freed along with the promise.
    promise.GetFuture().OnComplete([token](const engine::Future<int>&) {});
  }
  EXPECT_TRUE(watched.expired()) << "the callback kept its own future's state alive";
}

}  // namespace
