/*
 * Turns one plain HTTP request into one response. Handle splits the target into a decoded path and
 * query, then tries the routes in order and stops at the first that answers. Operator requests go
 * on to Admin, which checks the token before it reads or changes anything through the rating
 * service. Refused input becomes a 4xx answer close to where it is found, while other standard
 * exceptions reach Handle, which logs them and answers 500. The handlers are const and keep no
 * state between requests; what lasts lives in the rating service and the connection registry.
 */
#include "server/WebRoutes.h"

#include <array>

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "server/ConnectionRegistry.h"
#include "server/ConsoleFiles.h"
#include "server/OperatorApi.h"
#include "server/QuestionList.h"
#include "server/RatingService.h"
#include "server/Readiness.h"
#include "server/ServerLog.h"
#include "server/Settings.h"

namespace server {
namespace {

using nlohmann::json;

// Undoes URL encoding in one pass, so "%2541" gives "%41" and not "A". A '%' without two hex
// digits after it is kept as it stands, which also means std::stoi only sees valid hex and cannot
// throw.
std::string Decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      // Skips the two digits; the loop's own ++i passes the '%'.
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

WebResponse Text(int status, std::string body) {
  WebResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

WebResponse JsonError(int status, const std::string& message) {
  return JsonResponse(status, {{"error", message}});
}

// The result has the same length for any input, which lets Authorised compare tokens of different
// lengths over a fixed number of bytes.
std::array<unsigned char, SHA256_DIGEST_LENGTH> Digest(const std::string& text) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
  return digest;
}

// The window, the rating switch and the app version come from one copy of the rules. The question
// version and player count are asked for separately, so they may be slightly newer. A tournament
// without an end gives null, and dividing by 1000.0 keeps fractions: 1500 ms is shown as 1.5.
json RulesJson(RatingService& rating) {
  const LiveRules rules = rating.Rules();
  return {
      {"tournament",
       {{"start", FormatUtcTime(rules.tournamentStartMs)},
        {"end", rules.tournamentEndMs ? json(FormatUtcTime(*rules.tournamentEndMs)) : json()},
        {"periodSeconds", rules.periodMs / 1000.0}}},
      {"ratingOpen", rules.ratingOpen},
      {"versionOfApp", rules.versionOfApp},
      {"versionOfQuestions", rating.QuestionsVersion()},
      {"players", rating.PlayerCount()},
  };
}

}  // namespace

WebResponse JsonResponse(int status, const json& body) {
  WebResponse r;
  r.status = status;
  r.contentType = "application/json; charset=utf-8";
  // The default error handler would throw on invalid UTF-8, turning an otherwise good answer into
  // a failure.
  r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return r;
}

Target Target::Parse(const std::string& target) {
  Target t;
  const auto mark = target.find('?');
  // The split comes before the decoding, so an encoded "%3F" stays part of the path. The same
  // holds for '&' and '=' inside query values below.
  t.path = Decode(target.substr(0, mark));
  if (mark == std::string::npos) return t;
  const std::string query = target.substr(mark + 1);
  std::size_t start = 0;
  // For "x=1&y=2" the pairs end at 3 and 7; start then becomes 8, past the size of 7, and the loop
  // stops. Clamping the end to the size is what makes the last pair, which has no '&' after it,
  // come out whole.
  while (start <= query.size()) {
    const auto end = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, end - start);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      // A key without '=' gets an empty value, "a=b=c" gives "b=c", and a repeated key keeps its
      // last value.
      t.query[Decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : Decode(pair.substr(eq + 1));
    }
    start = end + 1;
  }
  return t;
}

// Only the token is owned. The references and pointers are kept as they are, so what they point to
// must outlive this object.
WebRoutes::WebRoutes(RatingService& rating, ConnectionRegistry& connections, std::string adminToken,
                     const Metrics* metrics, const Readiness* readiness)
    : rating_(rating),
      connections_(connections),
      adminToken_(std::move(adminToken)),
      metrics_(metrics),
      readiness_(readiness) {}

WebResponse WebRoutes::Handle(const WebRequest& request) const {
  const Target target = Target::Parse(request.target);
  const std::string& path = target.path;
  try {
    if (path == std::string(HubPath) + "/negotiate") {
      if (request.method != "POST") return Text(405, "Use POST for negotiate.\n");
      return Negotiate(target);
    }
    if (path == HubPath) return Text(400, "Connect to the hub with a WebSocket.\n");
    if (path == "/weatherforecast/versionofquestions" || path == "/weatherforecast" ||
        path == "/weatherforecast/versionofapp") {
      if (request.method != "GET") return Text(405, "Use GET.\n");
      if (path == "/weatherforecast/versionofquestions")
        return Text(200, std::to_string(rating_.QuestionsVersion()));
      if (path == "/weatherforecast/versionofapp") return Text(200, std::to_string(rating_.VersionOfApp()));
      const auto questions = rating_.EncryptedQuestions();
      if (!questions) return Text(404, "No question list has been published yet.\n");
      return Text(200, *questions);
    }
    if (path == "/healthz" || path == "/readyz") return Health(request, path);
    // Asked before the operator branch, so what it answers does not pass through Admin's token
    // check.
    if (auto page = OperatorApi(rating_, metrics_).Monitoring(request, path)) return *page;
    // The prefix includes the slash, so "/administrator" is not taken for an operator path.
    if (path == "/admin" || path.rfind("/admin/", 0) == 0) {
      if (!adminToken_.empty()) {
        // The trailing slash matters to a browser, which resolves a page's relative links against
        // it.
        if (path == "/admin") {
          WebResponse moved = Text(301, "The console is at /admin/.\n");
          moved.headers.emplace_back("Location", "/admin/");
          return moved;
        }
        // The console's own files carry no data: the page asks for the token itself.
        if (const ConsoleFile* file = FindConsoleFile(path)) {
          if (request.method != "GET" && request.method != "HEAD") return Text(405, "Use GET.\n");
          WebResponse page;
          page.contentType = std::string(file->contentType);
          page.body = std::string(file->body);
          page.headers = {{"Content-Security-Policy", kConsolePolicy},
                          {"X-Frame-Options", "DENY"},
                          {"Referrer-Policy", "no-referrer"}};
          return page;
        }
      }
      // Also reached when no token is configured; Admin then answers 404.
      return Admin(request, target);
    }
  } catch (const std::exception& e) {
    // The details go to the log only; the client gets a fixed text.
    ServerLog::Error("request " + path + " failed: " + e.what());
    return Text(500, "The server failed to answer.\n");
  }
  return Text(404, "Not found.\n");
}

WebResponse WebRoutes::Negotiate(const Target& target) const {
  int version = 0;
  if (const auto it = target.query.find("negotiateVersion"); it != target.query.end()) {
    try {
      // std::stoi throws on "abc" and on a number too big for int; both are answered before a
      // connection is created. The status stays 200 because SignalR clients look for the "error"
      // field in the negotiate answer.
      version = std::stoi(it->second);
    } catch (const std::exception&) {
      return JsonError(200, "The negotiateVersion is not a number.");
    }
  }
  const auto negotiated = connections_.Create();
  json body = {
      {"negotiateVersion", version >= 1 ? 1 : 0},
      {"connectionId", negotiated.connectionId},
      {"availableTransports",
       json::array({{{"transport", "WebSockets"}, {"transferFormats", {"Text", "Binary"}}}})},
  };
  // Version 0 clients put the connection id in the socket's URL, so it carries the token.
  if (version >= 1)
    body["connectionToken"] = negotiated.connectionToken;
  else
    body["connectionId"] = negotiated.connectionToken;
  return JsonResponse(200, body);
}

// For a load balancer: /healthz says the process answers (restart it when it does not), /readyz
// that it can serve players (send it none while it cannot). Neither touches the database or
// the rules' lock, so probes never queue behind players' calls.
WebResponse WebRoutes::Health(const WebRequest& request, const std::string& path) const {
  if (request.method != "GET" && request.method != "HEAD") return Text(405, "Use GET.\n");
  // Answered before readiness is looked at, so a server that is merely not ready is not restarted.
  if (path == "/healthz") return Text(200, "ok\n");
  if (!readiness_) return Text(200, "ready\n");
  const Readiness::State state = readiness_->Now();
  if (state.ready) return Text(200, "ready\n");
  return Text(503, "not ready: " + state.reason + "\n");
}

bool WebRoutes::Authorised(const std::string& authorization) const {
  static constexpr std::string_view kBearer = "Bearer ";
  // The <= also refuses "Bearer " with nothing after it. The prefix must match exactly, including
  // case.
  if (authorization.size() <= kBearer.size() || authorization.compare(0, kBearer.size(), kBearer) != 0)
    return false;
  // Comparing digests keeps the time independent of where the texts differ.
  const auto given = Digest(authorization.substr(kBearer.size()));
  const auto expected = Digest(adminToken_);
  return CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

WebResponse WebRoutes::Admin(const WebRequest& request, const Target& target) const {
  if (adminToken_.empty()) return Text(404, "Not found.\n");
  if (!Authorised(request.authorization)) {
    WebResponse r = JsonError(401, "A valid operator token is required.");
    return r;
  }
  const std::string& path = target.path;
  // HEAD counts as neither read nor write, so for the routes below it ends in the 404 at the
  // bottom.
  const bool read = request.method == "GET";
  const bool write = request.method == "PUT" || request.method == "POST";
  // Parsing waits until a route needs it, since the question list is passed on as raw text. Call
  // it inside the try, so that a refused body can become a 400.
  auto body = [&] { return OperatorApi::ParseBody(request); };
  try {
    if (auto answer = OperatorApi(rating_, metrics_).Admin(request, path)) return *answer;
    if (path == "/admin/tournament" && write) {
      // The body is parsed first, so one that is refused leaves the tournament unchanged.
      rating_.SetTournament(OperatorApi::ParseTournamentChange(body()));
      ServerLog::Info("operator set the tournament window");
      return JsonResponse(200, RulesJson(rating_));
    }
    if (path == "/admin/rating" && write) {
      const json b = body();
      // The order of the tests matters: on a const json, operator[] with a missing key is
      // undefined behaviour.
      if (!b.is_object() || !b.contains("open") || !b["open"].is_boolean())
        return JsonError(400, "expected {\"open\": true or false}");
      rating_.SetRatingOpen(b["open"].get<bool>());
      ServerLog::Info(std::string("operator ") + (b["open"].get<bool>() ? "opened" : "closed") +
                      " the rating");
      return JsonResponse(200, RulesJson(rating_));
    }
    if (path == "/admin/questions" && write) {
      const int version = rating_.PublishQuestions(request.body);
      return JsonResponse(200, {{"versionOfQuestions", version}});
    }
    if (path == "/admin/app-version" && write) {
      const json b = body();
      if (!b.is_object() || !b.contains("version") || !b["version"].is_number_integer())
        return JsonError(400, "expected {\"version\": N}");
      // Read as 64 bits so the range can be checked before narrowing to int: 2147483648 is refused
      // instead of wrapping to a negative version.
      const auto version = b["version"].get<int64_t>();
      if (version < 0 || version > std::numeric_limits<int>::max())
        return JsonError(400, "version out of range");
      rating_.SetVersionOfApp(static_cast<int>(version));
      ServerLog::Info("operator set the app version to " + std::to_string(version));
      return JsonResponse(200, RulesJson(rating_));
    }
    if (path == "/admin/periods" && read)
      return JsonResponse(200, PeriodsJson(rating_.Periods(), rating_.Winners()));
    if (path == "/admin/claims" && read) {
      const json list = ClaimsJson(rating_.Winners());
      return JsonResponse(200, list);
    }
  } catch (const QuestionListError& e) {
    return JsonError(400, std::string("question list refused: ") + e.what());
  } catch (const SettingsError& e) {
    return JsonError(400, e.what());
  } catch (const std::invalid_argument& e) {
    return JsonError(400, e.what());
  }
  // A known path with the wrong method ends here too, as a 404 and not a 405.
  return JsonError(404, "unknown operator request");
}

}  // namespace server
