#include "tools/hubload/HubSocket.h"

#include <algorithm>
#include <cctype>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "wire/HubProtocol.h"

namespace hubload {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::use_awaitable;
using nlohmann::json;

// Records longer than this without a separator mean the stream is not the hub's.
constexpr std::size_t kMaxTail = 1 << 20;

tcp::endpoint EndpointOf(const Target& target) {
    return {asio::ip::make_address(target.address), target.port};
}

// Built outside the coroutines: GCC 12 cannot take a braced JSON inside a co_await.
std::string CloseFrame() { return wire::Frame({{"type", static_cast<int>(wire::MessageType::Close)}}); }

bool UrlSafe(const std::string& token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
    });
}

}  // namespace

HubSocket::HubSocket(asio::any_io_executor executor, std::atomic<int64_t>* received)
    : ws_(std::move(executor)), received_(received) {}

asio::awaitable<std::string> HubSocket::Negotiate(const Target& target, std::chrono::milliseconds timeout) {
    beast::tcp_stream stream(ws_.get_executor());
    stream.expires_after(timeout);
    co_await stream.async_connect(EndpointOf(target), use_awaitable);

    http::request<http::string_body> request{http::verb::post, target.path + "/negotiate?negotiateVersion=1", 11};
    request.set(http::field::host, target.HostHeader());
    request.set(http::field::user_agent, "hubload");
    request.set(http::field::content_type, "text/plain;charset=UTF-8");
    request.prepare_payload();
    co_await http::async_write(stream, request, use_awaitable);

    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024);
    co_await http::async_read(stream, buffer, parser, use_awaitable);
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);

    const auto& response = parser.get();
    if (response.result() != http::status::ok)
        throw WireError("negotiate answered " + std::to_string(response.result_int()));
    const json body = json::parse(response.body(), nullptr, false);
    if (!body.is_object()) throw WireError("negotiate did not answer with a JSON object");
    if (const auto error = body.find("error"); error != body.end())
        throw WireError("negotiate refused: " + error->dump());
    const auto transports = body.find("availableTransports");
    const bool webSockets = transports != body.end() && transports->is_array() &&
                            std::any_of(transports->begin(), transports->end(), [](const json& t) {
                                return t.is_object() && t.value("transport", "") == "WebSockets";
                            });
    if (!webSockets) throw WireError("negotiate offers no WebSockets");
    const char* tokenKey = body.value("negotiateVersion", 0) >= 1 ? "connectionToken" : "connectionId";
    const auto token = body.find(tokenKey);
    if (token == body.end() || !token->is_string() || !UrlSafe(token->get<std::string>()))
        throw WireError(std::string("negotiate gave no usable ") + tokenKey);
    co_return token->get<std::string>();
}

asio::awaitable<void> HubSocket::Open(const Target& target, std::chrono::milliseconds timeout) {
    const std::string token = co_await Negotiate(target, timeout);
    Alive();

    auto& tcpStream = beast::get_lowest_layer(ws_);
    tcpStream.expires_after(timeout);
    co_await tcpStream.async_connect(EndpointOf(target), use_awaitable);
    tcpStream.expires_never();
    tcpStream.socket().set_option(tcp::no_delay(true));

    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = timeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.set(http::field::user_agent, "hubload"); }));
    co_await ws_.async_handshake(target.HostHeader(), target.path + "?id=" + token, use_awaitable);
    ws_.text(true);
    Alive();

    co_await Send(wire::HandshakeRequest());
    // The answer is the first record; more may share its message.
    const std::string first = co_await NextRecord("the handshake answer has no record separator");
    const json answer = json::parse(first, nullptr, false);
    if (!answer.is_object() || answer.contains("type")) throw WireError("the hub's handshake answer is not one");
    if (const auto error = answer.find("error"); error != answer.end())
        throw WireError("the hub refused the handshake: " + error->dump());
}

asio::awaitable<void> HubSocket::Send(std::string frame) {
    lastSent_ = Clock::now();
    co_await ws_.async_write(asio::buffer(frame), use_awaitable);
}

asio::awaitable<std::string> HubSocket::NextRecord(const char* unframed) {
    while (records_.empty()) {
        buffer_.clear();
        co_await ws_.async_read(buffer_, use_awaitable);
        Alive();
        tail_ += beast::buffers_to_string(buffer_.data());
        for (auto& record : wire::SplitRecords(tail_)) records_.push_back(std::move(record));
        if (tail_.size() > kMaxTail) throw WireError(unframed);
    }
    std::string record = std::move(records_.front());
    records_.pop_front();
    co_return record;
}

asio::awaitable<json> HubSocket::Next() {
    const std::string record = co_await NextRecord("a record without its separator");
    json message = json::parse(record, nullptr, false);
    if (!message.is_object() || !message.contains("type") || !message["type"].is_number_integer())
        throw WireError("a hub message that is not a JSON object with a type");
    if (message["type"].get<int>() == static_cast<int>(wire::MessageType::Close)) {
        const auto error = message.find("error");
        throw WireError(error != message.end() && error->is_string() ? "the hub closed the connection: " +
                                                                           error->get<std::string>()
                                                                     : "the hub closed the connection");
    }
    co_return message;
}

asio::awaitable<void> HubSocket::Close() {
    co_await Send(CloseFrame());
    co_await ws_.async_close(websocket::close_code::normal, use_awaitable);
}

}  // namespace hubload
