#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

#include "server/ConnectionRegistry.h"
#include "server/HubMethods.h"
#include "server/Settings.h"
#include "server/WebRoutes.h"

namespace server {

class Metrics;
class RatingService;
class WebSocketSession;

// What the transport's sessions share with the server object that owns them; it outlives them.
struct TransportContext {
  Settings settings;
  RatingService* rating = nullptr;
  Metrics* metrics = nullptr;
  std::unique_ptr<HubMethods> methods;
  std::unique_ptr<WebRoutes> routes;
  ConnectionRegistry connections;

  std::mutex sessionsMutex;
  std::list<std::weak_ptr<WebSocketSession>> sessions;
  std::atomic<bool> stopping{false};
};

}  // namespace server
