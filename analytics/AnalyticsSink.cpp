/*
 * Keeps one list of sinks per service behind a single mutex and passes each report to the sinks of
 * its service in the order they were added. The lock is held only while the list is copied, so the
 * sinks themselves run without it. The copy shares ownership, which keeps a sink alive to the end
 * of a report even if it is removed meanwhile.
 */
#include "analytics/AnalyticsSink.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace analytics {
namespace {

using SinkList = std::vector<std::shared_ptr<AnalyticsSink>>;

struct Registry {
  std::mutex mutex;
  SinkList mobile;
  SinkList social;

  // The caller must hold the mutex for as long as it uses the returned reference.
  SinkList& For(Service service) { return service == Service::Mobile ? mobile : social; }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// A copy of the list, so a sink may add or remove sinks while it is called.
SinkList Snapshot(Service service) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.For(service);
}

}  // namespace

void AnalyticsSinks::Add(Service service, std::shared_ptr<AnalyticsSink> sink) {
  if (!sink) return;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.For(service).push_back(std::move(sink));
}

void AnalyticsSinks::Remove(Service service, const AnalyticsSink* sink) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Matches by address, so a sink added twice loses both entries, and a pointer that was never
  // added removes nothing.
  std::erase_if(registry.For(service), [sink](const auto& entry) { return entry.get() == sink; });
}

std::size_t AnalyticsSinks::Count(Service service) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.For(service).size();
}

void AnalyticsSinks::Clear() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.mobile.clear();
  registry.social.clear();
}

void AnalyticsSinks::LogEvent(Service service, std::string_view name, const EventParams& params) {
  for (const auto& sink : Snapshot(service)) sink->LogEvent(name, params);
}

void AnalyticsSinks::Flush(Service service) {
  for (const auto& sink : Snapshot(service)) sink->Flush();
}

void AnalyticsSinks::ReportNow(std::string_view name) {
  LogEvent(Service::Mobile, name);
  Flush(Service::Mobile);
}

}  // namespace analytics
