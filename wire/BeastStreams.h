#pragma once
// The streams under wire's Beast client and its accepting side, and the steps over them: the
// whole of Beast core, HTTP, TLS and WebSocket. Only wire's own units include this header; the
// rest of the tree uses the light faces (BeastTransport.h, WebSocketChannel.h,
// AcceptedConnection.h), so Beast's code is generated here once for each stream type.
#include "wire/BeastTransport.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace wire::transport {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

// Every stream sits on the bare socket: the WebSockets keep their own time (Beast's WebSocket
// timeouts), and a connection's steps before them keep theirs with a Deadline (BeastTransport.ipp).
// Beast's TCP stream would add the code of its clock to every read and write. No side of the hub
// offers permessage-deflate, so the WebSockets are built without it: its code would only be
// generated (and compiled) for nothing.
using PlainStream = tcp::socket;
using TlsStream = beast::ssl_stream<tcp::socket>;
using PlainWebSocket = websocket::stream<PlainStream, false>;
using TlsWebSocket = websocket::stream<TlsStream, false>;

class Deadline;

// Resolves the URL's host and connects `socket` to it, by `deadline`.
asio::awaitable<void> Connect(PlainStream& socket, const Url& url, const Deadline& deadline,
                              Canceller& canceller);
// The same, then the TLS handshake with SNI and (when verifying) host name checks.
asio::awaitable<void> Connect(TlsStream& stream, const Url& url, bool verify, const Deadline& deadline,
                              Canceller& canceller);

// The channel over a WebSocket whose handshake is done: upgraded here (the other side is the
// "server"), or accepted (then it is the "client"). Each stream type's channel is made in a
// unit of its own.
std::unique_ptr<WebSocketChannel> MakeChannel(std::unique_ptr<PlainWebSocket> ws,
                                              std::string peer = "server");
std::unique_ptr<WebSocketChannel> MakeChannel(std::unique_ptr<TlsWebSocket> ws, std::string peer = "server");

}  // namespace wire::transport
