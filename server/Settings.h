#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace server {

// Everything the operator can tune. Durations are milliseconds in memory and seconds in the
// settings file, so a test can run a rating period or an attempt refill in a second or two.
struct Settings {
  // Where the listener binds; loopback unless the operator says otherwise.
  std::string listenHost = "127.0.0.1";
  uint16_t listenPort = 5000;
  // A SQLite file, or a PostgreSQL URL "postgresql://USER:PASSWORD@HOST:PORT/DATABASE" (the
  // password may also come from libpq's PGPASSWORD or ~/.pgpass). Logged with the password masked.
  std::string databasePath = "zumi-server.db";
  // PostgreSQL only: connections kept open to the database, and how long one may take to open.
  int databasePoolSize = 4;
  int64_t databaseConnectTimeoutMs = 5000;

  // The shared payload key (32 lowercase hex characters; its UTF-8 bytes are the AES key).
  // No built-in value: it comes from the settings file or ZUMI_PAYLOAD_KEY.
  std::string payloadKey;
  // Bearer token of the operator's HTTP side; empty turns that side off.
  std::string adminToken;

  // Tournament window, Unix milliseconds. Periods are counted from the start.
  int64_t tournamentStartMs = 1736110800000;  // 2025-01-06T00:00:00+03:00, a Monday in Moscow
  std::optional<int64_t> tournamentEndMs;     // none: the tournament never ends
  bool ratingOpen = true;
  int64_t periodMs = 7LL * 24 * 3600 * 1000;

  int maxAttempts = 5;
  int initialAttempts = 5;
  int64_t attemptRefillMs = 3600LL * 1000;

  int adAttemptsPerDay = 3;
  int maxAdAttempts = 3;
  int64_t adDayMs = 24LL * 3600 * 1000;

  int versionOfApp = 3;
  // Question list published at start when nothing was published yet; empty for none.
  std::string questionsSeedPath;

  // The plausibility rule of scores (ScorePlausibility): a rise of a total needs runs started
  // since the last rise and is at most what they can have scored.
  bool plausibilityEnabled = true;
  double plausibilityMargin = 0.25;    // the game's fastest play, stretched by this much
  double plausibilityTimeScale = 1.0;  // game seconds per real second (a game run faster in tests)
  int questionsPerRun = 106;           // the game's largest question bank (the English one)

  // Hub connection rules.
  int64_t keepAliveMs = 15000;
  int64_t clientTimeoutMs = 30000;
  int64_t handshakeTimeoutMs = 15000;
  std::size_t maxMessageBytes = 32 * 1024;
  int ioThreads = 0;  // 0: one per core the process may run on
  // Answers waiting for a client that does not read: beyond this many bytes, or a write that
  // takes longer than this, the connection is dropped.
  std::size_t maxOutgoingBytes = 1024 * 1024;
  int64_t writeTimeoutMs = 10000;
  // The key that signs connection tokens, the same on every node behind one load balancer so
  // that negotiate and the WebSocket may reach different nodes. Empty: each node makes its
  // own at start (one node, or sticky sessions). Never logged.
  std::string tokenSecret;
  // How long a negotiated token may wait for its WebSocket.
  int64_t tokenLifetimeMs = 60000;
};

struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a settings file over the defaults; relative paths in it are taken from the file's folder.
// Throws SettingsError naming the key at fault.
Settings LoadSettings(const std::filesystem::path& file, Settings defaults = {});
// Applies a JSON object of settings (the file's contents) onto `settings`.
void ApplySettingsJson(Settings& settings, const std::string& jsonText, const std::filesystem::path& baseDir);
// "HOST:PORT" (or "[v6]:PORT") into the listen address; throws SettingsError.
void ParseListenAddress(Settings& settings, const std::string& hostAndPort);
// ZUMI_PAYLOAD_KEY, ZUMI_ADMIN_TOKEN and ZUMI_TOKEN_SECRET override the secrets when set.
void ApplyEnvironment(Settings& settings);
// Throws SettingsError unless the payload key is 32 lowercase hexadecimal characters (the message
// never holds the key).
void CheckPayloadKey(const std::string& key);
// Throws SettingsError unless the token secret is empty or at least 16 characters (the
// message never holds it).
void CheckTokenSecret(const std::string& secret);

// "2025-01-06T00:00:00Z" or with an offset "+03:00" -> Unix milliseconds. Throws SettingsError.
int64_t ParseUtcTime(const std::string& text);
// Unix milliseconds -> "2025-01-06T00:00:00Z".
std::string FormatUtcTime(int64_t unixMs);

}  // namespace server
