/*
 * Holds the shared mobile client and the standing one that forwards to the mobile sinks. The
 * shared client is made on first use, and again on the next use after SetShared(nullptr).
 */
#include "analytics/MobileAnalytics.h"

#include <mutex>

#include "analytics/AnalyticsSink.h"

namespace analytics {
namespace {

std::mutex analyticsMutex;
std::shared_ptr<MobileAnalytics> analyticsShared;

}  // namespace

MobileAnalytics& MobileAnalytics::Shared() {
  std::lock_guard lock(analyticsMutex);
  if (!analyticsShared) analyticsShared = std::make_shared<SinkMobileAnalytics>();
  // The lock covers the pointer, not the use of the reference, so replace the client only while
  // nobody is reporting through it.
  return *analyticsShared;
}

void MobileAnalytics::SetShared(std::shared_ptr<MobileAnalytics> client) {
  std::lock_guard lock(analyticsMutex);
  analyticsShared = std::move(client);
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
