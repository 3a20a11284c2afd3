#include "server/HttpSession.h"

#include <chrono>

#include <boost/asio/dispatch.hpp>
#include <boost/beast/websocket.hpp>

#include "server/TransportContext.h"
#include "server/WebSocketSession.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kMaxHttpBody = 8 * 1024 * 1024;
constexpr std::size_t kMaxHttpHeader = 8 * 1024;  // request line and header fields together
constexpr auto kHttpDrainTimeout = std::chrono::seconds(2);
constexpr auto kHttpIdleTimeout = std::chrono::seconds(30);

std::string TextOfStatus(int status) {
  switch (status) {
    case 413:
      return "The request is too large.\n";
    case 414:
      return "The request's target is too long.\n";
    case 431:
      return "The request's header fields are too large.\n";
    default:
      return "The request is malformed.\n";
  }
}

}  // namespace

HttpSession::HttpSession(tcp::socket&& socket, TransportContext& context)
    : stream_(std::move(socket)), context_(context) {}

void HttpSession::Run() {
  asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&HttpSession::Read, shared_from_this()));
}

void HttpSession::Read() {
  parser_.emplace();
  parser_->body_limit(kMaxHttpBody);
  parser_->header_limit(kMaxHttpHeader);
  stream_.expires_after(kHttpIdleTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
}

void HttpSession::OnRead(beast::error_code ec, std::size_t) {
  if (ec == http::error::end_of_stream) return Shutdown();
  if (ec) {
    // A request the parser refuses gets its status, then the connection closes.
    if (const int status = StatusOfBrokenRequest(ec))
      return Reply(MakeText(status, TextOfStatus(status), false));
    return;  // the peer left or went quiet: drop the socket
  }
  Request request = parser_->release();
  if (websocket::is_upgrade(request)) return Upgrade(std::move(request));

  WebRequest web;
  web.method = std::string(request.method_string());
  web.target = std::string(request.target());
  web.authorization = std::string(request[http::field::authorization]);
  web.body = std::move(request.body());
  const WebResponse answer = context_.routes->Handle(web);
  auto response = MakeText(answer.status, answer.body, request.keep_alive());
  response->set(http::field::content_type, answer.contentType);
  for (const auto& [name, value] : answer.headers) response->set(name, value);
  Reply(response);
}

void HttpSession::Upgrade(Request request) {
  const Target target = Target::Parse(std::string(request.target()));
  if (target.path != WebRoutes::HubPath) return Reply(MakeText(404, "Not found.\n", false));
  std::string token;
  if (const auto id = target.query.find("id"); id != target.query.end()) {
    token = id->second;
    const auto attached = context_.connections.Attach(token);
    if (attached != ConnectionRegistry::AttachResult::Attached) {
      const auto refusal = ConnectionRegistry::RefusalOf(attached);
      return Reply(MakeText(refusal.status, refusal.text, false));
    }
  }
  // Without an id the client skipped negotiate: a new connection of its own.
  auto session = std::make_shared<WebSocketSession>(stream_.release_socket(), context_, token);
  {
    const std::lock_guard lock(context_.sessionsMutex);
    context_.sessions.remove_if([](const std::weak_ptr<WebSocketSession>& w) { return w.expired(); });
    context_.sessions.push_back(session);
  }
  session->Run(std::move(request));
}

// 0 for errors that are not the request's fault (a timeout, the peer gone).
int HttpSession::StatusOfBrokenRequest(beast::error_code ec) const {
  if (ec.category() != beast::http::make_error_code(http::error::bad_target).category()) return 0;
  if (ec == http::error::end_of_stream || ec == http::error::partial_message) return 0;
  if (ec == http::error::body_limit) return 413;
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
    // Over the limit before the request line was read: the target is what is too long.
    return parser_ && parser_->get().target().empty() ? 414 : 431;
  }
  return 400;  // a garbage request line, a bad field, a bad Content-Length, ...
}

std::shared_ptr<HttpSession::Response> HttpSession::MakeText(int status, std::string body, bool keepAlive) {
  auto response = std::make_shared<Response>(static_cast<http::status>(status), 11);
  response->set(http::field::server, "zumi-server");
  response->set(http::field::content_type, "text/plain; charset=utf-8");
  response->set(http::field::cache_control, "no-store");
  response->set("X-Content-Type-Options", "nosniff");
  response->keep_alive(keepAlive);
  response->body() = std::move(body);
  response->prepare_payload();
  return response;
}

void HttpSession::Reply(const std::shared_ptr<Response>& response) {
  http::async_write(stream_, *response,
                    [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                      if (ec) return;
                      if (response->keep_alive())
                        self->Read();
                      else
                        self->Shutdown();
                    });
}

// Ends our side, then reads what the client may still be sending until it closes (or a moment
// passes), so the answer is not lost to a reset.
void HttpSession::Shutdown() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kHttpDrainTimeout);
  Drain();
}

void HttpSession::Drain() {
  stream_.async_read_some(asio::buffer(drain_),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (!ec) self->Drain();
                          });
}

}  // namespace server
