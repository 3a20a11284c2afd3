#include <utility>

#include "ServerTestSupport.h"

#include <stdexcept>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "server/ServerLog.h"
#include "wire/PayloadCipher.h"
#include "wire/PlayerRecord.h"

namespace servertest {

namespace {
// The server's log lines would drown the test output.
const bool quietServerLog = [] {
    server::ServerLog::SetQuiet(true);
    return true;
}();
}  // namespace

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

server::Settings TestSettings(const TempFolder& dir) {
    server::Settings s;
    s.listenHost = "127.0.0.1";
    s.listenPort = 0;
    s.databasePath = (dir / "rating.db").string();
    s.payloadKey = kTestKey;
    s.ioThreads = 2;
    // Most tests give scores without playing a run; the tests of the plausibility rule turn it on.
    s.plausibilityEnabled = false;
    return s;
}

std::string UserText(const std::string& guid, double score) {
    return wire::PlayerRecordJson({guid, "Player", static_cast<float>(score), std::nullopt, std::nullopt});
}

server::PlayerText Player(const std::string& guid, double score) {
    server::PlayerText p;
    p.guid = guid;
    p.name = "Player";
    p.score = score;
    return p;
}

std::string CheckValue(int64_t score, const std::string& key) { return wire::EncryptString(key, std::to_string(score)); }

std::filesystem::path SourceDir() { return std::filesystem::path(ZUMI_TESTS_DIR).parent_path(); }

// --- RawSocket ---------------------------------------------------------------------------

struct RawSocket::Impl {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    bool closed = false;
};

RawSocket::RawSocket(uint16_t port, const std::string& target) : impl_(std::make_unique<Impl>()) {
    auto& lowest = beast::get_lowest_layer(impl_->ws);
    lowest.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    impl_->ws.handshake("127.0.0.1:" + std::to_string(port), target);
    impl_->ws.text(true);
}

RawSocket::~RawSocket() {
    if (!impl_->closed) {
        beast::error_code ignored;
        beast::get_lowest_layer(impl_->ws).socket().close(ignored);
    }
}

void RawSocket::Send(const std::string& text) { impl_->ws.write(asio::buffer(text)); }

std::optional<std::string> RawSocket::Read(std::chrono::milliseconds limit) {
    if (impl_->closed) return std::nullopt;
    beast::flat_buffer buffer;
    std::optional<beast::error_code> result;
    impl_->ws.async_read(buffer, [&](beast::error_code ec, std::size_t) { result = ec; });
    impl_->io.restart();
    impl_->io.run_for(limit);
    if (!result) {
        // Give up on this read; the socket is of no more use.
        beast::get_lowest_layer(impl_->ws).socket().cancel();
        impl_->io.restart();
        impl_->io.run();
        impl_->closed = true;
        return std::nullopt;
    }
    if (*result) {
        impl_->closed = true;
        return std::nullopt;
    }
    return beast::buffers_to_string(buffer.data());
}

bool RawSocket::WaitClosed(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!impl_->closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (!Read(left) && std::chrono::steady_clock::now() >= deadline) return false;
    }
    return true;
}

int RawSocket::CloseCode() const { return static_cast<int>(impl_->ws.reason().code); }

// --- HubTestClient -----------------------------------------------------------------------

HubTestClient::HubTestClient(uint16_t port) : HubTestClient(port, port) {}

HubTestClient::HubTestClient(uint16_t negotiatePort, uint16_t socketPort) {
    const HttpResult negotiate = HttpRequest(negotiatePort, "POST", "/hello/negotiate?negotiateVersion=1");
    if (negotiate.status != 200) throw std::runtime_error("negotiate failed: " + negotiate.body);
    const auto token = nlohmann::json::parse(negotiate.body).at("connectionToken").get<std::string>();
    socket_ = std::make_unique<RawSocket>(socketPort, "/hello?id=" + token);
    socket_->Send("{\"protocol\":\"json\",\"version\":1}\x1e");
    const auto answer = socket_->Read();
    if (answer != std::string("{}\x1e")) throw std::runtime_error("handshake failed");
}

nlohmann::json HubTestClient::Invoke(const std::string& method, const nlohmann::json& arguments) {
    const std::string id = std::to_string(nextId_++);
    socket_->Send(nlohmann::json{{"type", 1}, {"invocationId", id}, {"target", method}, {"arguments", arguments}}.dump() +
                  "\x1e");
    while (const auto message = socket_->Read()) {
        const auto record = nlohmann::json::parse(message->substr(0, message->find('\x1e')));
        if (record.value("type", 0) == 3 && record.value("invocationId", "") == id) return record;
    }
    throw std::runtime_error("the connection closed before the completion of " + method);
}

// --- HTTP --------------------------------------------------------------------------------

HttpResult HttpRequest(uint16_t port, const std::string& method, const std::string& target, const std::string& body,
                       const std::string& authorization) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1");
    if (!authorization.empty()) request.set(http::field::authorization, authorization);
    request.body() = body;
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    HttpResult result{static_cast<int>(response.result_int()), response.body(), {}};
    for (const auto& field : response) {
        std::string name(field.name_string());
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        result.headers[name] = std::string(field.value());
    }
    return result;
}

}  // namespace servertest
