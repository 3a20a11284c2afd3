#pragma once
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/Future.h"
#include "net/HttpClient.h"

namespace testsupport {

// A scripted stand-in for net::HttpClient: answers per URL (exact match),
// records every request. Completions go through engine::Promise like the real
// client's. An URL with no script answers 404 with an empty body. Main thread only.
class FakeHttpClient : public net::HttpGetter {
 public:
  // One-shot answers are used first, oldest first; then the standing answer.
  void Respond(const std::string& url, long status, std::string text);
  void RespondOnce(const std::string& url, long status, std::string text);
  void Set(const std::string& url, net::HttpResponse response);
  void SetOnce(const std::string& url, net::HttpResponse response);
  // No answer at all: isNetworkError with `error`.
  void FailNetwork(const std::string& url, std::string error = "Connection refused");
  // Requests to `url` wait for CompleteHeld (or the fake's destruction, which
  // completes them as network errors).
  void Hold(const std::string& url);
  void ClearScript(const std::string& url);

  std::size_t HeldCount() const { return held_.size(); }
  // Completes the oldest held request of `url`; false when there is none.
  bool CompleteHeld(const std::string& url, net::HttpResponse response);

  const std::vector<std::string>& Requests() const { return requests_; }
  std::size_t CountOf(const std::string& url) const;
  void ClearRequests() { requests_.clear(); }

  engine::Future<net::HttpResponse> Get(std::string url) override;

  ~FakeHttpClient() override;

 private:
  struct Answer {
    bool hold = false;
    net::HttpResponse response;
  };
  struct Script {
    std::deque<Answer> once;
    bool hasStanding = false;
    Answer standing;
  };
  struct Held {
    std::string url;
    engine::Promise<net::HttpResponse> promise;
  };

  std::map<std::string, Script> scripts_;
  std::vector<Held> held_;
  std::vector<std::string> requests_;
};

// Builds a plain answer.
net::HttpResponse HttpOk(std::string text, long status = 200);
net::HttpResponse HttpNetworkError(std::string error = "Connection refused");

}  // namespace testsupport
