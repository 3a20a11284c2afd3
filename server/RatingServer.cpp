// The transport: Boost.Beast HTTP and WebSocket on Boost.Asio. Everything about the hub's
// protocol lives in HubSession, the plain HTTP answers in WebRoutes; this file only moves bytes.
#include <utility>

#include "server/RatingServer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "server/ConnectionRegistry.h"
#include "server/DatabaseLock.h"
#include "server/HubMethods.h"
#include "server/HubSession.h"
#include "server/MeteredStore.h"
#include "server/Metrics.h"
#include "server/RatingService.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"
#include "server/WebRoutes.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kMaxHttpBody = 8 * 1024 * 1024;
constexpr std::size_t kMaxHttpHeader = 8 * 1024;  // request line and header fields together
constexpr auto kHttpDrainTimeout = std::chrono::seconds(2);
// Accepts that fail again within this time of the last failure are one spell.
constexpr auto kAcceptSpellGap = std::chrono::seconds(3);
constexpr auto kHttpIdleTimeout = std::chrono::seconds(30);

class WsSession;

// What the sessions share with the server object.
struct Shared {
    Settings settings;
    RatingService* rating = nullptr;
    Metrics* metrics = nullptr;
    std::unique_ptr<HubMethods> methods;
    std::unique_ptr<WebRoutes> routes;
    ConnectionRegistry connections;

    std::mutex sessionsMutex;
    std::list<std::weak_ptr<WsSession>> sessions;
    std::atomic<bool> stopping{false};
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- one hub connection over a WebSocket ---------------------------------------------------

class WsSession : public std::enable_shared_from_this<WsSession> {
public:
    WsSession(tcp::socket&& socket, Shared& shared, std::string token)
        : ws_(std::move(socket)),
          timer_(ws_.get_executor()),
          shared_(shared),
          hub_(*shared.methods, shared.settings.maxMessageBytes),
          token_(std::move(token)) {}

    void Run(http::request<http::string_body> request) {
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::seconds(10);
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "zumi-server"); }));
        // Our own limit is checked as the message arrives; Beast's is only a backstop.
        ws_.read_message_max(shared_.settings.maxMessageBytes * 2 + 4096);
        ws_.text(true);
        request_ = std::move(request);
        ws_.async_accept(request_, beast::bind_front_handler(&WsSession::OnAccept, shared_from_this()));
    }

    // Called from Stop(): a polite close from the server's side.
    void ServerClose() {
        asio::post(ws_.get_executor(), [self = shared_from_this()] {
            if (!self->accepted_ || self->finished_ || self->closing_ || self->closeAfterWrites_) return;
            self->Queue(HubSession::CloseFrame());
            self->closeAfterWrites_ = true;
            self->FlushOrClose();
        });
    }

private:
    void OnAccept(beast::error_code ec) {
        if (ec) return Finish();
        accepted_ = true;
        shared_.metrics->ConnectionOpened();
        started_ = lastReceived_ = lastSent_ = SteadyClock::now();
        const auto& s = shared_.settings;
        const int64_t shortest = std::min({s.keepAliveMs, s.clientTimeoutMs, s.handshakeTimeoutMs, s.writeTimeoutMs});
        tick_ = std::chrono::milliseconds(std::clamp<int64_t>(shortest / 4, 10, 1000));
        ArmTimer();
        Read();
        if (shared_.stopping) ServerClose();
    }

    void Read() {
        ws_.async_read_some(buffer_, 16 * 1024, beast::bind_front_handler(&WsSession::OnRead, shared_from_this()));
    }

    void OnRead(beast::error_code ec, std::size_t) {
        if (ec) return Finish();
        message_ += beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        if (message_.size() > shared_.settings.maxMessageBytes) {
            message_.clear();
            Apply(hub_.OnOversizedMessage());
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
    HubSession::Reply Handle(const std::string& text) {
        try {
            return hub_.OnMessage(text);
        } catch (const std::exception&) {
            ServerLog::Error("a hub message could not be handled; its connection is closed");
            HubSession::Reply reply;
            reply.frames.push_back(HubSession::CloseFrame("An unexpected error occurred."));
            reply.close = true;
            return reply;
        }
    }

    void Apply(HubSession::Reply reply) {
        for (auto& frame : reply.frames) Queue(std::move(frame));
        if (reply.close) {
            closeAfterWrites_ = true;
            if (reply.tooBig) closeCode_ = websocket::close_code::too_big;
        }
        FlushOrClose();
    }

    void Queue(std::string frame) {
        if (closing_ || finished_) return;
        // A client that sends calls and never reads its answers gets no unbounded queue.
        if (outboxBytes_ + frame.size() > shared_.settings.maxOutgoingBytes)
            return Drop("its answers waiting to be sent passed " +
                        std::to_string(shared_.settings.maxOutgoingBytes) + " bytes");
        outboxBytes_ += frame.size();
        outbox_.push_back(std::move(frame));
    }

    // Ends a connection whose client does not take what is sent: no close message, which
    // would only wait behind the rest.
    void Drop(const std::string& why) {
        if (finished_) return;
        ServerLog::Warning("dropped a hub connection that does not read: " + why);
        closing_ = false;
        Finish();
    }

    void FlushOrClose() {
        if (writing_ || closing_ || finished_) return;
        if (!outbox_.empty()) {
            writing_ = true;
            writeStarted_ = SteadyClock::now();
            // One record per WebSocket message: a client may not join records across messages.
            ws_.async_write(asio::buffer(outbox_.front()),
                            beast::bind_front_handler(&WsSession::OnWrite, shared_from_this()));
            return;
        }
        if (closeAfterWrites_) {
            closing_ = true;
            writeStarted_ = SteadyClock::now();
            ws_.async_close(websocket::close_reason(closeCode_),
                            beast::bind_front_handler(&WsSession::OnClose, shared_from_this()));
        }
    }

    void OnWrite(beast::error_code ec, std::size_t) {
        writing_ = false;
        if (ec) return Finish();
        outboxBytes_ -= outbox_.front().size();
        outbox_.pop_front();
        lastSent_ = SteadyClock::now();
        FlushOrClose();
    }

    void OnClose(beast::error_code) { Finish(); }

    void ArmTimer() {
        timer_.expires_after(tick_);
        timer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
            if (ec) return;
            if (const auto self = weak.lock()) self->OnTick();
        });
    }

    void OnTick() {
        if (finished_) return;
        const auto now = SteadyClock::now();
        const auto& s = shared_.settings;
        auto elapsed = [&](SteadyClock::time_point since) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
        };
        // A write (or the closing handshake) that a client does not take in time ends it.
        if ((writing_ || closing_) && elapsed(writeStarted_) >= s.writeTimeoutMs)
            return Drop("a write waited " + std::to_string(elapsed(writeStarted_)) + " ms");
        if (!closeAfterWrites_ && !closing_) {
            if (!hub_.HandshakeDone()) {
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
    void Finish() {
        if (finished_) return;
        finished_ = true;
        if (accepted_) shared_.metrics->ConnectionClosed();
        timer_.cancel();
        if (!token_.empty()) shared_.connections.Detach(token_);
        if (!closing_) {
            beast::error_code ignored;
            beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(ws_).socket().close(ignored);
        }
    }

    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer timer_;
    Shared& shared_;
    HubSession hub_;
    std::string token_;

    beast::flat_buffer buffer_;
    std::string message_;
    std::deque<std::string> outbox_;
    std::size_t outboxBytes_ = 0;
    SteadyClock::time_point writeStarted_;
    bool writing_ = false;
    bool closing_ = false;
    bool closeAfterWrites_ = false;
    bool finished_ = false;
    bool accepted_ = false;
    http::request<http::string_body> request_;
    websocket::close_code closeCode_ = websocket::close_code::normal;
    std::chrono::milliseconds tick_{1000};
    SteadyClock::time_point started_, lastReceived_, lastSent_;
};

// --- plain HTTP, and the way into a WebSocket -----------------------------------------------

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket&& socket, Shared& shared) : stream_(std::move(socket)), shared_(shared) {}

    void Run() {
        asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&HttpSession::Read, shared_from_this()));
    }

private:
    void Read() {
        parser_.emplace();
        parser_->body_limit(kMaxHttpBody);
        parser_->header_limit(kMaxHttpHeader);
        stream_.expires_after(kHttpIdleTimeout);
        http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
    }

    void OnRead(beast::error_code ec, std::size_t) {
        if (ec == http::error::end_of_stream) return Shutdown();
        if (ec) {
            // A request the parser refuses gets its status, then the connection closes.
            if (const int status = StatusOfBrokenRequest(ec)) return Reply(MakeText(status, TextOfStatus(status), false));
            return;  // the peer left or went quiet: drop the socket
        }
        http::request<http::string_body> request = parser_->release();
        if (websocket::is_upgrade(request)) return Upgrade(std::move(request));

        WebRequest web;
        web.method = std::string(request.method_string());
        web.target = std::string(request.target());
        web.authorization = std::string(request[http::field::authorization]);
        web.body = std::move(request.body());
        const WebResponse answer = shared_.routes->Handle(web);
        auto response = MakeText(answer.status, answer.body, request.keep_alive());
        response->set(http::field::content_type, answer.contentType);
        for (const auto& [name, value] : answer.headers) response->set(name, value);
        Reply(std::move(response));
    }

    void Upgrade(http::request<http::string_body> request) {
        const Target target = Target::Parse(std::string(request.target()));
        if (target.path != WebRoutes::HubPath) return Reply(MakeText(404, "Not found.\n", false));
        std::string token;
        if (const auto id = target.query.find("id"); id != target.query.end()) {
            token = id->second;
            switch (shared_.connections.Attach(token)) {
                case ConnectionRegistry::AttachResult::Unknown:
                    return Reply(MakeText(404, "No connection with this id.\n", false));
                case ConnectionRegistry::AttachResult::AlreadyAttached:
                    return Reply(MakeText(409, "This connection already has a socket.\n", false));
                case ConnectionRegistry::AttachResult::Attached:
                    break;
            }
        }
        // Without an id the client skipped negotiate: a new connection of its own.
        auto session = std::make_shared<WsSession>(stream_.release_socket(), shared_, token);
        {
            const std::lock_guard lock(shared_.sessionsMutex);
            shared_.sessions.remove_if([](const std::weak_ptr<WsSession>& w) { return w.expired(); });
            shared_.sessions.push_back(session);
        }
        session->Run(std::move(request));
    }

    using Response = http::response<http::string_body>;

    // 0 for errors that are not the request's fault (a timeout, the peer gone).
    int StatusOfBrokenRequest(beast::error_code ec) const {
        if (ec.category() != beast::http::make_error_code(http::error::bad_target).category()) return 0;
        if (ec == http::error::end_of_stream || ec == http::error::partial_message) return 0;
        if (ec == http::error::body_limit) return 413;
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            // Over the limit before the request line was read: the target is what is too long.
            return parser_ && parser_->get().target().empty() ? 414 : 431;
        }
        return 400;  // a garbage request line, a bad field, a bad Content-Length, ...
    }

    static std::string TextOfStatus(int status) {
        switch (status) {
            case 413: return "The request is too large.\n";
            case 414: return "The request's target is too long.\n";
            case 431: return "The request's header fields are too large.\n";
            default: return "The request is malformed.\n";
        }
    }

    static std::shared_ptr<Response> MakeText(int status, std::string body, bool keepAlive) {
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

    void Reply(std::shared_ptr<Response> response) {
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              if (response->keep_alive()) self->Read();
                              else self->Shutdown();
                          });
    }

    // Ends our side, then reads what the client may still be sending until it closes (or a
    // moment passes), so the answer is not lost to a reset.
    void Shutdown() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kHttpDrainTimeout);
        Drain();
    }

    void Drain() {
        stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (!ec) self->Drain();
        });
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::array<char, 4096> drain_{};
    Shared& shared_;
};

}  // namespace

// --- the server ------------------------------------------------------------------------------

struct RatingServer::Impl {
    Settings settings;
    std::shared_ptr<const Clock> clock;
    std::unique_ptr<Metrics> metrics;  // outlives the rules, whose store reports to it
    std::unique_ptr<RatingService> rating;
    std::unique_ptr<Shared> shared;

    std::unique_ptr<asio::io_context> io;
    // The acceptor and the rules' timer are touched from their handlers and from Stop(): one strand.
    using Control = asio::strand<asio::io_context::executor_type>;
    std::optional<Control> control;
    std::optional<asio::basic_socket_acceptor<tcp, Control>> acceptor;
    std::optional<asio::basic_waitable_timer<SteadyClock, asio::wait_traits<SteadyClock>, Control>> ruleTimer;
    std::optional<asio::basic_waitable_timer<SteadyClock, asio::wait_traits<SteadyClock>, Control>> acceptPause;
    std::vector<std::thread> threads;
    uint16_t port = 0;
    bool running = false;
    std::unique_ptr<DatabaseLock> lock;
    // A spell of failed accepts: its first failure is logged, and the first accept after it. A
    // failure soon after the last one belongs to the same spell.
    int64_t acceptFailures = 0;
    bool inAcceptSpell = false;
    bool acceptSpellEndLogged = false;
    SteadyClock::time_point lastAcceptFailure;

    void Accept() {
        acceptor->async_accept(asio::make_strand(*io), [this](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
            if (ec) return AcceptFailed(ec);
            if (inAcceptSpell && !acceptSpellEndLogged) {
                ServerLog::Info("accepting connections again after " + std::to_string(acceptFailures) +
                                " failed accepts");
                acceptSpellEndLogged = true;
            }
            std::make_shared<HttpSession>(std::move(socket), *shared)->Run();
            Accept();
        });
    }

    // Out of descriptors (or memory) the next accept fails at once again: wait before it, longer
    // the longer the spell lasts, and say so once.
    void AcceptFailed(beast::error_code ec) {
        const auto now = SteadyClock::now();
        if (!inAcceptSpell || now - lastAcceptFailure > kAcceptSpellGap) {
            inAcceptSpell = true;
            acceptSpellEndLogged = false;
            acceptFailures = 0;
            const bool outOfDescriptors = ec == asio::error::no_descriptors || ec.value() == ENFILE;
            ServerLog::Warning(std::string("accept failed: ") + ec.message() +
                               (outOfDescriptors ? "; waiting for connections to close before accepting more"
                                                 : "; retrying"));
        }
        ++acceptFailures;
        lastAcceptFailure = now;
        const int64_t waitMs = std::min<int64_t>(250, 10 * acceptFailures);
        acceptPause->expires_after(std::chrono::milliseconds(waitMs));
        acceptPause->async_wait([this](beast::error_code waited) {
            if (waited || !acceptor->is_open()) return;
            Accept();
        });
    }

    // Periods end on time even when nobody calls.
    void ArmRuleTimer() {
        int64_t periodMs = settings.periodMs;
        try {
            periodMs = rating->Rules().periodMs;  // the operator may have changed it
        } catch (const std::exception&) {
        }
        ruleTimer->expires_after(std::chrono::milliseconds(std::clamp<int64_t>(periodMs / 4, 20, 1000)));
        ruleTimer->async_wait([this](beast::error_code ec) {
            if (ec) return;
            metrics->Sample();
            try {
                rating->Tick();
            } catch (const std::exception& e) {
                ServerLog::Error(std::string("rating tick failed: ") + e.what());
            }
            ArmRuleTimer();
        });
    }
};

RatingServer::RatingServer(Settings settings, std::shared_ptr<const Clock> clock) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    impl_->clock = std::move(clock);
}

RatingServer::~RatingServer() { Stop(); }

uint16_t RatingServer::Start() {
    auto& i = *impl_;
    if (i.running) return i.port;
    const Settings& s = i.settings;
    // One server to a database file: a second one would keep its own copy of the players.
    i.lock = std::make_unique<DatabaseLock>(s.databasePath);
    i.metrics = std::make_unique<Metrics>(HubMethods::Names());
    i.rating = std::make_unique<RatingService>(
        s, std::make_unique<MeteredStore>(std::make_unique<SqliteStore>(s.databasePath), *i.metrics), i.clock);
    if (i.rating->QuestionsVersion() == 0 && !s.questionsSeedPath.empty()) {
        const int version = i.rating->PublishQuestions(ReadFile(s.questionsSeedPath));
        ServerLog::Info("published the seed question list as version " + std::to_string(version));
    }

    i.shared = std::make_unique<Shared>();
    i.shared->settings = s;
    i.shared->rating = i.rating.get();
    i.shared->metrics = i.metrics.get();
    i.shared->methods = std::make_unique<HubMethods>(*i.rating, i.metrics.get());
    i.shared->routes = std::make_unique<WebRoutes>(*i.rating, i.shared->connections, s.adminToken, i.metrics.get());

    i.io = std::make_unique<asio::io_context>(std::max(1, s.ioThreads));
    tcp::resolver resolver(*i.io);
    const auto endpoints = resolver.resolve(s.listenHost, std::to_string(s.listenPort),
                                            tcp::resolver::passive | tcp::resolver::numeric_service);
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    i.control.emplace(asio::make_strand(*i.io));
    i.acceptor.emplace(*i.control);
    i.acceptor->open(endpoint.protocol());
    i.acceptor->set_option(asio::socket_base::reuse_address(true));
    i.acceptor->bind(endpoint);
    i.acceptor->listen(asio::socket_base::max_listen_connections);
    i.port = i.acceptor->local_endpoint().port();

    i.ruleTimer.emplace(*i.control);
    i.acceptPause.emplace(*i.control);
    i.ArmRuleTimer();
    i.Accept();
    for (int t = 0; t < std::max(1, s.ioThreads); ++t) i.threads.emplace_back([&io = *i.io] { io.run(); });
    i.running = true;
    return i.port;
}

void RatingServer::Stop() {
    auto& i = *impl_;
    if (!i.running) return;
    i.running = false;
    i.shared->stopping = true;
    asio::post(*i.control, [&i] {
        beast::error_code ignored;
        i.acceptor->close(ignored);
        i.ruleTimer->cancel();
        i.acceptPause->cancel();
    });
    std::vector<std::shared_ptr<WsSession>> live;
    {
        const std::lock_guard lock(i.shared->sessionsMutex);
        for (const auto& weak : i.shared->sessions)
            if (auto session = weak.lock()) live.push_back(std::move(session));
    }
    for (const auto& session : live) session->ServerClose();
    // Give the close messages a moment to go out, then stop whatever is left.
    const auto deadline = SteadyClock::now() + std::chrono::seconds(2);
    for (auto& session : live) {
        const std::weak_ptr<WsSession> weak = session;
        session.reset();
        while (!weak.expired() && SteadyClock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    i.io->stop();
    for (auto& t : i.threads) t.join();
    i.threads.clear();
    i.acceptor.reset();
    i.ruleTimer.reset();
    i.acceptPause.reset();
    i.control.reset();
    // Handlers never run hold the last sessions; they go with the context, while `shared` lives.
    i.io.reset();
    {
        const std::lock_guard lock(i.shared->sessionsMutex);
        i.shared->sessions.clear();
    }
    // Nothing writes any more; another server may take the file.
    i.lock.reset();
}

uint16_t RatingServer::Port() const { return impl_->port; }

std::string RatingServer::Url() const {
    const std::string& host = impl_->settings.listenHost;
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(impl_->port);
}

RatingService& RatingServer::Rating() { return *impl_->rating; }

}  // namespace server
