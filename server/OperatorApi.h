#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "server/RatingService.h"
#include "server/WebRoutes.h"

namespace server {

class Metrics;

// What the operator's console asks beyond the basic `/admin` requests, and the monitoring
// pages. Every `/admin` request here has passed the token check already.
//   GET  /admin/status                 the rules, the running period, live figures, the top ten
//   POST /admin/tournament/preview     what a tournament change would do, without doing it
//   GET  /admin/questions              the published versions and the app version
//   POST /admin/questions/check        every fault of a question list, per question
//   GET  /admin/claims.csv             the winners and claims as CSV
//   GET  /admin/periods                the finished periods, top ten and winner
//   GET  /metrics                      Prometheus text format (/healthz and /readyz: WebRoutes)
class OperatorApi {
 public:
  OperatorApi(RatingService& rating, const Metrics* metrics) : rating_(rating), metrics_(metrics) {}

  // nullopt: not one of these requests.
  std::optional<WebResponse> Admin(const WebRequest& request, const std::string& path) const;
  std::optional<WebResponse> Monitoring(const WebRequest& request, const std::string& path) const;

  nlohmann::json Status() const;

  // {"start": "...", "end": "..." or null, "periodSeconds": N (optional)}; throws
  // std::invalid_argument or SettingsError naming what is wrong.
  static RatingService::TournamentChange ParseTournamentChange(const nlohmann::json& body);
  // An operator's request body as JSON; broken JSON, or a number beyond what a double holds,
  // is std::invalid_argument (answered 400).
  static nlohmann::json ParseBody(const WebRequest& request);
  // The preview as the console shows it: the periods before and after, and what changes, in words.
  static nlohmann::json PreviewJson(const RatingService::TournamentPreview& preview);
  // A cell safe for a spreadsheet: quoted, and a leading = + - @ kept from being a formula.
  static std::string CsvCell(const std::string& text);

 private:
  RatingService& rating_;
  const Metrics* metrics_;
};

}  // namespace server
