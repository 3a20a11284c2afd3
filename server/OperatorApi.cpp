/*
 * Answers the operator's web requests: status, rule previews, question lists, winners and periods
 * under /admin, and the counters under /metrics. Admin and Monitoring each match the path and
 * return nothing when the request is not theirs, so the caller can try elsewhere. The data comes
 * from the rating service, and small helpers shape it into JSON or CSV. Input that does not fit is
 * reported by throwing std::invalid_argument, which the handlers leave to their caller. The
 * metrics object may be absent, and its figures are then zero or empty.
 */
#include "server/OperatorApi.h"

#include <cmath>

#include "server/Metrics.h"
#include "server/QuestionList.h"
#include "server/ServerLog.h"
#include "server/Settings.h"
#include "zumi/BuildVersion.h"

namespace server {
namespace {

using nlohmann::json;

json Time(int64_t ms) { return FormatUtcTime(ms); }

// Before the start, "end" is the moment the tournament begins, and there is no start to show.
// Seconds are rounded up, so 1 ms left still reads as 1 and 1001 ms as 2; 0 appears only when no
// time is left.
json PeriodJson(const RatingService::PeriodNow& p) {
  using State = RatingService::PeriodNow::State;
  switch (p.state) {
    case State::Before:
      return {{"state", "before"},
              {"start", nullptr},
              {"end", Time(p.endMs)},
              {"secondsLeft", (p.leftMs + 999) / 1000}};
    case State::After:
      return {{"state", "after"}, {"start", nullptr}, {"end", nullptr}, {"secondsLeft", 0}};
    case State::Running:
      break;
  }
  return {{"state", "running"},
          {"start", Time(p.startMs)},
          {"end", Time(p.endMs)},
          {"secondsLeft", (p.leftMs + 999) / 1000}};
}

// A tournament without an end gives null for "end". The period is divided as a double to keep
// fractions: 1500 ms becomes 1.5.
json RulesJson(const LiveRules& r) {
  return {{"start", Time(r.tournamentStartMs)},
          {"end", r.tournamentEndMs ? Time(*r.tournamentEndMs) : json()},
          {"periodSeconds", static_cast<double>(r.periodMs) / 1000.0}};
}

// Leaves out units that are zero: 5400000 ms is 5400 s, which gives "1 hour 30 minutes". Anything
// under a second is cut off, so 999 ms gives "0 seconds".
std::string Duration(int64_t ms) {
  int64_t s = ms / 1000;
  const int64_t days = s / 86400;
  s %= 86400;
  std::string text;
  auto part = [&](int64_t n, const char* unit) {
    if (n == 0) return;
    if (!text.empty()) text += " ";
    text += std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  part(days, "day");
  part(s / 3600, "hour");
  part(s % 3600 / 60, "minute");
  part(s % 60, "second");
  return text.empty() ? "0 seconds" : text;
}

}  // namespace

// The figures come from separate calls, and nothing here ties them to one moment. The call rate is
// rounded to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
json OperatorApi::Status() const {
  const LiveRules rules = rating_.Rules();
  const ScoreRefusals refused = rating_.RefusedScores();
  // Made an array from the outset, so that a rating without players gives [] and not null.
  json top = json::array();
  for (const auto& p : rating_.TopTen())
    top.push_back({{"place", p.place}, {"guid", p.guid}, {"name", p.name}, {"score", p.score}});
  return {
      {"tournament", RulesJson(rules)},
      {"ratingOpen", rules.ratingOpen},
      {"versionOfApp", rules.versionOfApp},
      {"versionOfQuestions", rating_.QuestionsVersion()},
      {"players", rating_.PlayerCount()},
      {"period", PeriodJson(rating_.CurrentPeriod())},
      {"connections", metrics_ ? metrics_->Connections() : 0},
      {"callsPerSecond", metrics_ ? std::round(metrics_->CallsPerSecond() * 10) / 10 : 0.0},
      {"topTen", std::move(top)},
      {"refusedScores",
       {{"implausible", refused.implausible},
        {"checkValue", refused.checkValue},
        {"closed", refused.closed},
        {"other", refused.other}}},
      {"server", {{"version", zumi::kVersion}, {"commit", zumi::kCommit}}},
  };
}

RatingService::TournamentChange OperatorApi::ParseTournamentChange(const json& b) {
  // The contains check must come first: operator[] on a const json object requires the key to
  // exist.
  if (!b.is_object() || !b.contains("start") || !b["start"].is_string())
    throw std::invalid_argument(
        "expected {\"start\": \"YYYY-MM-DDTHH:MM:SSZ\", \"end\": ... or null, \"periodSeconds\": N}");
  RatingService::TournamentChange change;
  change.startMs = ParseUtcTime(b["start"].get<std::string>());
  // A missing "end" and a null one mean the same: endMs stays unset, for a tournament without an
  // end.
  if (b.contains("end") && !b["end"].is_null()) {
    if (!b["end"].is_string()) throw std::invalid_argument("\"end\" must be a time or null");
    change.endMs = ParseUtcTime(b["end"].get<std::string>());
  }
  if (b.contains("periodSeconds") && !b["periodSeconds"].is_null()) {
    const json& v = b["periodSeconds"];
    // Anything but a number becomes NAN, which the isfinite test below refuses, so one check
    // covers wrong types and bad ranges alike. A null or missing value never gets here and leaves
    // periodMs as it was.
    const double seconds = v.is_number() ? v.get<double>() : NAN;
    if (!std::isfinite(seconds) || seconds < 1 || seconds > 1e9)
      throw std::invalid_argument("\"periodSeconds\" must be a number of seconds from 1 to 1000000000");
    // Rounds to whole milliseconds, so 1.5 gives 1500. The upper limit of 1e9 seconds makes 1e12
    // ms, well within 64 bits.
    change.periodMs = std::llround(seconds * 1000.0);
  }
  // An end equal to the start is refused too, as the tournament would have no length.
  if (change.endMs && *change.endMs <= change.startMs)
    throw std::invalid_argument("the tournament must end after it starts");
  return change;
}

// Puts a previewed change into sentences for the operator, next to the rules and periods before
// and after it. If the change ends the current period, the text first says what happens to the
// scores, then what follows; otherwise it mentions only a moved end or start. Changes to the
// period length and the tournament's end are added in either case.
json OperatorApi::PreviewJson(const RatingService::TournamentPreview& p) {
  using State = RatingService::PeriodNow::State;
  json changes = json::array();
  const auto& was = p.nowBefore;
  const auto& will = p.nowAfter;
  if (p.endsRunningPeriod) {
    if (was.state == State::Running) {
      std::string text = "The running period (since " + FormatUtcTime(was.startMs) + ") ends now";
      if (p.winner)
        text += "; its winner is " + p.winner->name + " with " + std::to_string(p.winner->score) + " points.";
      else
        text += " with no winner: nobody has scored in it.";
      changes.push_back(text);
      changes.push_back("Every player's score starts again from zero.");
    } else if (was.state == State::Before) {
      changes.push_back("The practice scores made before the start are wiped.");
    } else {
      changes.push_back("Every player's score starts again from zero.");
    }
    if (will.state == State::Running)
      changes.push_back("A new period runs from " + FormatUtcTime(will.startMs) + " to " +
                        FormatUtcTime(will.endMs) + ".");
    else if (will.state == State::Before)
      changes.push_back("The tournament has not started yet: scores until " + FormatUtcTime(will.endMs) +
                        " are practice and win nothing.");
    else
      changes.push_back("The tournament is over: scores are kept and nobody wins any more.");
  } else if (will.state == State::Running && will.endMs != was.endMs) {
    changes.push_back("The running period goes on and now ends at " + FormatUtcTime(will.endMs) +
                      " (it ended at " + FormatUtcTime(was.endMs) + ").");
  } else if (will.state == State::Before && will.endMs != was.endMs) {
    // In the Before state endMs holds the tournament's start, hence the different wording from the
    // branch above.
    changes.push_back("The tournament now starts at " + FormatUtcTime(will.endMs) + ".");
  }
  if (p.after.periodMs != p.before.periodMs)
    changes.push_back("Periods last " + Duration(p.after.periodMs) + " (they lasted " +
                      Duration(p.before.periodMs) + ").");
  // Compares two optionals, so adding or removing an end counts as a change, as well as moving it.
  if (p.after.tournamentEndMs != p.before.tournamentEndMs)
    changes.push_back(p.after.tournamentEndMs
                          ? "The tournament ends at " + FormatUtcTime(*p.after.tournamentEndMs) + "."
                          : std::string("The tournament has no end."));
  if (changes.empty()) changes.push_back("Nothing changes.");
  // Stays null in the answer when the preview names no winner.
  json winner;
  if (p.winner) winner = {{"name", p.winner->name}, {"guid", p.winner->guid}, {"score", p.winner->score}};
  return {{"before", {{"tournament", RulesJson(p.before)}, {"period", PeriodJson(was)}}},
          {"after", {{"tournament", RulesJson(p.after)}, {"period", PeriodJson(will)}}},
          {"endsRunningPeriod", p.endsRunningPeriod},
          {"winner", winner},
          {"changes", changes}};
}

// Quotes the whole cell and doubles the quotes inside it, so commas and line breaks stay within
// one cell: a"b becomes "a""b". Spreadsheets may run a cell that begins with one of the listed
// characters as a formula, so it gets a leading apostrophe: =1+1 becomes "'=1+1".
std::string OperatorApi::CsvCell(const std::string& text) {
  std::string cell = "\"";
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                        text[0] == '\t' || text[0] == '\r'))
    cell += '\'';
  for (const char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + "\"";
}

// Turns the JSON library's exception into the same type ParseTournamentChange throws, so callers
// have one kind of bad input to handle. An empty body is not valid JSON and fails here as well.
json OperatorApi::ParseBody(const WebRequest& request) {
  try {
    return json::parse(request.body);
  } catch (const json::exception&) {
    throw std::invalid_argument("the request body is not valid JSON");
  }
}

// A known path with the wrong method also falls through to the empty result: a POST to
// /admin/status is not answered here. PUT and POST are treated alike, and HEAD does not count as a
// read.
std::optional<WebResponse> OperatorApi::Admin(const WebRequest& request, const std::string& path) const {
  const bool read = request.method == "GET";
  const bool write = request.method == "PUT" || request.method == "POST";
  // Parses only when called, so a request that carries no JSON never fails over its body.
  auto body = [&] { return ParseBody(request); };
  if (path == "/admin/status" && read) return JsonResponse(200, Status());
  if (path == "/admin/tournament/preview" && write)
    return JsonResponse(200, PreviewJson(rating_.PreviewTournament(ParseTournamentChange(body()))));
  if (path == "/admin/questions" && read) {
    json releases = json::array();
    const auto all = rating_.QuestionReleases();
    // Lists the releases in the reverse of the order the rating service gives them.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      // The stored list is checked again just to count its questions; the problems found are
      // dropped.
      std::size_t count = 0;
      (void)CheckQuestionList(it->plainJson, &count);
      releases.push_back(
          {{"version", it->version}, {"publishedAt", Time(it->publishedAtMs)}, {"questions", count}});
    }
    const LiveRules rules = rating_.Rules();
    return JsonResponse(200, {{"versionOfQuestions", rating_.QuestionsVersion()},
                              {"versionOfApp", rules.versionOfApp},
                              {"releases", releases}});
  }
  if (path == "/admin/questions/check" && write) {
    std::size_t count = 0;
    // Takes the raw body rather than ParseBody's result, so the checker sees the text exactly as
    // sent. This path only reports and publishes nothing.
    const auto problems = CheckQuestionList(request.body, &count);
    json list = json::array();
    for (const auto& p : problems) list.push_back({{"question", p.question}, {"message", p.message}});
    return JsonResponse(200, {{"ok", problems.empty()}, {"questions", count}, {"problems", list}});
  }
  if (path == "/admin/claims.csv" && read) {
    std::string csv = "period,decided_at,guid,score,claimed,name,city,number,claimed_at\r\n";
    // Each row must fill the header's nine columns. The first five end with a comma; the claim
    // then adds four more, or three commas stand for four empty cells when there is none.
    for (const auto& w : rating_.Winners()) {
      csv += CsvCell(FormatUtcTime(w.period)) + "," + CsvCell(FormatUtcTime(w.decidedAtMs)) + "," +
             CsvCell(w.guid) + "," + std::to_string(w.score) + "," + (w.claim ? "yes" : "no") + ",";
      if (w.claim)
        csv += CsvCell(w.claim->name) + "," + CsvCell(w.claim->city) + "," + CsvCell(w.claim->number) + "," +
               CsvCell(FormatUtcTime(w.claim->claimedAtMs));
      else
        csv += ",,,";
      csv += "\r\n";
    }
    WebResponse r;
    r.contentType = "text/csv; charset=utf-8";
    r.body = std::move(csv);
    // Makes a browser save the answer as a file instead of showing it.
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"zumi-claims.csv\"");
    ServerLog::Info("operator exported the claims");
    return r;
  }
  if (path == "/admin/periods" && read)
    return JsonResponse(200, PeriodsJson(rating_.Periods(), rating_.Winners()));
  return std::nullopt;
}

std::optional<WebResponse> OperatorApi::Monitoring(const WebRequest& request, const std::string& path) const {
  if (path != "/metrics") return std::nullopt;
  WebResponse r;
  // Only this path gets a 405 for a wrong method; Admin returns nothing in that case. HEAD goes on
  // like GET, and its body is built too.
  if (request.method != "GET" && request.method != "HEAD") {
    r.status = 405;
    r.body = "Use GET.\n";
    return r;
  }
  Metrics::Gauges gauges;
  const LiveRules rules = rating_.Rules();
  gauges.players = static_cast<int64_t>(rating_.PlayerCount());
  // Keeps the fraction, unlike the rounded figure in PeriodJson: 1500 ms is 1.5 here and 2 there.
  gauges.periodSecondsLeft = static_cast<double>(rating_.CurrentPeriod().leftMs) / 1000.0;
  gauges.ratingOpen = rules.ratingOpen;
  gauges.refused = rating_.RefusedScores();
  gauges.version = zumi::kVersion;
  gauges.commit = zumi::kCommit;
  r.contentType = Metrics::kContentType;
  r.body = metrics_ ? metrics_->Render(gauges) : std::string();
  return r;
}

}  // namespace server
