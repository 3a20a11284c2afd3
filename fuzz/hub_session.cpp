// A whole server-side hub session fed bytes: the handshake, then hub messages, through the real
// methods and rules over a store in memory. The input is split into WebSocket messages at each
// 0x1F byte; records inside them end with 0x1E as on the wire.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "MemoryStore.h"
#include "wire/HubProtocol.h"
#include "server/HubMethods.h"
#include "server/HubSession.h"
#include "server/RatingService.h"
#include "server/ServerLog.h"

namespace {

constexpr std::size_t kMaxMessageBytes = 2048;
constexpr int64_t kStartMs = 1736110800000;  // the tournament's start
constexpr int64_t kStepMs = 10 * 60 * 1000;  // each message moves the clock on ten minutes

server::Settings MakeSettings() {
  server::Settings s;
  s.payloadKey = "0123456789abcdef0123456789abcdef";
  s.tournamentStartMs = kStartMs;
  s.periodMs = 3600LL * 1000;  // six messages make a period, so winners and their claims come up
  return s;
}

// Every frame is one JSON object and its record separator, and nothing else.
void CheckFrame(const std::string& frame, bool handshakeDone) {
  ZUMI_FUZZ_CHECK(!frame.empty() && frame.back() == wire::RecordSeparator);
  ZUMI_FUZZ_CHECK(frame.find(wire::RecordSeparator) == frame.size() - 1);
  const auto record = nlohmann::json::parse(frame.substr(0, frame.size() - 1), nullptr, false);
  ZUMI_FUZZ_CHECK(record.is_object());
  if (!handshakeDone) {
    ZUMI_FUZZ_CHECK(record.empty() || (record.size() == 1 && record.contains("error")));
  } else {
    ZUMI_FUZZ_CHECK(record.contains("type") && record["type"].is_number_integer());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  server::ServerLog::SetQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const server::Settings settings = MakeSettings();
  const auto clock = std::make_shared<server::ManualClock>(kStartMs + 1000);
  server::RatingService rating(settings, std::make_unique<fuzzing::MemoryStore>(), clock);
  server::HubMethods methods(rating);
  server::HubSession session(methods, kMaxMessageBytes);

  std::string_view input(reinterpret_cast<const char*>(data), size);
  bool closed = false;
  while (true) {
    const std::size_t end = input.find('\x1f');
    const std::string_view message = input.substr(0, end);
    const bool handshakeBefore = session.HandshakeDone();
    const server::HubSession::Reply reply = session.OnMessage(message);
    if (closed) ZUMI_FUZZ_CHECK(reply.frames.empty() && !reply.close);
    // A reply to the handshake comes first; everything after it belongs to the hub.
    for (std::size_t i = 0; i < reply.frames.size(); ++i)
      CheckFrame(reply.frames[i], handshakeBefore || (i > 0 && session.HandshakeDone()));
    if (reply.tooBig) ZUMI_FUZZ_CHECK(reply.close && message.size() > 0);
    closed = closed || reply.close;
    clock->Advance(kStepMs);
    rating.Tick();
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return 0;
}
