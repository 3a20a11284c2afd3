// wire's Beast client against a listener on 127.0.0.1 that takes the connection and never says a
// word: every step (the TLS handshake, the WebSocket upgrade, an HTTP answer) gives up within
// its timeout, naming the step that hung.
#include <utility>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "wire/BeastTransport.h"
#include "wire/Url.h"

namespace {

namespace asio = boost::asio;
namespace transport = wire::transport;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Accepts every connection and keeps it open, silent (or, with `hangUp`, closes it at once).
class SilentListener {
 public:
  explicit SilentListener(asio::io_context& io, bool hangUp = false)
      : acceptor_(io, {asio::ip::make_address("127.0.0.1"), 0}), hangUp_(hangUp) {
    Accept();
  }
  unsigned short Port() const { return acceptor_.local_endpoint().port(); }

 private:
  void Accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
      if (error) return;
      if (!hangUp_) held_.push_back(std::move(socket));
      Accept();
    });
  }
  tcp::acceptor acceptor_;
  bool hangUp_;
  std::vector<tcp::socket> held_;
};

// What `step` threw ("" when it finished), run on `io` for at most 10 s.
template <class T>
std::string Failure(asio::io_context& io, asio::awaitable<T> step) {
  std::optional<std::string> failure;
  asio::co_spawn(io, std::move(step), [&](const std::exception_ptr& error, const T&) {
    failure = "";
    io.stop();  // the listener would keep it running
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  io.run_for(10s);
  return failure.value_or("still waiting after 10 s");
}

TEST(BeastTransportTest, EveryStepToASilentHostGivesUpInTimeNamingTheStepThatHung) {
  struct Case {
    const char* scheme;
    const char* failure;  // before ": timed out", WHERE for the host and port
  };
  for (const Case& c :
       {Case{"ws", "WebSocket handshake with WHERE failed"}, Case{"wss", "TLS handshake with WHERE failed"},
        Case{"http", "No answer from WHERE"}, Case{"https", "TLS handshake with WHERE failed"}}) {
    asio::io_context io;
    const SilentListener listener(io);
    const std::string where = "127.0.0.1:" + std::to_string(listener.Port());
    const auto url = wire::ParseUrl(std::string(c.scheme) + "://" + where + "/hello");
    ASSERT_TRUE(url.has_value());
    transport::TlsContextSource tls{{false, {}}};
    transport::Canceller canceller;
    // Named: the steps take them by reference and run after this statement.
    const std::vector<std::pair<std::string, std::string>> noHeaders;
    std::string failure;
    if (c.scheme[0] == 'w') {
      failure = Failure(io, transport::OpenWebSocket(tls, *url, noHeaders, 200ms, 1 << 16, canceller));
    } else {
      transport::Request request;
      request.url = *url;
      failure = Failure(io, transport::Exchange(tls, request, 200ms, 1 << 16, canceller));
    }
    std::string expected = c.failure;
    expected.replace(expected.find("WHERE"), 5, where);
    EXPECT_EQ(failure, expected + ": timed out") << c.scheme;
  }
}

// A step that failed leaves no abort behind: cancelling afterwards must not reach the socket
// of the finished exchange (AddressSanitizer tells when it does).
TEST(BeastTransportTest, CancellingAfterAFailedExchangeTouchesNothingOfIt) {
  asio::io_context io;
  const SilentListener listener(io, true);
  const std::string where = "127.0.0.1:" + std::to_string(listener.Port());
  transport::Request request;
  request.url = *wire::ParseUrl("http://" + where + "/hello");
  transport::TlsContextSource tls{{false, {}}};
  transport::Canceller canceller;
  const std::string failure = Failure(io, transport::Exchange(tls, request, 5s, 1 << 16, canceller));
  EXPECT_EQ(failure.rfind("No answer from " + where + ": ", 0), 0u) << failure;
  canceller.Cancel();
  EXPECT_TRUE(canceller.Cancelled());
}

}  // namespace
