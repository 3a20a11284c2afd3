/*
 * Checks how the manager starts the social client and how game events travel from the report
 * functions through it to the services. The client's start completes only in a later frame, so
 * tests that depend on it step the engine after creating the manager. What arrives is read from
 * one recorder per service, which the fixture installs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/FacebookManager.h"
#include "analytics/GameEvents.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "AnalyticsFixture.h"

namespace {

using analytics::FacebookManager;
using analytics::SinkSocialEvents;
using analyticstest::AnalyticsFixture;
using Names = std::vector<std::string>;

class FacebookManagerTest : public AnalyticsFixture {
 protected:
  // AddComponent runs the manager's start-up at once, so Instance and the client's init count can
  // be checked without a frame. A client meant to replace the shared one has to be set before this
  // call.
  FacebookManager& CreateManager() {
    return engine::GameObject::Create("FacebookManager").AddComponent<FacebookManager>();
  }
};

TEST_F(FacebookManagerTest, StartsTheClientAndActivatesTheAppOnceItIsInitialised) {
  FacebookManager& manager = CreateManager();
  EXPECT_EQ(FacebookManager::Instance, &manager);
  EXPECT_EQ(client->InitCalls(), 1);
  EXPECT_EQ(client->Activations(), 0);  // the completion comes in a later frame
  engine::Engine::Tick(0.016f);
  EXPECT_TRUE(client->IsInitialized());
  EXPECT_EQ(client->Activations(), 1);
  EXPECT_TRUE(client->AdvertiserTracking());
  EXPECT_EQ(manager.gameObject().scene(), &engine::SceneManager::persistentScene());
}

// The client is started by the test and the frame delivers its completion, so the manager finds it
// ready. It must then activate without a second start, which is why the init count stays at 1.
TEST_F(FacebookManagerTest, AnAlreadyInitialisedClientIsActivatedWithAutomaticLogging) {
  client->Init(nullptr, nullptr);
  engine::Engine::Tick(0.016f);
  CreateManager();
  EXPECT_EQ(client->InitCalls(), 1);
  EXPECT_EQ(client->Activations(), 1);
  EXPECT_TRUE(client->AutoLogAppEvents());
  EXPECT_TRUE(client->AdvertiserTracking());
}

TEST_F(FacebookManagerTest, AFailedStartIsLoggedOnceAndTheGameGoesOnWithoutItsEvents) {
  auto failing = std::make_shared<SinkSocialEvents>(/*initSucceeds=*/false);
  analytics::SocialEvents::SetShared(failing);
  FacebookManager& manager = CreateManager();
  engine::Engine::Tick(0.016f);
  // A second frame shows that the failed start is not tried again.
  engine::Engine::Tick(0.016f);
  EXPECT_EQ(failing->Activations(), 0);
  EXPECT_EQ(failing->InitCalls(), 1);
  EXPECT_TRUE(engine::Log::Contains("Failed to initialize the social network"));
  manager.EventWithString("Info");
  EXPECT_TRUE(social->Names().empty());
}

// The game stands still at time scale 0 while the client covers it and runs on at 1 afterwards.
TEST_F(FacebookManagerTest, TheClientsScreensPauseTheGameWhileTheyCoverIt) {
  CreateManager();
  client->SetGameShown(false);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  client->SetGameShown(true);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// The second manager marks itself destroyed as it is created, but its memory lasts until the end
// of the frame. The reference second must therefore not be used after the tick.
TEST_F(FacebookManagerTest, ASecondManagerLeavesTheFirstInCharge) {
  FacebookManager& first = CreateManager();
  FacebookManager& second = CreateManager();
  EXPECT_TRUE(second.gameObject().isDestroyed());  // freed at the end of the frame
  engine::Engine::Tick(0.016f);
  EXPECT_EQ(FacebookManager::Instance, &first);
  EXPECT_EQ(client->InitCalls(), 1);
}

// Four calls leave five entries, since the last two calls together log three events. No frame is
// stepped, so this also shows that events reach the recorder before the client's start has
// completed.
TEST_F(FacebookManagerTest, OperationsLogTheirAppEventsExactly) {
  FacebookManager& manager = CreateManager();
  manager.SendEvent("Level", "3", "Reached");
  manager.EventWithString("Answered the 2 question");
  manager.CreateEvent();
  manager.StandartEvent();
  const auto entries = social->Entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].name, "Reached");
  EXPECT_EQ(entries[0].params, (analytics::EventParams{{"Level", "3"}}));
  EXPECT_EQ(entries[1].name, "Answered the 2 question");
  EXPECT_TRUE(entries[1].params.empty());
  EXPECT_EQ(entries[2].name, "Тестовое событие для меня");
  EXPECT_EQ(entries[2].params, (analytics::EventParams{{"Test", "Тестовый билд"}}));
  EXPECT_EQ(entries[3].name, "Сделал событие");
  EXPECT_EQ(entries[4].name, "Сделал событие");
  EXPECT_TRUE(entries[3].params.empty() && entries[4].params.empty());
  EXPECT_TRUE(mobile->Names().empty());
}

// The events fan out differently: an answered question and both video reports go to both services,
// a started run only to the social one, and the completed question set only to the mobile one.
// That makes four names on each side and four flushes, one per mobile report.
TEST_F(FacebookManagerTest, GameEventsReachTheirServicesUnderTheirNames) {
  CreateManager();
  analytics::ReportQuestionAnswered(7);
  analytics::ReportAllQuestionsAnswered();
  analytics::ReportRunStarted();
  analytics::ReportVideoWatched(analytics::WatchedFullAd);
  analytics::ReportVideoWatched(analytics::WatchedNonFullAd);

  EXPECT_EQ(social->Names(), (Names{"Answered the 7 question", "Вход в игру", "Watched the full ad",
                                    "Watched the non-full ad"}));
  EXPECT_EQ(social->Entries()[1].params, (analytics::EventParams{{"Пусто", "Пусто 2"}}));
  EXPECT_TRUE(social->Entries()[0].params.empty());
  EXPECT_EQ(mobile->Names(), (Names{"Answered the 7 question", "The man answered all the questions",
                                    "Watched the full ad", "Watched the non-full ad"}));
  // Every report to the analytics service is followed at once by the send of its buffer.
  EXPECT_EQ(mobile->Flushes(), 4u);
  for (const auto& entry : mobile->Entries()) EXPECT_TRUE(entry.sent) << entry.name;
}

// The social path runs through the manager's Instance, which is null here. The mobile path does
// not need it, so the answered question still arrives there.
TEST_F(FacebookManagerTest, WithoutAManagerSocialReportsAreDroppedWithAWarning) {
  EXPECT_NO_THROW(analytics::ReportRunStarted());
  analytics::ReportQuestionAnswered(1);
  EXPECT_TRUE(social->Names().empty());
  EXPECT_EQ(mobile->Names(), (Names{"Answered the 1 question"}));
  EXPECT_TRUE(engine::Log::Contains("no FacebookManager"));
}

}  // namespace
