#pragma once

// Boost.Asio wants <utility> first with this compiler.
#include <utility>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "server/GatheringSocket.h"
#include "server/HubSession.h"

namespace server {

struct TransportContext;

// One hub connection over a WebSocket: moves the messages between the socket and its
// HubSession, keeps the connection's timers (handshake, keep-alive, client and write timeouts)
// and bounds what waits to be sent. Every record of a read is handled before anything is sent;
// then the answers go out in one socket write, each its own WebSocket message. Runs on one
// I/O thread (its io_context has only that one).
class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
 public:
  using Socket = boost::asio::ip::tcp::socket;
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  // `token` is the negotiated connection's (empty for a client that skipped negotiate).
  WebSocketSession(Socket&& socket, TransportContext& context, std::string token);

  // Takes over the upgrade request and answers it.
  void Run(Request request);
  // A polite close from the server's side (posted to the connection's strand).
  void ServerClose();

 private:
  using SteadyClock = std::chrono::steady_clock;

  void OnAccept(boost::beast::error_code ec);
  void Read();
  void OnRead(boost::beast::error_code ec, std::size_t);
  void Handle(std::string_view text);
  void Send();
  bool Send(std::string_view record);
  void Drop(const std::string& why);
  void CloseWhenSent(boost::beast::websocket::close_code code = boost::beast::websocket::close_code::normal);
  void OnClose(boost::beast::error_code);
  void ArmTimer();
  void OnTick();
  void Finish();

  // No permessage-deflate (the hub never offers it): without it its code is not generated.
  boost::beast::websocket::stream<GatheringSocket, false> ws_;
  boost::asio::steady_timer timer_;
  TransportContext& context_;
  std::optional<HubSession> hub_;  // made in Run(), where the session can hand itself to it
  std::string token_;

  boost::beast::flat_buffer buffer_;
  std::string message_;     // a message that came in several reads
  HubSession::Output out_;  // the records one message gives back
  bool closing_ = false;    // the closing handshake has begun
  bool finished_ = false;
  bool accepted_ = false;
  Request request_;  // the upgrade's, until it is answered
  std::chrono::milliseconds tick_{1000};
  SteadyClock::time_point started_, lastReceived_, lastSent_, closeStarted_;
};

}  // namespace server
