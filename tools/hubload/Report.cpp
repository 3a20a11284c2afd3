/*
 * Renders a finished Report either as aligned text (PrintReport) or as one JSON object
 * (ReportJson). Both only read the report: totals, rates and the final verdict come from it and
 * are not worked out again here. Both list just the mix methods that were sent at least once, so a
 * method without weight leaves no row of zeros. A figure added to one form has to be added to the
 * other by hand.
 */
#include "tools/hubload/LoadRun.h"

#include <cstdio>
#include <ostream>

#include <nlohmann/json.hpp>

namespace hubload {
namespace {

using nlohmann::json;

// Values are in milliseconds; "p999" is the 99.9th percentile. The braces become a JSON object
// because each element is a pair that starts with a string.
json LatencyJson(const LatencySummary& s) {
  return {{"count", s.count}, {"mean", s.meanMs}, {"p50", s.p50Ms}, {"p90", s.p90Ms},
          {"p99", s.p99Ms},   {"p999", s.p999Ms}, {"max", s.maxMs}};
}

// The column widths match the heading line in PrintReport, so change the two together. A usual row
// takes 101 characters with its newline; snprintf would cut a longer one at 199 rather than
// overrun the buffer. The casts make int64_t fit %lld on platforms where it is a plain long.
std::string Row(const std::string& name, int64_t sent, int64_t ok, int64_t errors, int64_t malformed,
                const LatencySummary& l) {
  char line[200];
  std::snprintf(line, sizeof line, "  %-15s %9lld %9lld %7lld %9lld %8.3f %8.3f %8.3f %8.3f %8.3f\n",
                name.c_str(), static_cast<long long>(sent), static_cast<long long>(ok),
                static_cast<long long>(errors), static_cast<long long>(malformed), l.p50Ms, l.p90Ms, l.p99Ms,
                l.p999Ms, l.maxMs);
  return line;
}

}  // namespace

void PrintReport(std::ostream& out, const Report& r) {
  const Options& o = r.options;
  // Shared by the formatted lines below; each is streamed out before the next one overwrites it.
  char line[240];
  out << "target     " << o.target.Url() << "\n";
  std::snprintf(line, sizeof line,
                "load       %d connections, %lld players, pipeline %d, %d client threads\n", o.connections,
                static_cast<long long>(o.PlayerCount()), o.pipeline, o.threads);
  out << line;
  out << "mix        " << o.mix.ToString() << "\n";
  std::snprintf(line, sizeof line, "setup      %d connections and %lld players ready in %.2f s\n",
                r.connectionsReady, static_cast<long long>(r.playersReady), r.setupSeconds);
  out << line;
  // After a failed setup there are no run figures to show, but the problems and the result line
  // are still printed. ReportJson keeps its "run" part in that case and tells the reader through
  // setup.ok.
  if (r.setupOk) {
    std::snprintf(line, sizeof line, "run        %lld completions in %.3f s: %.0f per second\n",
                  static_cast<long long>(r.completed), r.runSeconds, r.RequestsPerSecond());
    out << line;
    out << "  method               sent        ok  errors malformed   p50 ms   p90 ms   p99 ms p99.9 ms   max ms\n";
    // The index doubles as the Method value, which relies on the mix methods coming first in the
    // enum. Registration and GetScore lie beyond kMixMethods and get no row.
    for (std::size_t m = 0; m < kMixMethods; ++m) {
      const MethodReport& mr = r.methods[m];
      if (mr.sent == 0) continue;
      out << Row(std::string(MethodName(static_cast<Method>(m))), mr.sent, mr.ok, mr.errors, mr.malformed,
                 mr.latency);
    }
    // Uses the report's own overall latency summary, since percentiles of the whole cannot be
    // derived from those of the single methods.
    out << Row("all", r.sent, r.ok, r.errors, r.malformed, r.latency);
    std::snprintf(line, sizeof line,
                  "           unanswered %lld, stray completions %lld, connections lost %d\n",
                  static_cast<long long>(r.unanswered), static_cast<long long>(r.strays), r.connectionsLost);
    out << line;
  }
  for (const auto& problem : r.problems) out << "problem    " << problem << "\n";
  out << (r.AllWellFormed() ? "result     every invocation got a well-formed completion\n"
                            : "result     FAILED: not every invocation got a well-formed completion\n");
}

json ReportJson(const Report& r) {
  const Options& o = r.options;
  // Starts as an object so that a run that sent nothing yields {} and not null.
  json methods = json::object();
  for (std::size_t m = 0; m < kMixMethods; ++m) {
    const MethodReport& mr = r.methods[m];
    if (mr.sent == 0) continue;
    // nlohmann's default object sorts its keys, so methods appear alphabetically here and in mix
    // order in the text report.
    methods[std::string(MethodName(static_cast<Method>(m)))] = {{"sent", mr.sent},
                                                                {"ok", mr.ok},
                                                                {"errors", mr.errors},
                                                                {"malformed", mr.malformed},
                                                                {"latencyMs", LatencyJson(mr.latency)}};
  }
  return {
      {"target", o.target.Url()},
      {"connections", o.connections},
      {"players", o.PlayerCount()},
      {"pipeline", o.pipeline},
      {"threads", o.threads},
      {"mix", o.mix.ToString()},
      {"setup",
       {{"ok", r.setupOk},
        {"connectionsReady", r.connectionsReady},
        {"playersReady", r.playersReady},
        {"seconds", r.setupSeconds}}},
      {"run",
       {{"seconds", r.runSeconds},
        {"sent", r.sent},
        {"completed", r.completed},
        {"ok", r.ok},
        {"errors", r.errors},
        {"malformed", r.malformed},
        {"unanswered", r.unanswered},
        {"strays", r.strays},
        {"connectionsLost", r.connectionsLost},
        {"perSecond", r.RequestsPerSecond()},
        {"latencyMs", LatencyJson(r.latency)}}},
      {"methods", methods},
      {"problems", r.problems},
      {"wellFormed", r.AllWellFormed()},
  };
}

}  // namespace hubload
