#pragma once
// LoopbackPeer::Impl::Serve and ServeSocket, the templates over the stream
// type. Included only by LoopbackPeerPlain.cpp, LoopbackPeerTls.cpp and
// LoopbackPeerTlsSocket.cpp.
#include "tests/net/LoopbackPeerImpl.h"
#include "wire/BeastTransport.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket.hpp>

namespace nettest {

namespace http = beast::http;
namespace websocket = beast::websocket;

using PeerTlsStream = beast::ssl_stream<beast::tcp_stream>;
using PeerRequest = http::request<http::string_body>;

template <class Stream, class Request>
asio::awaitable<void> LoopbackPeer::Impl::ServeSocket(Stream stream, Request request, std::string target) {
  auto ws = std::make_unique<websocket::stream<Stream>>(std::move(stream));
  co_await ws->async_accept(request, asio::use_awaitable);
  co_await RunSocket(wire::transport::MakeChannel(std::move(ws), "client"), std::move(target));
}

template <class Stream>
asio::awaitable<void> LoopbackPeer::Impl::Serve(Stream stream) {
  using asio::use_awaitable;
  try {
    beast::flat_buffer buffer;
    while (true) {
      http::request<http::string_body> request;
      co_await http::async_read(stream, buffer, request, use_awaitable);
      const std::string target(request.target());
      RouteAnswer answer{false, 404, "not found"};
      {
        std::lock_guard lock(mutex);
        requests.push_back(std::string(request.method_string()) + " " + target);
        auto it = routes.find(target.substr(0, target.find('?')));
        if (it != routes.end()) {
          answer = it->second;
        }
      }
      if (websocket::is_upgrade(request)) {
        co_await ServeSocket(std::move(stream), std::move(request), target);
        co_return;
      }
      if (answer.silent) {
        asio::steady_timer never(ioc_, std::chrono::hours(1));
        co_await never.async_wait(use_awaitable);
        co_return;
      }
      http::response<http::string_body> response{static_cast<http::status>(answer.status), request.version()};
      response.set(http::field::content_type, "application/json");
      response.body() = answer.body;
      response.keep_alive(request.keep_alive());
      response.prepare_payload();
      co_await http::async_write(stream, response, use_awaitable);
      if (!request.keep_alive()) {
        co_return;
      }
    }
  } catch (const std::exception&) {}
}

// The TLS socket, instantiated once in LoopbackPeerTlsSocket.cpp (its own unit:
// the WebSocket over TLS is the largest piece of the peer).
extern template asio::awaitable<void> LoopbackPeer::Impl::ServeSocket<PeerTlsStream, PeerRequest>(
    PeerTlsStream, PeerRequest, std::string);

}  // namespace nettest
