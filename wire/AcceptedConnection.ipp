#pragma once
// The accepting side as templates over the stream, generated once for each stream type:
// BeastTransportAcceptPlain.cpp, BeastTransportAcceptTls.cpp and BeastTransportAcceptTlsWebSocket.cpp
// include it.
#include "wire/AcceptedConnection.h"
#include "wire/BeastTransport.ipp"

namespace wire::transport::detail {

using IncomingMessage = http::request<http::string_body>;

// The WebSocket accept of `request` over `stream`, the channel over it.
template <class Ws, class Stream>
asio::awaitable<std::unique_ptr<WebSocketChannel>> AcceptOn(Stream stream, IncomingMessage request) {
  auto ws = std::make_unique<Ws>(std::move(stream));
  try {
    co_await ws->async_accept(request, use_awaitable);
  } catch (const boost::system::system_error& error) {
    Fail("Could not accept the WebSocket", error.code());
  }
  co_return MakeChannel(std::move(ws), "client");
}

// One per stream type: the plain one in BeastTransportAcceptPlain.cpp, the TLS one in a unit of
// its own (BeastTransportAcceptTlsWebSocket.cpp), the largest piece of the accepting side.
asio::awaitable<std::unique_ptr<WebSocketChannel>> AcceptWebSocket(tcp::socket stream,
                                                                   IncomingMessage request);
asio::awaitable<std::unique_ptr<WebSocketChannel>> AcceptWebSocket(TlsStream stream, IncomingMessage request);

template <class Stream>
class Accepted final : public AcceptedConnection {
 public:
  explicit Accepted(Stream stream) : stream_(std::move(stream)) {}

  asio::awaitable<IncomingRequest> Read() override {
    request_ = {};
    try {
      co_await http::async_read(stream_, buffer_, request_, use_awaitable);
    } catch (const boost::system::system_error& error) {
      Fail("Could not read a request", error.code());
    }
    IncomingRequest request;
    request.method = std::string(request_.method_string());
    request.target = std::string(request_.target());
    request.keepAlive = request_.keep_alive();
    request.upgrade = websocket::is_upgrade(request_);
    co_return request;
  }

  asio::awaitable<void> Answer(unsigned status, const std::string& contentType, const std::string& body,
                               bool keepAlive) override {
    http::response<http::string_body> response{static_cast<http::status>(status), request_.version()};
    response.set(http::field::content_type, contentType);
    response.body() = body;
    response.keep_alive(keepAlive);
    response.prepare_payload();
    try {
      co_await http::async_write(stream_, response, use_awaitable);
    } catch (const boost::system::system_error& error) {
      Fail("Could not send the answer", error.code());
    }
  }

  asio::awaitable<std::unique_ptr<WebSocketChannel>> AcceptWebSocket() override {
    return detail::AcceptWebSocket(std::move(stream_), std::move(request_));
  }

 private:
  Stream stream_;
  beast::flat_buffer buffer_;
  IncomingMessage request_;
};

}  // namespace wire::transport::detail
