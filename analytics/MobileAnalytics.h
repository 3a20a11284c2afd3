#pragma once
// The mobile analytics service's client: plain named events, buffered until sent.
//
// The game reaches it through Shared(). The standing client hands every event to the
// sinks of Service::Mobile (the events file in the app, a recorder in tests).

#include <memory>
#include <string_view>

namespace analytics {

class MobileAnalytics {
 public:
  virtual ~MobileAnalytics() = default;

  virtual void ReportEvent(std::string_view name) = 0;
  // Sends what is buffered now. Never waits for the sending.
  virtual void SendBufferedEvents() = 0;

  // The shared reporter.
  static MobileAnalytics& Shared();
  // Replaces the shared reporter (nullptr brings back the standing one).
  static void SetShared(std::shared_ptr<MobileAnalytics> client);
};

// The standing client: forwards to AnalyticsSinks for Service::Mobile.
class SinkMobileAnalytics final : public MobileAnalytics {
 public:
  void ReportEvent(std::string_view name) override;
  void SendBufferedEvents() override;
};

// The usual report: the event, then the buffer sent at once.
void ReportAndSend(std::string_view name);

}  // namespace analytics
