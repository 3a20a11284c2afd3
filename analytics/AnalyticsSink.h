#pragma once
// Where the game's analytics reports go. The game reports to two outside services:
// the mobile analytics service (plain named events, buffered until sent) and the
// social network's app-events service (named events with optional string parameters).
// Each service has a class-level list of sinks; a report goes to every sink of its service.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace analytics {

using EventParams = std::map<std::string, std::string>;

enum class Service {
  Mobile,  // the mobile analytics service
  Social,  // the social network's app events
};

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void LogEvent(std::string_view name, const EventParams& params) = 0;
  // Sends what is buffered now; a sink without a buffer does nothing.
  virtual void Flush() {}
};

class AnalyticsSinks {
 public:
  AnalyticsSinks() = delete;

  static void Add(Service service, std::shared_ptr<AnalyticsSink> sink);
  static void Remove(Service service, const AnalyticsSink* sink);
  static std::size_t Count(Service service);
  // Drops every sink of both services (tests and a fresh launch).
  static void Clear();

  static void LogEvent(Service service, std::string_view name, const EventParams& params = {});
  static void Flush(Service service);
  // The mobile service's usual report: the event, then its buffer sent at once.
  static void ReportNow(std::string_view name);
};

}  // namespace analytics
