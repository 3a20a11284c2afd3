#include "wire/BeastTransport.h"

#include "wire/BeastTransport.ipp"

// The code for each stream type lives in BeastTransportPlain.cpp and
// BeastTransportTls.cpp; this unit holds what both share and picks the half.
namespace wire::transport {

std::thread StartIoThread(asio::io_context& io, std::string what,
                          std::function<void(const std::string&)> log) {
  return std::thread([&io, what = std::move(what), log = std::move(log)] {
    while (true) {
      try {
        io.run();
        return;
      } catch (const std::exception& error) {
        log(what + " I/O failure: " + error.what());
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
    context->load_verify_file(options.caFile, error);
    if (error) {
      throw TransportError("Could not load the trusted certificates from " + options.caFile + ": " +
                           error.message());
    }
  }
  return context;
}

asio::ssl::context& TlsContextSource::Get() {
  if (!context_) {
    context_ = MakeTlsContext(options_);
  }
  return *context_;
}

// Not coroutines themselves: each hands back the half's awaitable, which starts
// only when awaited (on the I/O thread), so the TLS context is still made there.
asio::awaitable<Response> Exchange(TlsContextSource& tls, const Request& request,
                                   std::chrono::milliseconds timeout, std::size_t bodyLimit,
                                   Canceller& canceller) {
  if (request.url.secure) {
    return detail::ExchangeTls(tls, request, timeout, bodyLimit, canceller);
  }
  return detail::ExchangePlain(request, timeout, bodyLimit, canceller);
}

asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenWebSocket(
    TlsContextSource& tls, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  if (url.secure) {
    return detail::OpenTlsWebSocket(tls, url, headers, timeout, messageLimit, canceller);
  }
  return detail::OpenPlainWebSocket(url, headers, timeout, messageLimit, canceller);
}

}  // namespace wire::transport
