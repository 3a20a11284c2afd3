#pragma once

// Boost.Asio wants <utility> first with this compiler.
#include <utility>

#include <array>
#include <memory>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace server {

struct TransportContext;

// One plain HTTP connection: the web service's and the operator's requests (answered by
// WebRoutes), and the way into the hub's WebSocket.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket&& socket, TransportContext& context);
  void Run();

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;

  void Read();
  void OnRead(boost::beast::error_code ec, std::size_t);
  void Upgrade(Request request);
  int StatusOfBrokenRequest(boost::beast::error_code ec) const;
  static std::shared_ptr<Response> MakeText(int status, std::string body, bool keepAlive);
  void Reply(const std::shared_ptr<Response>& response);
  void Shutdown();
  void Drain();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::array<char, 4096> drain_{};
  TransportContext& context_;
};

}  // namespace server
