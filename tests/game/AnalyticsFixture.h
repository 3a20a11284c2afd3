/*
 * Resets the engine and the process-wide analytics state around each test, then puts one recorder
 * behind each service and a fresh social client in the shared slot. Tests trigger events through
 * the normal code and read the recorders afterwards.
 */
#pragma once
// A clean analytics world for one test: a recorder on each service, the standing clients.

#include <gtest/gtest.h>

#include <memory>

#include "analytics/AnalyticsRecorder.h"
#include "analytics/AnalyticsSink.h"
#include "analytics/FacebookManager.h"
#include "analytics/MobileAnalytics.h"
#include "analytics/SocialEvents.h"
#include "engine/Dispatcher.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace analyticstest {

class AnalyticsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Dispatcher::Main().Clear();
    engine::Log::Clear();
    engine::Time::SetTimeScale(1);
    analytics::AnalyticsSinks::Clear();
    analytics::AnalyticsSinks::Add(analytics::Service::Mobile, mobile);
    analytics::AnalyticsSinks::Add(analytics::Service::Social, social);
    analytics::MobileAnalytics::SetShared(nullptr);
    analytics::SocialEvents::SetShared(client);
  }

  // The statics outlive the test object, so the manager pointer, the sinks and the shared client
  // are all released here.
  void TearDown() override {
    engine::Engine::Reset();
    analytics::FacebookManager::Instance = nullptr;
    analytics::AnalyticsSinks::Clear();
    analytics::SocialEvents::SetShared(nullptr);
    engine::Time::SetTimeScale(1);
  }

  // The test framework builds a new fixture object per test, so recorders and client start with
  // empty counts.
  std::shared_ptr<analytics::AnalyticsRecorder> mobile = std::make_shared<analytics::AnalyticsRecorder>();
  std::shared_ptr<analytics::AnalyticsRecorder> social = std::make_shared<analytics::AnalyticsRecorder>();
  std::shared_ptr<analytics::SinkSocialEvents> client = std::make_shared<analytics::SinkSocialEvents>();
};

}  // namespace analyticstest
