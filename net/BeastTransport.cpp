/*
 * Carries HTTP exchanges and WebSocket connections over plain TCP or TLS, as coroutines. Exchange
 * and OpenWebSocket choose the stream type from url.secure, and Connect resolves the host, opens
 * the socket and, for TLS, performs the handshake. ExchangeOn then sends one request and reads its
 * answer, while Upgrade turns the stream into a Channel. The waiting steps up to that point share
 * a Canceller, which is given an action that closes or cancels whatever is pending. Network
 * failures in these steps reach the caller as TransportError.
 */
#include "net/BeastTransport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>
#include <openssl/ssl.h>

#include "engine/Log.h"

namespace net::transport {

namespace {

using asio::use_awaitable;

bool IsIpAddress(const std::string& host) {
  boost::system::error_code error;
  asio::ip::make_address(host, error);
  return !error;
}

// Being noreturn lets a coroutine with a result end in a catch block that calls this, without a
// co_return there.
[[noreturn]] void Fail(const std::string& what, const boost::system::error_code& error) {
  throw TransportError(what + ": " + Describe(error));
}

void ThrowIfCancelled(const Canceller& canceller) {
  if (canceller.Cancelled()) {
    throw TransportError("The operation was canceled.");
  }
}

std::string Where(const Url& url) { return url.HostHeader(); }

asio::awaitable<tcp::resolver::results_type> Resolve(const Url& url, Canceller& canceller) {
  ThrowIfCancelled(canceller);
  tcp::resolver resolver(co_await asio::this_coro::executor);
  // The action refers to a local resolver, so it is cleared on both the success and the error path
  // before the resolver is destroyed.
  canceller.OnCancel([&resolver] { resolver.cancel(); });
  try {
    auto results = co_await resolver.async_resolve(url.host, url.port, use_awaitable);
    canceller.Clear();
    co_return results;
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    // Cancelling makes the pending operation fail with an ordinary error. Checking the canceller
    // before Fail reports it as a cancellation and not as a failed lookup; the connect and
    // handshake steps below do the same.
    ThrowIfCancelled(canceller);
    Fail("Could not resolve " + url.host, error.code());
  }
}

template <class Body>
void ApplyHeaders(http::request<Body>& message, const std::vector<std::pair<std::string, std::string>>& headers) {
  // set replaces a field of the same name, so the caller's headers win over the host and user
  // agent set earlier, and the last of two equal names stays.
  for (const auto& [name, value] : headers) {
    message.set(name, value);
  }
}

// Sends one request and reads one answer on a connected stream. The HTTP status is not judged
// here: a 404 is returned like any other response.
template <class Stream>
asio::awaitable<Response> ExchangeOn(Stream& stream, const Request& request, std::size_t bodyLimit) {
  http::request<http::string_body> message{request.verb, request.url.Target(), 11};
  message.set(http::field::host, request.url.HostHeader());
  message.set(http::field::user_agent, "Zumi");
  ApplyHeaders(message, request.headers);
  message.body() = request.body;
  // Derives the length header from the body, so it must follow the assignment of the body.
  message.prepare_payload();

  try {
    co_await http::async_write(stream, message, use_awaitable);
  } catch (const boost::system::system_error& error) {
    Fail("Could not send the request to " + Where(request.url), error.code());
  }
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // A longer body makes the read fail, and the caller gets a TransportError instead of a truncated
  // response.
  parser.body_limit(bodyLimit);
  try {
    co_await http::async_read(stream, buffer, parser, use_awaitable);
  } catch (const boost::system::system_error& error) {
    Fail("No answer from " + Where(request.url), error.code());
  }
  co_return parser.release();
}

// Owns an upgraded WebSocket; the template lets plain and TLS streams share one implementation.
template <class Ws>
class Channel final : public WebSocketChannel {
 public:
  explicit Channel(std::unique_ptr<Ws> ws) : ws_(std::move(ws)) {}

  asio::awaitable<std::string> Read() override {
    beast::flat_buffer buffer;
    try {
      co_await ws_->async_read(buffer, use_awaitable);
    } catch (const boost::system::system_error& error) {
      // A close frame from the peer carries a code and perhaps a reason. Code 1000 with reason
      // "bye" ends as "The WebSocket was closed by the server (code 1000, bye)."; without a reason
      // the comma part is left out.
      if (error.code() == websocket::error::closed) {
        const auto& reason = ws_->reason();
        std::string text = "The WebSocket was closed by the server (code " + std::to_string(reason.code);
        if (!reason.reason.empty()) {
          text += ", " + std::string(reason.reason.c_str());
        }
        throw TransportError(text + ").");
      }
      Fail("The WebSocket failed", error.code());
    }
    co_return beast::buffers_to_string(buffer.data());
  }

  asio::awaitable<void> Write(const std::string& text) override {
    ws_->text(true);
    try {
      // The buffer only points at text, so the caller's string must live until this write
      // completes.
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

  // Drops the TCP connection without the closing handshake that Close performs. A pending Read or
  // Write then ends with an error. The shutdown result is ignored because the peer may already be
  // gone.
  void Abort() override {
    boost::system::error_code ignored;
    beast::get_lowest_layer(*ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(*ws_).close();
  }

 private:
  std::unique_ptr<Ws> ws_;
};

template <class Ws>
asio::awaitable<std::unique_ptr<WebSocketChannel>> Upgrade(
    std::unique_ptr<Ws> ws, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  ThrowIfCancelled(canceller);
  // From here on the WebSocket keeps its own time; the TCP deadline would fight it.
  beast::get_lowest_layer(*ws).expires_never();
  websocket::stream_base::timeout limits{};
  // The upgrade gets a full timeout of its own: with 10 s, connecting may use up to 10 s and the
  // upgrade another 10 s. Beast applies the same limit to the closing handshake.
  limits.handshake_timeout = timeout;
  // Without an idle limit a quiet connection stays open, and Read may wait indefinitely for the
  // next message.
  limits.idle_timeout = websocket::stream_base::none();
  limits.keep_alive_pings = false;
  ws->set_option(limits);
  // The decorator is stored in the stream and runs when the handshake request is built, so it
  // keeps its own copy of the headers.
  ws->set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
    request.set(http::field::user_agent, "Zumi");
    for (const auto& [name, value] : headers) {
      request.set(name, value);
    }
  }));
  ws->read_message_max(messageLimit);

  Ws* raw = ws.get();
  canceller.OnCancel([raw] { beast::get_lowest_layer(*raw).close(); });
  websocket::response_type response;
  try {
    co_await ws->async_handshake(response, url.HostHeader(), url.Target(), use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    // The server answered with HTTP but did not switch protocols, so its status is the useful
    // detail: for path /ws it may read "/ws: 403 Forbidden".
    if (error.code() == websocket::error::upgrade_declined) {
      throw TransportError("The server refused the WebSocket at " + url.path + ": " +
                           std::to_string(response.result_int()) + " " + std::string(response.reason()));
    }
    Fail("WebSocket handshake with " + Where(url) + " failed", error.code());
  }
  canceller.Clear();
  co_return std::make_unique<Channel<Ws>>(std::move(ws));
}

}  // namespace

// Runs io on a new thread until it is stopped or out of work, so work must be queued or guarded
// beforehand. The thread holds io by reference: io must outlive it, and the caller must join or
// detach it.
std::thread StartIoThread(asio::io_context& io, std::string what) {
  return std::thread([&io, what = std::move(what)] {
    while (true) {
      try {
        io.run();
        return;
      } catch (const std::exception& error) {
        // An exception from a handler leaves run but does not stop the context, so the loop enters
        // run again and the remaining handlers still execute.
        engine::Log::Error(what + " I/O failure: " + error.what());
      }
    }
  });
}

std::string Describe(const boost::system::error_code& error) {
  if (error == beast::error::timeout) {
    return "timed out";
  }
  return error.message();
}

std::shared_ptr<asio::ssl::context> MakeTlsContext(const TlsOptions& options) {
  auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
  if (!options.verify) {
    context->set_verify_mode(asio::ssl::verify_none);
    return context;
  }
  context->set_verify_mode(asio::ssl::verify_peer);
  boost::system::error_code error;
  context->set_default_verify_paths(error);  // no system store is not fatal when a CA file is given
  if (!options.caFile.empty()) {
    // Adds to the certificates of the system store. It also overwrites error, so a missing system
    // store does not trip the check below.
    context->load_verify_file(options.caFile, error);
    if (error) {
      throw TransportError("Could not load the trusted certificates from " + options.caFile + ": " + error.message());
    }
  }
  return context;
}

// Builds the context on first use, so plain connections do not load certificates. If building
// throws, context_ stays empty and the next call tries again.
asio::ssl::context& TlsContextSource::Get() {
  if (!context_) {
    context_ = MakeTlsContext(options_);
  }
  return *context_;
}

asio::awaitable<void> Connect(PlainStream& stream, const Url& url, std::chrono::milliseconds timeout,
                              Canceller& canceller) {
  // This deadline is not renewed for the TLS handshake or the HTTP exchange: with a timeout of 10
  // s, 4 s spent connecting leave 6 s for the rest.
  stream.expires_after(timeout);
  const auto endpoints = co_await Resolve(url, canceller);
  ThrowIfCancelled(canceller);
  canceller.OnCancel([&stream] { stream.close(); });
  try {
    co_await stream.async_connect(endpoints, use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    Fail("Could not connect to " + Where(url), error.code());
  }
  canceller.Clear();
}

asio::awaitable<void> Connect(TlsStream& stream, const Url& url, bool verify, std::chrono::milliseconds timeout,
                              Canceller& canceller) {
  co_await Connect(beast::get_lowest_layer(stream), url, timeout, canceller);
  // The TLS server name extension takes host names, not address literals, so it is skipped for
  // those. It must be set before the handshake, which sends it.
  if (!IsIpAddress(url.host) && !SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str())) {
    throw TransportError("Could not set the TLS server name " + url.host);
  }
  if (verify) {
    // Adds the check that the certificate belongs to this host to the chain check enabled in the
    // context.
    stream.set_verify_callback(asio::ssl::host_name_verification(url.host));
  }
  ThrowIfCancelled(canceller);
  canceller.OnCancel([&stream] { beast::get_lowest_layer(stream).close(); });
  try {
    co_await stream.async_handshake(asio::ssl::stream_base::client, use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    Fail("TLS handshake with " + Where(url) + " failed", error.code());
  }
  canceller.Clear();
}

asio::awaitable<Response> Exchange(TlsContextSource& tls, const Request& request,
                                   std::chrono::milliseconds timeout, std::size_t bodyLimit, Canceller& canceller) {
  auto executor = co_await asio::this_coro::executor;
  if (request.url.secure) {
    TlsStream stream(executor, tls.Get());
    co_await Connect(stream, request.url, tls.verify(), timeout, canceller);
    // Connect cleared its own action on success, so the exchange needs a new one to be
    // cancellable.
    canceller.OnCancel([&stream] { beast::get_lowest_layer(stream).close(); });
    auto response = co_await ExchangeOn(stream, request, bodyLimit);
    canceller.Clear();
    // The answer is complete; a TLS close-notify would only cost a round trip.
    beast::get_lowest_layer(stream).close();
    co_return response;
  }
  PlainStream stream(executor);
  co_await Connect(stream, request.url, timeout, canceller);
  canceller.OnCancel([&stream] { stream.close(); });
  auto response = co_await ExchangeOn(stream, request, bodyLimit);
  canceller.Clear();
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  co_return response;
}

// The WebSocket lives on the heap so that ownership can pass through Upgrade into the Channel
// without moving the stream itself. Connect works on next_layer, the stream beneath it, because
// TCP and TLS must be ready before the upgrade request.
asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenWebSocket(
    TlsContextSource& tls, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  auto executor = co_await asio::this_coro::executor;
  if (url.secure) {
    auto ws = std::make_unique<websocket::stream<TlsStream>>(executor, tls.Get());
    co_await Connect(ws->next_layer(), url, tls.verify(), timeout, canceller);
    co_return co_await Upgrade(std::move(ws), url, headers, timeout, messageLimit, canceller);
  }
  auto ws = std::make_unique<websocket::stream<PlainStream>>(executor);
  co_await Connect(ws->next_layer(), url, timeout, canceller);
  co_return co_await Upgrade(std::move(ws), url, headers, timeout, messageLimit, canceller);
}

}  // namespace net::transport
