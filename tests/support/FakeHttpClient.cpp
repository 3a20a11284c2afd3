/*
 * Answers HTTP GETs from a script per URL, so a test decides what each request gets and when. Get
 * logs the URL, picks the answer and either settles the promise at once or parks it in held_, from
 * where CompleteHeld or the destructor settles it later.
 */
#include "tests/support/FakeHttpClient.h"

#include <algorithm>

namespace testsupport {

net::HttpResponse HttpOk(std::string text, long status) {
  net::HttpResponse response;
  response.status = status;
  response.text = std::move(text);
  return response;
}

net::HttpResponse HttpNetworkError(std::string error) {
  net::HttpResponse response;
  response.isNetworkError = true;
  response.error = std::move(error);
  return response;
}

void FakeHttpClient::Respond(const std::string& url, long status, std::string text) {
  Set(url, HttpOk(std::move(text), status));
}

void FakeHttpClient::RespondOnce(const std::string& url, long status, std::string text) {
  SetOnce(url, HttpOk(std::move(text), status));
}

void FakeHttpClient::Set(const std::string& url, net::HttpResponse response) {
  // One-shot answers already queued for the URL stay and are still used first.
  auto& script = scripts_[url];
  script.hasStanding = true;
  script.standing = {false, std::move(response)};
}

void FakeHttpClient::SetOnce(const std::string& url, net::HttpResponse response) {
  scripts_[url].once.push_back({false, std::move(response)});
}

void FakeHttpClient::FailNetwork(const std::string& url, std::string error) {
  Set(url, HttpNetworkError(std::move(error)));
}

void FakeHttpClient::Hold(const std::string& url) {
  auto& script = scripts_[url];
  script.hasStanding = true;
  script.standing = {true, {}};
}

void FakeHttpClient::ClearScript(const std::string& url) { scripts_.erase(url); }

bool FakeHttpClient::CompleteHeld(const std::string& url, net::HttpResponse response) {
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& held) { return held.url == url; });
  if (it == held_.end()) {
    return false;
  }
  // The promise is copied out because erase destroys the entry; the entry is gone before the value
  // is set.
  auto promise = it->promise;
  held_.erase(it);
  promise.SetValue(std::move(response));
  return true;
}

std::size_t FakeHttpClient::CountOf(const std::string& url) const {
  return static_cast<std::size_t>(std::count(requests_.begin(), requests_.end(), url));
}

engine::Future<net::HttpResponse> FakeHttpClient::Get(std::string url) {
  // Logged before the lookup, so held and unscripted requests count too.
  requests_.push_back(url);
  Answer answer{false, HttpOk("", 404)};
  if (auto it = scripts_.find(url); it != scripts_.end()) {
    if (!it->second.once.empty()) {
      answer = std::move(it->second.once.front());
      it->second.once.pop_front();
    } else if (it->second.hasStanding) {
      // Copied, not moved, since the standing answer must serve later requests as well.
      answer = it->second.standing;
    }
  }
  engine::Promise<net::HttpResponse> promise;
  if (answer.hold) {
    // The stored copy shares its state with the promise whose future is returned below.
    held_.push_back({std::move(url), promise});
  } else {
    promise.SetValue(std::move(answer.response));
  }
  return promise.GetFuture();
}

FakeHttpClient::~FakeHttpClient() {
  // Requests still waiting get an error, so their futures do not stay open forever.
  for (auto& held : held_) {
    held.promise.SetValue(HttpNetworkError("The request was canceled."));
  }
}

}  // namespace testsupport
