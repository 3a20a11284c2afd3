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

  // The records one message gives back, written one after another into one buffer that the
  // transport keeps from message to message (so a steady connection allocates nothing here).
  struct Output {
    std::string bytes;
    std::vector<std::size_t> ends;  // where each record ends in `bytes`
    bool close = false;             // send the records, then close the WebSocket
    bool tooBig = false;            // ... with the close code for a message over the limit

    std::size_t Count() const { return ends.size(); }
    std::string_view Record(std::size_t i) const {
      const std::size_t begin = i == 0 ? 0 : ends[i - 1];
      return std::string_view(bytes).substr(begin, ends[i] - begin);
    }
    void Add(std::string_view record) {
      bytes.append(record);
      ends.push_back(bytes.size());
    }
    void Clear() {
      bytes.clear();
      ends.clear();
      close = tooBig = false;
    }
  };

  struct Reply {
    std::vector<std::string> frames;
    bool close = false;   // send the frames, then close the WebSocket
    bool tooBig = false;  // ... with the close code for a message over the limit
  };

  // Every complete record of `text` (and of what earlier messages left unfinished) is handled
  // before this returns; `out` is cleared first.
  void OnMessage(std::string_view text, Output& out);
  Reply OnMessage(std::string_view text);
  // A message over the size limit, seen by the transport before it has all of it.
  void OnOversizedMessage(Output& out);
  Reply OnOversizedMessage();
  bool HandshakeDone() const { return handshakeDone_; }

  static std::string PingFrame();
  // {"type":7} or {"type":7,"error":"Connection closed with an error. <reason>"}.
  static std::string CloseFrame(const std::optional<std::string>& reason = std::nullopt);
  static std::string HandshakeErrorFrame(const std::string& error);

 private:
  void OnRecord(std::string_view record, Output& out);
  void OnHandshake(std::string_view record, Output& out);
  void OnHubMessage(std::string_view record, Output& out);

  const HubMethods& methods_;
  std::size_t maxMessageBytes_;
  Sender later_;
  std::string pending_;  // an unfinished record, carried to the next message
  bool handshakeDone_ = false;
  bool closed_ = false;
};

}  // namespace server
