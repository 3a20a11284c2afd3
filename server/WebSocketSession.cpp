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
    : ws_(std::move(socket)),
      timer_(ws_.get_executor()),
      context_(context),
      token_(std::move(token)) {}

void WebSocketSession::Run(Request request) {
    // A change's completion comes from the rules' writer thread once its write is on disk.
    // The executor is taken here: the writer's thread never touches the stream.
    hub_.emplace(*context_.methods, context_.settings.maxMessageBytes,
                 [weak = weak_from_this(), strand = ws_.get_executor()](std::string frame) {
        const auto self = weak.lock();
        if (!self) return;
        asio::post(strand, [self, frame = std::move(frame)]() mutable {
            self->Queue(std::move(frame));
            self->FlushOrClose();
        });
    });
    beast::get_lowest_layer(ws_).expires_never();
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
        if (!self->accepted_ || self->finished_ || self->closing_ || self->closeAfterWrites_) return;
        self->Queue(HubSession::CloseFrame());
        self->closeAfterWrites_ = true;
        self->FlushOrClose();
    });
}

void WebSocketSession::OnAccept(beast::error_code ec) {
    if (ec) return Finish();
    accepted_ = true;
    context_.metrics->ConnectionOpened();
    started_ = lastReceived_ = lastSent_ = SteadyClock::now();
    const auto& s = context_.settings;
    const int64_t shortest = std::min({s.keepAliveMs, s.clientTimeoutMs, s.handshakeTimeoutMs, s.writeTimeoutMs});
    tick_ = std::chrono::milliseconds(std::clamp<int64_t>(shortest / 4, 10, 1000));
    ArmTimer();
    Read();
    if (context_.stopping) ServerClose();
}

void WebSocketSession::Read() {
    ws_.async_read_some(buffer_, 16 * 1024, beast::bind_front_handler(&WebSocketSession::OnRead, shared_from_this()));
}

void WebSocketSession::OnRead(beast::error_code ec, std::size_t) {
    if (ec) return Finish();
    message_ += beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (message_.size() > context_.settings.maxMessageBytes) {
        message_.clear();
        Apply(hub_->OnOversizedMessage());
        return;  // no more reading: the connection is closing
    }
    if (ws_.is_message_done()) {
        lastReceived_ = SteadyClock::now();
        const std::string text = std::move(message_);
        message_.clear();
        Apply(Handle(text));
    }
    if (!closing_ && !closeAfterWrites_ && !finished_) Read();
}

// A fault of ours on one client's message closes that connection only, never the I/O thread
// that serves the others. The message itself stays out of the log: it may hold contact data.
HubSession::Reply WebSocketSession::Handle(const std::string& text) {
    try {
        return hub_->OnMessage(text);
    } catch (const std::exception&) {
        ServerLog::Error("a hub message could not be handled; its connection is closed");
        HubSession::Reply reply;
        reply.frames.push_back(HubSession::CloseFrame("An unexpected error occurred."));
        reply.close = true;
        return reply;
    }
}

void WebSocketSession::Apply(HubSession::Reply reply) {
    for (auto& frame : reply.frames) Queue(std::move(frame));
    if (reply.close) {
        closeAfterWrites_ = true;
        if (reply.tooBig) closeCode_ = websocket::close_code::too_big;
    }
    FlushOrClose();
}

void WebSocketSession::Queue(std::string frame) {
    if (closing_ || finished_) return;
    // A client that sends calls and never reads its answers gets no unbounded queue.
    if (outboxBytes_ + frame.size() > context_.settings.maxOutgoingBytes)
        return Drop("its answers waiting to be sent passed " + std::to_string(context_.settings.maxOutgoingBytes) +
                    " bytes");
    outboxBytes_ += frame.size();
    outbox_.push_back(std::move(frame));
}

// Ends a connection whose client does not take what is sent: no close message, which would only
// wait behind the rest.
void WebSocketSession::Drop(const std::string& why) {
    if (finished_) return;
    ServerLog::Warning("dropped a hub connection that does not read: " + why);
    closing_ = false;
    Finish();
}

void WebSocketSession::FlushOrClose() {
    if (writing_ || closing_ || finished_) return;
    if (!outbox_.empty()) {
        writing_ = true;
        writeStarted_ = SteadyClock::now();
        // One record per WebSocket message: a client may not join records across messages.
        ws_.async_write(asio::buffer(outbox_.front()),
                        beast::bind_front_handler(&WebSocketSession::OnWrite, shared_from_this()));
        return;
    }
    if (closeAfterWrites_) {
        closing_ = true;
        writeStarted_ = SteadyClock::now();
        ws_.async_close(websocket::close_reason(closeCode_),
                        beast::bind_front_handler(&WebSocketSession::OnClose, shared_from_this()));
    }
}

void WebSocketSession::OnWrite(beast::error_code ec, std::size_t) {
    writing_ = false;
    if (ec) return Finish();
    outboxBytes_ -= outbox_.front().size();
    outbox_.pop_front();
    lastSent_ = SteadyClock::now();
    FlushOrClose();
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
    // A write (or the closing handshake) that a client does not take in time ends it.
    if ((writing_ || closing_) && elapsed(writeStarted_) >= s.writeTimeoutMs)
        return Drop("a write waited " + std::to_string(elapsed(writeStarted_)) + " ms");
    if (!closeAfterWrites_ && !closing_) {
        if (!hub_->HandshakeDone()) {
            if (elapsed(started_) >= s.handshakeTimeoutMs) {
                Queue(HubSession::HandshakeErrorFrame("Handshake was canceled."));
                closeAfterWrites_ = true;
            }
        } else if (elapsed(lastReceived_) >= s.clientTimeoutMs) {
            Queue(HubSession::CloseFrame("Server timeout elapsed without receiving a message from the client."));
            closeAfterWrites_ = true;
        } else if (elapsed(lastSent_) >= s.keepAliveMs && outbox_.empty()) {
            Queue(HubSession::PingFrame());
        }
        FlushOrClose();
    }
    ArmTimer();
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
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }
}

}  // namespace server
