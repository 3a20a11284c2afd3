// The server's settings file: refused with a message naming the key, or taken whole, with every
// rule inside its bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "server/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  server::Settings s;
  try {
    server::ApplySettingsJson(s, text, "/srv/zumi");
  } catch (const server::SettingsError&) {
    return 0;
  }
  ZUMI_FUZZ_CHECK(s.periodMs > 0 && s.attemptRefillMs > 0 && s.adDayMs > 0);
  ZUMI_FUZZ_CHECK(s.keepAliveMs > 0 && s.clientTimeoutMs > 0 && s.handshakeTimeoutMs > 0);
  ZUMI_FUZZ_CHECK(s.maxAttempts >= 1 && s.initialAttempts >= 0 && s.initialAttempts <= s.maxAttempts);
  ZUMI_FUZZ_CHECK(s.adAttemptsPerDay >= 0 && s.maxAdAttempts >= 0);
  ZUMI_FUZZ_CHECK(s.maxMessageBytes >= 256 && s.ioThreads >= 0 && s.ioThreads <= 64);  // 0: one per core
  ZUMI_FUZZ_CHECK(!s.tournamentEndMs || *s.tournamentEndMs > s.tournamentStartMs);
  // A time written back reads as the same time, to the second.
  const int64_t start = s.tournamentStartMs;
  ZUMI_FUZZ_CHECK(server::ParseUtcTime(server::FormatUtcTime(start)) ==
                  start - ((start % 1000) + 1000) % 1000);
  return 0;
}
