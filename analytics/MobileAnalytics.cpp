#include "analytics/MobileAnalytics.h"

#include <mutex>

#include "analytics/AnalyticsSink.h"

namespace analytics {
namespace {

std::mutex sharedMutex;
std::shared_ptr<MobileAnalytics> shared;

}  // namespace

MobileAnalytics& MobileAnalytics::Shared() {
  std::lock_guard lock(sharedMutex);
  if (!shared) shared = std::make_shared<SinkMobileAnalytics>();
  return *shared;
}

void MobileAnalytics::SetShared(std::shared_ptr<MobileAnalytics> client) {
  std::lock_guard lock(sharedMutex);
  shared = std::move(client);
}

void SinkMobileAnalytics::ReportEvent(std::string_view name) {
  AnalyticsSinks::LogEvent(Service::Mobile, name);
}

void SinkMobileAnalytics::SendBufferedEvents() { AnalyticsSinks::Flush(Service::Mobile); }

void ReportAndSend(std::string_view name) {
  MobileAnalytics& client = MobileAnalytics::Shared();
  client.ReportEvent(name);
  client.SendBufferedEvents();
}

}  // namespace analytics
