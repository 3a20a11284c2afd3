#include "server/WebSocketSession.h"

#include <algorithm>

#include "server/Metrics.h"
#include "server/ServerLog.h"
#include "server/TransportContext.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

WebSocketSession::WebSocketSession(Socket&& socket, TransportContext& context, std::string token)
    : ws_(std::move(socket)), timer_(ws_.get_executor()), context_(context), token_(std::move(token)) {}

namespace {

// What one read takes: one hub call (Beast reads the socket in frames of 1.5 KB of its own and
// hands them over from there). Longer messages take several reads.
constexpr std::size_t kReadBytes = 512;
// A connection silent this long gives back the memory of its largest answers.
constexpr auto kIdleTrim = std::chrono::seconds(2);

}  // namespace

void WebSocketSession::Run(Request request) {
  // A change's completion comes from the rules' writer thread once its write is on disk; the
  // completions of one commit that reach a connection while it sends go out together. The
  // executor is taken here: the writer's thread never touches the stream.
  hub_.emplace(*context_.methods, context_.settings.maxMessageBytes,
               [weak = weak_from_this(), executor = ws_.get_executor()](std::string frame) {
                 const auto self = weak.lock();
                 if (!self) return;
                 asio::post(executor, [self, frame = std::move(frame)] {
                   if (self->Send(frame)) self->ws_.next_layer().Flush();
                 });
               });
  // A failed send leaves nothing to close politely.
  ws_.next_layer().Watch(weak_from_this(), [weak = weak_from_this()](beast::error_code) {
    if (const auto self = weak.lock()) {
      self->closing_ = false;
      self->Finish();
    }
  });
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(10);
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  ws_.set_option(timeouts);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& res) { res.set(http::field::server, "zumi-server"); }));
  // Our own limit is checked as the message arrives; Beast's is only a backstop.
  ws_.read_message_max(context_.settings.maxMessageBytes * 2 + 4096);
  ws_.text(true);
  request_ = std::move(request);
  ws_.async_accept(request_, beast::bind_front_handler(&WebSocketSession::OnAccept, shared_from_this()));
}

void WebSocketSession::ServerClose() {
  asio::post(ws_.get_executor(), [self = shared_from_this()] {
    if (!self->accepted_ || self->finished_ || self->closing_) return;
    if (self->Send(HubSession::CloseFrame())) self->CloseWhenSent();
    self->ws_.next_layer().Flush();
  });
}

void WebSocketSession::OnAccept(beast::error_code ec) {
  request_ = {};
  if (ec) return Finish();
  accepted_ = true;
  context_.metrics->ConnectionOpened();
  started_ = lastReceived_ = lastSent_ = SteadyClock::now();
  const auto& s = context_.settings;
  const int64_t shortest =
      std::min({s.keepAliveMs, s.clientTimeoutMs, s.handshakeTimeoutMs, s.writeTimeoutMs});
  tick_ = std::chrono::milliseconds(std::clamp<int64_t>(shortest / 4, 10, 1000));
  ArmTimer();
  Read();
  if (context_.stopping) ServerClose();
}

void WebSocketSession::Read() {
  ws_.async_read_some(buffer_, kReadBytes,
                      beast::bind_front_handler(&WebSocketSession::OnRead, shared_from_this()));
}

void WebSocketSession::OnRead(beast::error_code ec, std::size_t) {
  if (ec) return Finish();
  const auto data = buffer_.cdata();
  message_.append(static_cast<const char*>(data.data()), data.size());
  buffer_.consume(buffer_.size());
  if (message_.size() > context_.settings.maxMessageBytes) {
    message_.clear();
    hub_->OnOversizedMessage(out_);
    Send();
    ws_.next_layer().Flush();
    return;  // no more reading: the connection is closing
  }
  if (ws_.is_message_done()) {
    lastReceived_ = SteadyClock::now();
    Handle(message_);
    message_.clear();
  }
  // The answers go out when the stream next reads the socket: after every message it holds.
  if (!closing_ && !finished_)
    Read();
  else
    ws_.next_layer().Flush();
}

// A fault of ours on one client's message closes that connection only, never the I/O thread
// that serves the others. The message itself stays out of the log: it may hold contact data.
void WebSocketSession::Handle(std::string_view text) {
  try {
    hub_->OnMessage(text, out_);
  } catch (const std::exception&) {
    ServerLog::Error("a hub message could not be handled; its connection is closed");
    out_.Clear();
    out_.Add(HubSession::CloseFrame("An unexpected error occurred."));
    out_.close = true;
  }
  Send();
}

// Every record of out_, each its own message, gathered for one socket write.
void WebSocketSession::Send() {
  for (std::size_t i = 0; i < out_.Count(); ++i)
    if (!Send(out_.Record(i))) return;
  if (out_.close) CloseWhenSent(out_.tooBig ? websocket::close_code::too_big : websocket::close_code::normal);
  out_.Clear();
}

bool WebSocketSession::Send(std::string_view record) {
  if (closing_ || finished_) return false;
  // A client that sends calls and never reads its answers gets no unbounded queue.
  if (ws_.next_layer().PendingBytes() + record.size() > context_.settings.maxOutgoingBytes) {
    Drop("its answers waiting to be sent passed " + std::to_string(context_.settings.maxOutgoingBytes) +
         " bytes");
    return false;
  }
  beast::error_code ec;
  ws_.write(asio::buffer(record.data(), record.size()), ec);
  if (ec) {
    Finish();
    return false;
  }
  lastSent_ = SteadyClock::now();
  return true;
}

// The WebSocket's closing handshake, after what has been sent so far.
void WebSocketSession::CloseWhenSent(websocket::close_code code) {
  if (closing_ || finished_) return;
  closing_ = true;
  closeStarted_ = SteadyClock::now();
  ws_.async_close(websocket::close_reason(code),
                  beast::bind_front_handler(&WebSocketSession::OnClose, shared_from_this()));
}

// Ends a connection whose client does not take what is sent: no close message, which would only
// wait behind the rest.
void WebSocketSession::Drop(const std::string& why) {
  if (finished_) return;
  ServerLog::Warning("dropped a hub connection that does not read: " + why);
  closing_ = false;
  Finish();
}

void WebSocketSession::OnClose(beast::error_code) { Finish(); }

void WebSocketSession::ArmTimer() {
  timer_.expires_after(tick_);
  timer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    if (ec) return;
    if (const auto self = weak.lock()) self->OnTick();
  });
}

void WebSocketSession::OnTick() {
  if (finished_) return;
  const auto now = SteadyClock::now();
  const auto& s = context_.settings;
  auto elapsed = [&](SteadyClock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
  };
  GatheringSocket& socket = ws_.next_layer();
  // A write (or the closing handshake) that a client does not take in time ends it.
  if (socket.Flushing() && elapsed(socket.FlushingSince()) >= s.writeTimeoutMs)
    return Drop("a write waited " + std::to_string(elapsed(socket.FlushingSince())) + " ms");
  if (closing_ && elapsed(closeStarted_) >= s.writeTimeoutMs)
    return Drop("the closing handshake waited " + std::to_string(elapsed(closeStarted_)) + " ms");
  if (!closing_) {
    if (!hub_->HandshakeDone()) {
      if (elapsed(started_) >= s.handshakeTimeoutMs &&
          Send(HubSession::HandshakeErrorFrame("Handshake was canceled.")))
        CloseWhenSent();
    } else if (elapsed(lastReceived_) >= s.clientTimeoutMs) {
      if (Send(HubSession::CloseFrame("Server timeout elapsed without receiving a message from the client.")))
        CloseWhenSent();
    } else if (elapsed(lastSent_) >= s.keepAliveMs && socket.PendingBytes() == 0) {
      Send(HubSession::PingFrame());
    }
    socket.Flush();
    if (now - std::max(lastReceived_, lastSent_) >= kIdleTrim && message_.empty()) {
      std::string().swap(message_);
      out_ = HubSession::Output();
      socket.Trim();
    }
  }
  if (!finished_) ArmTimer();
}

// The connection is over, however it ended.
void WebSocketSession::Finish() {
  if (finished_) return;
  finished_ = true;
  if (accepted_) context_.metrics->ConnectionClosed();
  timer_.cancel();
  if (!token_.empty()) context_.connections.Detach(token_);
  if (!closing_) {
    beast::error_code ignored;
    auto& socket = beast::get_lowest_layer(ws_);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
  }
}

}  // namespace server
