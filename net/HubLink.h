#pragma once
// HubConnection's inside: one connection attempt and the connection it makes. Private to
// net/: only its .cpp files include it (it exposes Boost).
#include <utility>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "engine/Future.h"
#include "net/HubConnection.h"
#include "wire/BeastTransport.h"
#include "wire/Url.h"

namespace net {

// One connection attempt and the connection it makes, with its own I/O thread.
// Everything but the members marked "main thread" and the atomics is touched
// on the I/O thread only.
//
// Its parts: the lifetime, the start's end and the closing (HubLink.cpp), the
// negotiate step and the handshake (HubLinkStart.cpp), the messages, calls and
// the keep-alive once connected (HubLinkMessages.cpp).
class HubLink {
 public:
  HubLink(wire::Url hub, const HubConnectionOptions& options, std::mutex& infoMutex,
          std::string& connectionId, std::string& lastError);
  ~HubLink();
  HubLink(const HubLink&) = delete;
  HubLink& operator=(const HubLink&) = delete;

  // ---- main thread ----
  void Launch();
  HubConnectionState State() const { return state_.load(); }
  engine::Future<void> StartFuture() const { return startPromise_.GetFuture(); }
  engine::Future<nlohmann::json> Invoke(const std::string& method, const nlohmann::json& arguments);
  engine::Future<void> RequestStop();
  bool StopRequested() const { return stopRequestedByMain_; }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr const char* kStoppedDuringStart = "The connection was stopped during its start.";

  // The text of a JSON value as a message shows it: a string as it is, anything else dumped.
  static std::string TextOf(const nlohmann::json& value);
  // Whether `message` carries `key` with something in it (null and "" count as absent).
  static bool HasText(const nlohmann::json& message, const char* key);

  // ---- I/O thread ----
  boost::asio::awaitable<void> Run();

  // The start (HubLinkStart.cpp).
  boost::asio::awaitable<void> Open();
  static bool OffersWebSockets(const nlohmann::json& body);
  void ThrowIfClosing() const;
  void ThrowIfOversized() const;

  // Once connected (HubLinkMessages.cpp).
  boost::asio::awaitable<void> ReadLoop();
  void Handle(const std::string& record);
  void Complete(const nlohmann::json& message);
  void Send(const std::string& id, const std::string& method, std::string frame,
            const engine::Promise<nlohmann::json>& promise);
  void Enqueue(std::string frame);
  void KickWriter();
  boost::asio::awaitable<void> WriteLoop();
  boost::asio::awaitable<void> KeepAlive();
  boost::asio::awaitable<void> WatchReceive();

  // The end (HubLink.cpp).
  void BeginClose();
  void Stop(const engine::Promise<void>& promise);
  void Drop(const std::string& reason);
  void Finish(const std::string& failure);
  void CompleteStops();

  // Configuration.
  const wire::Url hub_;
  const HubConnectionOptions options_;
  wire::transport::TlsContextSource tls_;  // I/O thread only: made there, on the first secure step
  std::mutex& infoMutex_;
  std::string& connectionId_;
  std::string& lastError_;

  // The I/O machinery; declared first among the I/O members so it is destroyed last.
  boost::asio::io_context ioc_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_{ioc_.get_executor()};
  std::thread thread_;

  std::atomic<HubConnectionState> state_{HubConnectionState::Disconnected};
  engine::Promise<void> startPromise_;

  // Main thread.
  int nextId_ = 0;
  bool stopRequestedByMain_ = false;

  // I/O thread.
  wire::transport::Canceller canceller_;
  std::unique_ptr<wire::transport::WebSocketChannel> channel_;
  boost::asio::steady_timer sendTimer_{ioc_};
  boost::asio::steady_timer receiveTimer_{ioc_};
  boost::asio::steady_timer closeTimer_{ioc_};
  Clock::time_point sendDeadline_ = Clock::now();
  Clock::time_point receiveDeadline_ = Clock::now();
  std::string receiveTimeoutMessage_;
  std::string buffer_;
  std::vector<std::string> leftover_;
  struct Pending {
    engine::Promise<nlohmann::json> promise;
    std::unique_ptr<boost::asio::steady_timer>
        timer;  // the call's time limit; destroying it cancels the wait
  };
  std::map<std::string, Pending> pending_;
  std::deque<std::string> queue_;
  std::vector<engine::Promise<void>> stopPromises_;
  std::string closeReason_;
  bool connected_ = false;
  bool closing_ = false;
  bool aborted_ = false;
  bool destroying_ = false;  // the destructor is waiting for the thread
  bool stopRequested_ = false;
  bool writing_ = false;
  bool closeAfterWrites_ = false;
  bool closeSent_ = false;
  bool ended_ = false;
};

}  // namespace net
