#pragma once
// Runs one coroutine to its end on a private I/O context, on the caller's thread, with a time
// limit: the engine of the blocking clients (BlockingWebSocket, BlockingHubClient) and of the
// tests' one-shot HTTP requests. Only .cpp files include it.
#include <utility>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "wire/BlockingWebSocket.h"

namespace wire {

// Runs `work` on `io` for at most `limit`. Past it, `cutOff` drops the connection (so that the
// work fails at once), the work runs to its end, and TimedOut "<what> took longer than N ms"
// is thrown. A failure of the work is rethrown as it is.
template <class T>
T RunFor(boost::asio::io_context& io, boost::asio::awaitable<T> work, std::chrono::milliseconds limit,
         const std::function<void()>& cutOff, const std::string& what) {
  std::optional<T> result;
  std::exception_ptr failure;
  bool done = false;
  boost::asio::co_spawn(io, std::move(work), [&](const std::exception_ptr& error, T value) {
    done = true;
    failure = error;
    if (!error) result = std::move(value);
  });
  io.restart();
  io.run_for(limit);
  if (!done) {
    cutOff();
    io.restart();
    io.run();
    throw TimedOut(what + " took longer than " + std::to_string(limit.count()) + " ms");
  }
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

}  // namespace wire
