#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace server {

class RatingService;
class ConnectionRegistry;
class Metrics;
class Readiness;

struct WebRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query, as sent
  std::string authorization;
  std::string body;
};

struct WebResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // more header fields
};

// A JSON answer (text that is not UTF-8 is replaced, never refused).
WebResponse JsonResponse(int status, const nlohmann::json& body);

// Splits "/a/b?x=1&y=2" into the path and its decoded query values.
struct Target {
  std::string path;
  std::map<std::string, std::string> query;
  static Target Parse(const std::string& target);
};

// Every plain HTTP answer of the server, apart from the WebSocket upgrade:
//   POST /hello/negotiate                 the hub's negotiate
//   GET  /weatherforecast/versionofquestions, /weatherforecast, /weatherforecast/versionofapp
//   GET  /healthz (alive), /readyz (ready for players), /metrics
//   /admin/...                            the operator's side, behind "Authorization: Bearer <token>"
class WebRoutes {
 public:
  // `metrics` (may be null) feeds `/metrics` and the console's live figures; `readiness` (may
  // be null: always ready) answers `/readyz`.
  WebRoutes(RatingService& rating, ConnectionRegistry& connections, std::string adminToken,
            const Metrics* metrics = nullptr, const Readiness* readiness = nullptr);
  WebResponse Handle(const WebRequest& request) const;

  static constexpr const char* HubPath = "/hello";

 private:
  WebResponse Negotiate(const Target& target) const;
  WebResponse Health(const WebRequest& request, const std::string& path) const;
  WebResponse Admin(const WebRequest& request, const Target& target) const;
  bool Authorised(const std::string& authorization) const;

  RatingService& rating_;
  ConnectionRegistry& connections_;
  std::string adminToken_;
  const Metrics* metrics_;
  const Readiness* readiness_;
};

}  // namespace server
