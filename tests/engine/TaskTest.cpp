/*
 * Checks coroutine flows that belong to components: how they start, wait, fail and end with their
 * object. A test starts a flow, completes a promise by hand in place of a server, then steps
 * frames, since a waiting flow moves on only inside a frame. The component's journal shows how far
 * the flow got, and the Flows counts show whether it is still held.
 */
#include <gtest/gtest.h>

#include <optional>

#include "EngineFixture.h"
#include "engine/Delay.h"
#include "engine/Flows.h"
#include "engine/Future.h"
#include "engine/Task.h"

using namespace engine;
using enginetest::EngineTest;
using Journal = std::vector<std::string>;

namespace {

// Stands for a server client: each call hands back a future the test completes.
struct FakeServer {
  // A promise takes one completion, so each of these answers once; the fixture gives every test a
  // fresh server.
  Promise<int> rating;
  Promise<void> ack;
  Future<int> GetRating() { return rating.GetFuture(); }
  Future<void> Reduce() { return ack.GetFuture(); }
};

class Client : public Component {
 public:
  FakeServer* server = nullptr;
  Journal log;
  std::optional<int> rating;

  // A child task between the flow and the future, so an answer or an error has to pass through two
  // coroutines to reach Flow.
  Task<int> FetchDoubled() {
    const int value = co_await server->GetRating();
    co_return value * 2;
  }

  // Each line is logged just after the await before it, so the last entry tells which await the
  // flow is held at.
  Task<void> Flow() {
    log.push_back("start");
    rating = co_await FetchDoubled();
    log.push_back("rating");
    co_await server->Reduce();
    log.push_back("reduced");
  }
};

class ClientFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    client = &GameObject::Create("client").AddComponent<Client>();
    // The client keeps a plain pointer to the fixture's member, which must stay in place while a
    // flow may still call it.
    client->server = &server;
  }
  FakeServer server;
  Client* client = nullptr;
};

}  // namespace

TEST_F(ClientFixture, FlowResumesOnTheMainThreadFrameAfterFrame) {
  client->StartFlow(client->Flow());
  // StartFlow runs the flow up to its first real wait at once: "start" is there before any frame
  // has passed.
  EXPECT_EQ(client->log, (Journal{"start"}));
  Frames(3);
  EXPECT_EQ(client->log.size(), 1u);

  server.rating.SetValue(21);  // as if from the network thread
  EXPECT_EQ(client->log.size(), 1u);
  Frames(1);  // the dispatcher phase resumes the flow
  // 21 from the server, doubled by FetchDoubled.
  EXPECT_EQ(client->rating, 42);
  EXPECT_EQ(client->log.back(), "rating");

  server.ack.SetValue();
  Frames(1);
  EXPECT_EQ(client->log.back(), "reduced");
  EXPECT_EQ(Flows::CountFor(*client), 0u);
}

TEST_F(ClientFixture, FailedAwaitEndsTheFlowThereWithALogLine) {
  client->StartFlow(client->Flow());
  server.rating.SetError("Invocation failed: GetRating");
  Frames(1);
  // The error is thrown at the await inside FetchDoubled and passes on through Flow, which has no
  // handler. The assignment to rating and the lines after it are skipped, and the flow is dropped.
  EXPECT_EQ(client->log, (Journal{"start"}));
  EXPECT_FALSE(client->rating.has_value());
  EXPECT_TRUE(Log::Contains("Invocation failed: GetRating"));
  EXPECT_EQ(Flows::Count(), 0u);
}

TEST_F(ClientFixture, AlreadyCompletedFuturesDoNotSuspend) {
  struct Quick : Component {
    int got = 0;
    Task<void> Run() { got = co_await MakeReadyFuture(7); }
  };
  Quick& quick = GameObject::Create("quick").AddComponent<Quick>();
  quick.StartFlow(quick.Run());
  Frames(1);
  EXPECT_EQ(quick.got, 7);
}

TEST_F(ClientFixture, DestroyingTheOwnerMidFlowMeansNoResumption) {
  client->StartFlow(client->Flow());
  // The flow goes with its object by the end of the next frame. From there on client points to a
  // destroyed component, so the last check looks the object up by name instead.
  Destroy(client->gameObject());
  Frames(1);
  EXPECT_EQ(Flows::Count(), 0u);
  server.rating.SetValue(5);  // completes after the flow's frames are gone
  Frames(2);                  // resumes nothing (a crash here would be a use after free)
  EXPECT_EQ(GameObject::Find("client"), nullptr);
}

// The same, seen without a sanitizer: the flow's frame is freed with its object
// (its locals end), the future no longer names it, and the late answer resumes nothing.
TEST_F(EngineTest, ADestroyedFlowIsNeverResumed) {
  // Lives as a local inside the coroutine's frame, so its destructor runs when that frame is
  // destroyed, even halfway through. The flag it writes to belongs to the test and outlives the
  // frame.
  struct Witness {
    bool* ended;
    ~Witness() { *ended = true; }
  };
  struct Waiter : Component {
    Journal* journal = nullptr;
    bool* frameEnded = nullptr;
    Task<void> Run(Future<int> answer) {
      Witness witness{frameEnded};
      journal->push_back("asked");
      const int value = co_await answer;
      journal->push_back("answered " + std::to_string(value));
    }
  };
  Journal journal;  // outlives the object: a resumption would still be written here
  bool frameEnded = false;
  Promise<int> promise;
  const Future<int> answer = promise.GetFuture();
  Waiter& waiter = GameObject::Create("waiter").AddComponent<Waiter>();
  waiter.journal = &journal;
  waiter.frameEnded = &frameEnded;
  waiter.StartFlow(waiter.Run(answer));
  Frames(1);
  // Makes sure the flow really is waiting on the future; otherwise the checks after Destroy could
  // pass without testing anything.
  ASSERT_TRUE(answer.Awaited());

  Destroy(waiter.gameObject());
  Frames(1);
  EXPECT_TRUE(frameEnded);
  // Destroying the frame also withdrew the waiter from the future, which is why the SetValue below
  // has nothing to resume.
  EXPECT_FALSE(answer.Awaited());
  EXPECT_EQ(Flows::Count(), 0u);

  promise.SetValue(5);
  Frames(2);
  EXPECT_EQ(journal, (Journal{"asked"}));
}

TEST_F(ClientFixture, FlowsKeepRunningWhileTheirObjectIsInactive) {
  client->StartFlow(client->Flow());
  // Set inactive before the answer arrives, so the resumption itself happens on an inactive
  // object.
  client->gameObject().SetActive(false);
  server.rating.SetValue(1);
  Frames(1);
  EXPECT_EQ(client->log.back(), "rating");
}

TEST_F(EngineTest, ChildTaskFailureCanBeCaughtByItsParent) {
  struct Careful : Component {
    std::string caught;
    Task<int> Fails() {
      co_await MakeFailedFuture<int>("no connection");
      co_return 1;
    }
    Task<void> Run() {
      try {
        // The child's exception comes out at this await. As it is caught here it never leaves the
        // flow, so nothing is logged, unlike a failure that no one handles.
        co_await Fails();
      } catch (const AsyncError& e) {
        caught = e.what();
      }
    }
  };
  Careful& careful = GameObject::Create("careful").AddComponent<Careful>();
  careful.StartFlow(careful.Run());
  Frames(1);
  EXPECT_EQ(careful.caught, "no connection");
  EXPECT_FALSE(Log::Contains("no connection"));
}

TEST_F(EngineTest, FlowsWaitGameTimeWithDelay) {
  struct Waiter : Component {
    std::vector<std::string> log;
    Task<void> Run() {
      co_await Delay(0.5f);
      log.push_back("half");
      co_await Delay(0);
      log.push_back("next");
    }
  };
  Waiter& waiter = GameObject::Create("waiter").AddComponent<Waiter>();
  waiter.StartFlow(waiter.Run());
  // The half second is not over after four frames and is over on the fifth, so these counts depend
  // on the fixture's frame step.
  Frames(4);
  EXPECT_TRUE(waiter.log.empty());
  Frames(1);
  // Delay(0) still gives up the rest of the frame: "next" is missing here and appears one frame
  // later.
  EXPECT_EQ(waiter.log, (Journal{"half"}));
  Frames(1);
  EXPECT_EQ(waiter.log, (Journal{"half", "next"}));
}
