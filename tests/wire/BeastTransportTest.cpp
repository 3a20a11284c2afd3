// wire's Beast client against a listener on 127.0.0.1 that takes the connection and never says a
// word: every way of opening a WebSocket gives up within its timeout, naming the step that hung.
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

// Accepts every connection and keeps it open, silent.
class SilentListener {
 public:
  explicit SilentListener(asio::io_context& io) : acceptor_(io, {asio::ip::make_address("127.0.0.1"), 0}) {
    Accept();
  }
  unsigned short Port() const { return acceptor_.local_endpoint().port(); }

 private:
  void Accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
      if (error) return;
      held_.push_back(std::move(socket));
      Accept();
    });
  }
  tcp::acceptor acceptor_;
  std::vector<tcp::socket> held_;
};

// What opening `url` threw ("" when it opened), run on `io` for at most 10 s.
std::string OpenFailure(asio::io_context& io, const std::string& url, std::chrono::milliseconds timeout) {
  const auto parsed = wire::ParseUrl(url);
  EXPECT_TRUE(parsed.has_value()) << url;
  transport::TlsContextSource tls{{false, {}}};
  transport::Canceller canceller;
  std::optional<std::string> failure;
  asio::co_spawn(io, transport::OpenWebSocket(tls, *parsed, {}, timeout, 1 << 16, canceller),
                 [&](const std::exception_ptr& error, const std::unique_ptr<transport::WebSocketChannel>&) {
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

TEST(BeastTransportTest, AWebSocketToASilentHostGivesUpNamingTheStepThatHung) {
  struct Case {
    const char* scheme;
    const char* step;
  };
  for (const Case& c : {Case{"ws", "WebSocket handshake"}, Case{"wss", "TLS handshake"}}) {
    asio::io_context io;
    const SilentListener listener(io);
    const std::string where = "127.0.0.1:" + std::to_string(listener.Port());
    EXPECT_EQ(OpenFailure(io, std::string(c.scheme) + "://" + where + "/hello", 200ms),
              std::string(c.step) + " with " + where + " failed: timed out")
        << c.scheme;
  }
}

}  // namespace
