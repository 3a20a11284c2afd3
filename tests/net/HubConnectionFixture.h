#pragma once
// The fixture of the HubConnection tests: a HubConnection made on demand against a
// scripted LoopbackPeer, and the steps most tests take (connect, read an invocation,
// complete it).
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "net/HubConnection.h"
#include "tests/net/LoopbackPeer.h"
#include "tests/support/AwaitFuture.h"

namespace nettest {

class HubConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Dispatcher::Main().Clear();
    engine::Log::Clear();
    peer.RouteNegotiate("/hub");
  }

  void TearDown() override {
    hub.reset();
    engine::Dispatcher::Main().RunPending();
  }

  net::HubConnection& Hub() {
    if (!hub) {
      hub = std::make_unique<net::HubConnection>(peer.BaseUrl() + "/hub", options);
    }
    return *hub;
  }

  // Starts and returns the start's error ("" on success).
  std::string StartHub() {
    auto started = Hub().Start();
    EXPECT_TRUE(testsupport::AwaitFuture(started));
    return started.HasError() ? started.Error() : std::string();
  }

  void Connect() {
    ASSERT_EQ(StartHub(), "");
    ASSERT_EQ(Hub().State(), net::HubConnectionState::Connected);
  }

  // The next invocation the peer received.
  nlohmann::json NextInvocation() {
    auto message = peer.Next();
    EXPECT_TRUE(message.has_value()) << "the peer received no invocation";
    return message.value_or(nlohmann::json::object());
  }

  void Complete(const nlohmann::json& invocation, const nlohmann::json& fields) {
    nlohmann::json completion = {{"type", 3}, {"invocationId", invocation.at("invocationId")}};
    completion.update(fields);
    peer.Send(completion);
  }

  LoopbackPeer peer;
  net::HubConnectionOptions options;
  std::unique_ptr<net::HubConnection> hub;
};

}  // namespace nettest
