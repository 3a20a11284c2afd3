#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class HubMethods;

// One hub connection's protocol, apart from the transport: the JSON handshake, then hub
// messages in, completions out. Fed one WebSocket text message at a time; answers with whole
// records (each ends with the record separator) to send, each as its own WebSocket message.
//
// A change's completion comes once its write is on disk. With a `later` sender it is handed to
// `later` then, from another thread (the transport takes it to its connection); without one the
// session waits for it and returns it with the reply.
class HubSession {
public:
    using Sender = std::function<void(std::string frame)>;
    HubSession(const HubMethods& methods, std::size_t maxMessageBytes, Sender later = {});

    struct Reply {
        std::vector<std::string> frames;
        bool close = false;   // send the frames, then close the WebSocket
        bool tooBig = false;  // ... with the close code for a message over the limit
    };

    Reply OnMessage(std::string_view text);
    // A message over the size limit, seen by the transport before it has all of it.
    Reply OnOversizedMessage();
    bool HandshakeDone() const { return handshakeDone_; }

    static std::string PingFrame();
    // {"type":7} or {"type":7,"error":"Connection closed with an error. <reason>"}.
    static std::string CloseFrame(const std::optional<std::string>& reason = std::nullopt);
    static std::string HandshakeErrorFrame(const std::string& error);

private:
    void OnHandshake(const std::string& record, Reply& reply);
    void OnHubMessage(const std::string& record, Reply& reply);

    const HubMethods& methods_;
    std::size_t maxMessageBytes_;
    Sender later_;
    std::string pending_;
    bool handshakeDone_ = false;
    bool closed_ = false;
};

}  // namespace server
