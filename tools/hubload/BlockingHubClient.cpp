/*
 * Turns the coroutine-based HubSocket into blocking calls. The constructor and Invoke each hand a
 * coroutine to Run, which drives a private io_context on the caller's own thread until it finishes
 * or the timeout passes. Between calls that context stands still. One failure or timeout leaves
 * the client broken for good.
 */
#include <utility>

#include "tools/hubload/BlockingHubClient.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "wire/HubProtocol.h"
#include "tools/hubload/HubSocket.h"

namespace hubload {

namespace asio = boost::asio;
using nlohmann::json;

struct BlockingHubClient::Impl {
  asio::io_context io{1};
  HubSocket socket;
  std::chrono::milliseconds timeout;
  int64_t nextId = 0;
  bool broken = false;

  // Runs one piece of work on the private context, waiting at most `timeout`.
  template <class T>
  T Run(asio::awaitable<T> work) {
    if (broken) throw std::runtime_error("the hub connection has failed before");
    std::optional<T> result;
    std::exception_ptr failure;
    asio::co_spawn(io, std::move(work), [&](const std::exception_ptr& e, T value) {
      if (e)
        failure = e;
      else
        result = std::move(value);
    });
    // A context that ran out of work stays stopped; without this, the next run_for would return at
    // once.
    io.restart();
    io.run_for(timeout);
    if (!result && !failure) {
      // The unfinished coroutine's handler still refers to this call's locals, so the context must
      // never run again.
      broken = true;
      throw std::runtime_error("the hub did not answer in time");
    }
    if (failure) {
      broken = true;
      std::rethrow_exception(failure);
    }
    return std::move(*result);
  }

  // Yields a bool because Run keeps the result in an optional, which cannot hold void.
  asio::awaitable<bool> Open(Target target) {
    co_await socket.Open(target, timeout);
    co_return true;
  }

  asio::awaitable<json> Call(std::string id, json invocation) {
    co_await socket.Send(wire::Frame(invocation));
    for (;;) {
      json message = co_await socket.Next();
      // Other records are dropped without extending the timeout, which covers the whole call.
      if (message["type"] == static_cast<int>(wire::MessageType::Completion) &&
          message.value("invocationId", "") == id)
        co_return message;
    }
  }
};

BlockingHubClient::BlockingHubClient(const Target& target, std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>()) {
  // Must precede Run, which reads it.
  impl_->timeout = timeout;
  impl_->Run(impl_->Open(target));
}

// Defined here because unique_ptr needs the complete Impl to delete it.
BlockingHubClient::~BlockingHubClient() = default;

json BlockingHubClient::Invoke(std::string_view method, json arguments) {
  std::string id = std::to_string(impl_->nextId++);
  json invocation = {{"type", static_cast<int>(wire::MessageType::Invocation)},
                     {"invocationId", id},
                     {"target", method},
                     {"arguments", std::move(arguments)}};
  return impl_->Run(impl_->Call(std::move(id), std::move(invocation)));
}

}  // namespace hubload
