#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "engine/Future.h"

namespace net {

struct HttpResponse {
  bool isNetworkError = false;  // no HTTP answer at all: refused, reset, timed out, bad TLS, bad URL
  long status = 0;              // the HTTP status when there was an answer
  std::string text;             // the body as received
  std::string error;            // what went wrong, for the log, when isNetworkError
};

class HttpGetter {
 public:
  virtual ~HttpGetter() = default;
  // Completes on the main thread and never fails: transport problems come back
  // as isNetworkError = true.
  virtual engine::Future<HttpResponse> Get(std::string url) = 0;
};

struct HttpClientOptions {
  // For the whole exchange: connect, TLS, request and the full answer.
  std::chrono::milliseconds timeout{30000};
  bool verifyTls = true;
  // A PEM file of certificates trusted besides the system's (a test's own CA).
  std::string caFile;
  // Answers larger than this are refused as a network error.
  std::size_t bodyLimit = 64 * 1024 * 1024;
};

// GET over http:// and https:// on one worker thread of its own; requests run
// side by side on it, so the frame never waits. Redirects are not followed: a
// 3xx comes back with its status and body. Destroying the client cancels what is
// still running (those requests complete as network errors) and joins the thread.
class HttpClient final : public HttpGetter {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  engine::Future<HttpResponse> Get(std::string url) override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
