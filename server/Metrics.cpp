/*
 * Collects call, connection and commit counts in atomics and writes them out as Prometheus text.
 * The recording methods update counters and histograms from whichever thread calls them; Render
 * reads those later, adds the gauges its caller passes in and builds the page through Writer. The
 * call rate takes a separate path: Sample stores timed totals under a mutex, and CallsPerSecond
 * divides the growth between the oldest and the newest by the time between them.
 */
#include "server/Metrics.h"

#include <algorithm>
#include <charconv>

namespace server {
namespace {

// Hub calls take microseconds from memory, milliseconds with a commit; a second is trouble.
std::vector<double> CallBounds() {
  // Upper bounds in seconds. They must stay in rising order, because Histogram::Observe finds the
  // bucket by binary search.
  return {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5};
}

std::string MetricNumber(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A bucket's bound as people write it: 0.0005 rather than 5e-04.
std::string Bound(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Label values stand between double quotes, so a bare quote, backslash or line feed would break
// the sample's line: a"b becomes a\"b.
std::string Escaped(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c == '\\' || c == '"') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// Builds the page in call order. Call Family before the samples of that name, because the format
// wants a family's header ahead of its lines.
class Writer {
 public:
  void Family(const char* name, const char* type, const char* help) {
    text_ += "# HELP ";
    text_ += name;
    text_ += ' ';
    text_ += help;
    text_ += "\n# TYPE ";
    text_ += name;
    text_ += ' ';
    text_ += type;
    text_ += '\n';
  }
  // `labels` is written as given, so the caller must have escaped the values in it.
  void Sample(std::string_view name, std::string_view labels, double value) {
    text_ += name;
    if (!labels.empty()) {
      text_ += '{';
      text_ += labels;
      text_ += '}';
    }
    text_ += ' ';
    text_ += MetricNumber(value);
    text_ += '\n';
  }
  // `labels` without the bucket's own "le".
  void Histogram(const std::string& name, const std::string& labels, const Histogram::Snapshot& h) {
    // The comma is needed only when other labels come first: method="x" gives method="x",le="0.5",
    // while no labels give just le="0.5".
    const std::string prefix = labels.empty() ? "" : labels + ",";
    for (std::size_t i = 0; i < h.bounds.size(); ++i)
      Sample(name + "_bucket", prefix + "le=\"" + Bound(h.bounds[i]) + "\"",
             static_cast<double>(h.cumulative[i]));
    // Read appends one entry past the bounds, so back() exists even for a histogram without
    // bounds.
    Sample(name + "_bucket", prefix + "le=\"+Inf\"", static_cast<double>(h.cumulative.back()));
    Sample(name + "_sum", labels, h.sum);
    Sample(name + "_count", labels, static_cast<double>(h.count));
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

// bounds_ is declared before counts_, so it is already filled when its size is read here.
// make_unique starts the counters at zero; the extra one takes values above the last bound.
Histogram::Histogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), counts_(std::make_unique<std::atomic<uint64_t>[]>(bounds_.size() + 1)) {}

void Histogram::Observe(double value) {
  // Finds the first bound that is not below the value, so a value equal to a bound counts in that
  // bucket, as "le" demands. With bounds 1, 2 and 4, a 2 goes to index 1, a 3 to index 2 and a 5
  // to index 3, the +Inf bucket.
  const auto bucket =
      static_cast<std::size_t>(std::lower_bound(bounds_.begin(), bounds_.end(), value) - bounds_.begin());
  counts_[bucket].fetch_add(1, std::memory_order_relaxed);
  sum_.fetch_add(value, std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
}

Histogram::Snapshot Histogram::Read() const {
  Snapshot s;
  s.bounds = bounds_;
  // Observe raises a single bucket, so the running total is what makes them cumulative: stored
  // counts 2, 0, 3 come out as 2, 2, 5.
  uint64_t running = 0;
  for (std::size_t i = 0; i <= bounds_.size(); ++i) {
    running += counts_[i].load(std::memory_order_relaxed);
    s.cumulative.push_back(running);
  }
  // The count is the +Inf bucket, so the two always agree.
  s.count = running;
  s.sum = sum_.load(std::memory_order_relaxed);
  return s;
}

Metrics::MethodCounters::MethodCounters() : seconds(CallBounds()) {}

Metrics::Metrics(std::vector<std::string> methods)
    : names_(std::move(methods)),
      commitWrites_({1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024}),
      commitSeconds_({0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1}) {
  // Runs one past the names to make the "unknown" slot. The counters hold atomics, which cannot be
  // moved, so each set sits behind a pointer that the vector can move instead.
  for (std::size_t i = 0; i <= names_.size(); ++i) methods_.push_back(std::make_unique<MethodCounters>());
}

void Metrics::RecordCall(std::size_t method, bool ok, double seconds) {
  // With 3 names, an index of 3 or more lands in slot 3, the last one, so a large index never
  // reads past the vector.
  MethodCounters& m = *methods_[std::min(method, names_.size())];
  (ok ? m.ok : m.error).fetch_add(1, std::memory_order_relaxed);
  m.seconds.Observe(seconds);
}

void Metrics::ConnectionOpened() {
  // open_ falls again in ConnectionClosed while opened_ only grows. Each open needs exactly one
  // close, or the gauge drifts.
  open_.fetch_add(1);
  opened_.fetch_add(1);
}

void Metrics::ConnectionClosed() { open_.fetch_sub(1); }

void Metrics::RecordCommit(std::size_t writes, double seconds) {
  commits_.fetch_add(1, std::memory_order_relaxed);
  commitWrites_.Observe(static_cast<double>(writes));
  commitSeconds_.Observe(seconds);
}

// Adds the slots one after another while calls may still be recorded, so the total is not a
// snapshot of a single moment.
uint64_t Metrics::Calls() const {
  uint64_t total = 0;
  for (const auto& m : methods_)
    total += m->ok.load(std::memory_order_relaxed) + m->error.load(std::memory_order_relaxed);
  return total;
}

void Metrics::Sample(std::chrono::steady_clock::time_point now) {
  const uint64_t calls = Calls();
  const std::lock_guard lock(samplesMutex_);
  // The oldest sample goes only once the second oldest is at least ten seconds old, so the rest
  // still spans ten seconds. With one sample a second from 0 s, the one at 11 s drops the one at 0
  // s and leaves 1 s as the oldest.
  samples_.push_back({now, calls});
  // Keep ten seconds' worth, and at least two samples.
  while (samples_.size() > 2 && now - samples_[1].at >= std::chrono::seconds(10))
    samples_.erase(samples_.begin());
}

double Metrics::CallsPerSecond() const {
  const std::lock_guard lock(samplesMutex_);
  if (samples_.size() < 2) return 0;
  const auto& first = samples_.front();
  const auto& last = samples_.back();
  // With 200 calls at the oldest sample and 500 ten seconds later, the rate is 30. Two samples
  // with the same time give 0 rather than a division by zero.
  const double seconds = std::chrono::duration<double>(last.at - first.at).count();
  return seconds > 0 ? static_cast<double>(last.calls - first.calls) / seconds : 0;
}

std::string Metrics::Render(const Gauges& gauges) const {
  Writer w;
  w.Family("zumi_build_info", "gauge", "The server's version and the commit it was built from.");
  w.Sample("zumi_build_info",
           "version=\"" + Escaped(gauges.version) + "\",commit=\"" + Escaped(gauges.commit) + "\"", 1);

  w.Family("zumi_hub_connections", "gauge", "Hub connections open now.");
  w.Sample("zumi_hub_connections", "", static_cast<double>(open_.load()));
  w.Family("zumi_hub_connections_total", "counter", "Hub connections accepted since the start.");
  w.Sample("zumi_hub_connections_total", "", static_cast<double>(opened_.load()));

  // methods_ has one slot more than names_; that last index has no name to look up.
  auto methodLabel = [&](std::size_t i) {
    return "method=\"" + Escaped(i < names_.size() ? names_[i] : std::string("unknown")) + "\"";
  };
  w.Family("zumi_hub_calls_total", "counter", "Hub calls by method and outcome (error: refused or failed).");
  for (std::size_t i = 0; i < methods_.size(); ++i) {
    w.Sample("zumi_hub_calls_total", methodLabel(i) + ",outcome=\"ok\"",
             static_cast<double>(methods_[i]->ok.load(std::memory_order_relaxed)));
    w.Sample("zumi_hub_calls_total", methodLabel(i) + ",outcome=\"error\"",
             static_cast<double>(methods_[i]->error.load(std::memory_order_relaxed)));
  }
  w.Family("zumi_hub_call_duration_seconds", "histogram",
           "Time from a call's arrival to its answer, by method.");
  for (std::size_t i = 0; i < methods_.size(); ++i)
    w.Histogram("zumi_hub_call_duration_seconds", methodLabel(i), methods_[i]->seconds.Read());

  w.Family("zumi_store_commits_total", "counter", "Durable commits of the database.");
  w.Sample("zumi_store_commits_total", "", static_cast<double>(commits_.load()));
  w.Family("zumi_store_commit_writes", "histogram", "Writes carried by one commit (the batch size).");
  w.Histogram("zumi_store_commit_writes", "", commitWrites_.Read());
  w.Family("zumi_store_commit_duration_seconds", "histogram", "Time one commit takes to reach the disk.");
  w.Histogram("zumi_store_commit_duration_seconds", "", commitSeconds_.Read());

  w.Family("zumi_players", "gauge", "Registered players.");
  w.Sample("zumi_players", "", static_cast<double>(gauges.players));
  w.Family("zumi_scores_refused_total", "counter", "Scores refused by \"SetScore\", by reason.");
  w.Sample("zumi_scores_refused_total", "reason=\"implausible\"",
           static_cast<double>(gauges.refused.implausible));
  w.Sample("zumi_scores_refused_total", "reason=\"check_value\"",
           static_cast<double>(gauges.refused.checkValue));
  w.Sample("zumi_scores_refused_total", "reason=\"closed\"", static_cast<double>(gauges.refused.closed));
  w.Sample("zumi_scores_refused_total", "reason=\"other\"", static_cast<double>(gauges.refused.other));
  w.Family("zumi_period_seconds_left", "gauge",
           "Seconds left in the rating period (before the start: to the start; after the end: 0).");
  w.Sample("zumi_period_seconds_left", "", gauges.periodSecondsLeft);
  w.Family("zumi_rating_open", "gauge", "1 while the rating takes scores.");
  w.Sample("zumi_rating_open", "", gauges.ratingOpen ? 1 : 0);
  return w.Take();
}

}  // namespace server
