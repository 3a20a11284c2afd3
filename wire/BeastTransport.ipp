#pragma once
// The stream-generic half of BeastTransport: the HTTP exchange, the WebSocket upgrade and
// the WebSocket channel as templates over the stream. Included by the BeastTransport*.cpp
// units (BeastTransport.cpp for the declarations at its end only), so that each stream
// type's code is generated in a unit of its own and they compile in parallel.
#include "wire/BeastStreams.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>
#include <openssl/ssl.h>

namespace wire::transport::detail {

using asio::use_awaitable;

[[noreturn]] inline void Fail(const std::string& what, const boost::system::error_code& error) {
  throw TransportError(what + ": " + Describe(error));
}

inline void ThrowIfCancelled(const Canceller& canceller) {
  if (canceller.Cancelled()) {
    throw TransportError("The operation was canceled.");
  }
}

inline std::string Where(const Url& url) { return url.HostHeader(); }

inline void CloseSocket(tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.close(ignored);
}

}  // namespace wire::transport::detail

namespace wire::transport {

// The time a connection's steps share (connect, TLS handshake, one HTTP exchange): closes the
// socket when it passes, unless the Deadline goes out of scope first; the steps then fail, and
// Cause() says they timed out.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  Deadline(tcp::socket& socket, Clock::time_point at)
      : timer_(socket.get_executor()), state_(std::make_shared<State>()) {
    timer_.expires_at(at);
    timer_.async_wait([&socket, state = state_](const boost::system::error_code& error) {
      if (!error && state->armed) {
        state->expired = true;
        detail::CloseSocket(socket);
      }
    });
  }
  Deadline(tcp::socket& socket, std::chrono::milliseconds timeout)
      : Deadline(socket, Clock::now() + timeout) {}
  ~Deadline() {
    state_->armed = false;
    timer_.cancel();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  bool Expired() const { return state_->expired; }
  // What a failed step reports: a timeout once the deadline struck, else its own error.
  boost::system::error_code Cause(const boost::system::error_code& error) const {
    return Expired() ? boost::system::error_code(beast::error::timeout) : error;
  }

 private:
  struct State {
    bool armed = true;
    bool expired = false;
  };
  asio::steady_timer timer_;
  std::shared_ptr<State> state_;
};

}  // namespace wire::transport

namespace wire::transport::detail {

// SNI (for a host name) and, when verifying, the host name check, before a client's handshake.
template <class Stream>
void PrepareClientTls(Stream& stream, const Url& url, bool verify) {
  boost::system::error_code error;
  asio::ip::make_address(url.host, error);
  const bool ipAddress = !error;
  if (!ipAddress && !SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str())) {
    throw TransportError("Could not set the TLS server name " + url.host);
  }
  if (verify) {
    stream.set_verify_callback(asio::ssl::host_name_verification(url.host));
  }
}

template <class Body>
void ApplyHeaders(http::request<Body>& message,
                  const std::vector<std::pair<std::string, std::string>>& headers) {
  for (const auto& [name, value] : headers) {
    message.set(name, value);
  }
}

// The request and its answer over a connected stream. The canceller closes the socket until
// the exchange ends, however it ends (a step that failed leaves no abort behind).
template <class Stream>
asio::awaitable<Response> ExchangeOn(Stream& stream, const Request& request, std::size_t bodyLimit,
                                     const Deadline& deadline, Canceller& canceller) {
  http::request<http::string_body> message{request.verb, request.url.Target(), 11};
  message.set(http::field::host, request.url.HostHeader());
  message.set(http::field::user_agent, "Zumi");
  ApplyHeaders(message, request.headers);
  message.body() = request.body;
  message.prepare_payload();

  tcp::socket& socket = beast::get_lowest_layer(stream);
  canceller.OnCancel([&socket] { CloseSocket(socket); });

  try {
    co_await http::async_write(stream, message, use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    Fail("Could not send the request to " + Where(request.url), deadline.Cause(error.code()));
  }
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(bodyLimit);
  try {
    co_await http::async_read(stream, buffer, parser, use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    Fail("No answer from " + Where(request.url), deadline.Cause(error.code()));
  }
  canceller.Clear();
  co_return parser.release();
}

template <class Ws>
class Channel final : public WebSocketChannel {
 public:
  Channel(std::unique_ptr<Ws> ws, std::string peer) : ws_(std::move(ws)), peer_(std::move(peer)) {}

  asio::awaitable<std::string> Read() override {
    beast::flat_buffer buffer;
    try {
      co_await ws_->async_read(buffer, use_awaitable);
    } catch (const boost::system::system_error& error) {
      if (error.code() == websocket::error::closed) {
        const auto& reason = ws_->reason();
        std::string text =
            "The WebSocket was closed by the " + peer_ + " (code " + std::to_string(reason.code);
        if (!reason.reason.empty()) {
          text += ", " + std::string(reason.reason.c_str());
        }
        throw WebSocketClosed(text + ").", static_cast<int>(reason.code));
      }
      Fail("The WebSocket failed", error.code());
    }
    co_return beast::buffers_to_string(buffer.data());
  }

  asio::awaitable<void> Write(const std::string& text) override {
    ws_->text(true);
    try {
      co_await ws_->async_write(asio::buffer(text), use_awaitable);
    } catch (const boost::system::system_error& error) {
      Fail("Could not write to the WebSocket", error.code());
    }
  }

  asio::awaitable<void> Close() override {
    try {
      co_await ws_->async_close(websocket::close_code::normal, use_awaitable);
    } catch (const boost::system::system_error& error) {
      Fail("Could not close the WebSocket", error.code());
    }
  }

  void Abort() override {
    boost::system::error_code ignored;
    beast::get_lowest_layer(*ws_).shutdown(tcp::socket::shutdown_both, ignored);
    CloseSocket(beast::get_lowest_layer(*ws_));
  }

 private:
  std::unique_ptr<Ws> ws_;
  std::string peer_;  // who is on the other side, for messages: "server" or "client"
};

template <class Ws>
asio::awaitable<std::unique_ptr<WebSocketChannel>> Upgrade(
    std::unique_ptr<Ws> ws, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  ThrowIfCancelled(canceller);
  // From here on the WebSocket keeps its own time.
  websocket::stream_base::timeout limits{};
  limits.handshake_timeout = timeout;
  limits.idle_timeout = websocket::stream_base::none();
  limits.keep_alive_pings = false;
  ws->set_option(limits);
  ws->set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
    request.set(http::field::user_agent, "Zumi");
    for (const auto& [name, value] : headers) {
      request.set(name, value);
    }
  }));
  ws->read_message_max(messageLimit);

  Ws* raw = ws.get();
  canceller.OnCancel([raw] { CloseSocket(beast::get_lowest_layer(*raw)); });
  websocket::response_type response;
  try {
    co_await ws->async_handshake(response, url.HostHeader(), url.Target(), use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    if (error.code() == websocket::error::upgrade_declined) {
      throw TransportError("The server refused the WebSocket at " + url.path + ": " +
                           std::to_string(response.result_int()) + " " + std::string(response.reason()));
    }
    Fail("WebSocket handshake with " + Where(url) + " failed", error.code());
  }
  canceller.Clear();
  co_return MakeChannel(std::move(ws));
}

// One per stream type, each defined in its own unit.
asio::awaitable<Response> ExchangePlain(const Request& request, std::chrono::milliseconds timeout,
                                        std::size_t bodyLimit, Canceller& canceller);
asio::awaitable<Response> ExchangeTls(TlsContextSource& tls, const Request& request,
                                      std::chrono::milliseconds timeout, std::size_t bodyLimit,
                                      Canceller& canceller);
asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenPlainWebSocket(
    const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller);
asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenTlsWebSocket(
    TlsContextSource& tls, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller);

}  // namespace wire::transport::detail
