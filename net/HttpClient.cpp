/*
 * Runs GET requests as coroutines on one worker thread and answers them through engine promises.
 * Get checks the URL on the caller's thread and posts the rest; Fetch then does the exchange and
 * turns a standard exception into a response marked as a network error. The list of cancellers and
 * the closing flag are touched on the worker alone, which is why they need no lock.
 */
#include "net/HttpClient.h"

#include <list>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "engine/Log.h"
#include "wire/BeastTransport.h"

namespace net {

namespace {

using namespace wire;
using namespace wire::transport;

HttpResponse NetworkError(std::string error) {
  HttpResponse response;
  response.isNetworkError = true;
  response.error = std::move(error);
  return response;
}

}  // namespace

class HttpClient::Impl {
 public:
  explicit Impl(HttpClientOptions options) : options_(std::move(options)) {
    thread_ = StartIoThread(ioc_, "HTTP client", [](const std::string& line) { engine::Log::Error(line); });
  }

  // The cancelling is posted because running_ belongs to the worker, and posted before the guard
  // is released so that the thread cannot run out of work and end first. The join then lasts until
  // the cancelled fetches have finished, as they still use this object.
  ~Impl() {
    asio::post(ioc_, [this] {
      closing_ = true;
      for (auto& canceller : running_) {
        canceller.Cancel();
      }
    });
    guard_.reset();
    thread_.join();
  }

  engine::Future<HttpResponse> Get(const std::string& url) {
    engine::Promise<HttpResponse> promise;
    auto parsed = ParseUrl(url);
    if (!parsed) {
      promise.SetValue(NetworkError("Invalid address: " + url));
      return promise.GetFuture();
    }
    asio::post(ioc_, [this, url = *parsed, promise] {
      if (closing_) {
        promise.SetValue(NetworkError("The request was canceled."));
        return;
      }
      // A list keeps the iterator given to Fetch valid while other requests are added and erased.
      running_.emplace_back();
      asio::co_spawn(ioc_, Fetch(url, std::prev(running_.end()), promise), asio::detached);
    });
    return promise.GetFuture();
  }

 private:
  asio::awaitable<void> Fetch(Url url, std::list<Canceller>::iterator canceller,
                              engine::Promise<HttpResponse> promise) {
    HttpResponse result;
    try {
      Request request;
      request.verb = http::verb::get;
      request.url = url;
      const Response response =
          co_await Exchange(tls_, request, options_.timeout, options_.bodyLimit, *canceller);
      result.status = static_cast<long>(response.result_int());
      result.text = response.body();
    } catch (const std::exception& error) {
      // Cancelled() has to be read before the entry is erased below.
      result = NetworkError(canceller->Cancelled() ? std::string("The request was canceled.") : error.what());
    }
    running_.erase(canceller);
    promise.SetValue(std::move(result));
  }

  const HttpClientOptions options_;
  asio::io_context ioc_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_{ioc_.get_executor()};
  std::thread thread_;
  // Worker thread only.
  TlsContextSource tls_{{options_.verifyTls, options_.caFile}};
  std::list<Canceller> running_;
  bool closing_ = false;
};

HttpClient::HttpClient(HttpClientOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

HttpClient::~HttpClient() = default;

engine::Future<HttpResponse> HttpClient::Get(std::string url) { return impl_->Get(url); }

}  // namespace net
