#include "server/Settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace server {
namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& key, const std::string& what) {
  throw SettingsError("setting \"" + key + "\": " + what);
}

int64_t SecondsToMs(const json& value, const std::string& key, double minimumSeconds) {
  if (!value.is_number()) Fail(key, "expected a number of seconds");
  const double seconds = value.get<double>();
  if (!std::isfinite(seconds) || seconds < minimumSeconds || seconds > 1e9) Fail(key, "out of range");
  return static_cast<int64_t>(std::llround(seconds * 1000.0));
}

int IntIn(const json& value, const std::string& key, int low, int high) {
  if (!value.is_number_integer()) Fail(key, "expected a whole number");
  const auto v = value.get<int64_t>();
  if (v < low || v > high) Fail(key, "expected " + std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(v);
}

double Fraction(const json& value, const std::string& key, double low, double high) {
  if (!value.is_number()) Fail(key, "expected a number");
  const double v = value.get<double>();
  if (!std::isfinite(v) || v < low || v > high) Fail(key, "out of range");
  return v;
}

bool Bool(const json& value, const std::string& key) {
  if (!value.is_boolean()) Fail(key, "expected true or false");
  return value.get<bool>();
}

std::string String(const json& value, const std::string& key) {
  if (!value.is_string()) Fail(key, "expected a string");
  return value.get<std::string>();
}

// Runs `apply` for each key of a settings object; keys starting with "_" are notes for people.
template <class F>
void ForEachKey(const json& object, const std::string& prefix, F&& apply) {
  if (!object.is_object()) Fail(prefix.empty() ? "(file)" : prefix, "expected an object");
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it.key().empty() && it.key().front() == '_') continue;
    const std::string full = prefix.empty() ? it.key() : prefix + "." + it.key();
    if (!apply(it.key(), it.value(), full)) Fail(full, "unknown setting");
  }
}

void ParseListen(Settings& s, const std::string& text, const std::string& key) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) Fail(key, "expected HOST:PORT");
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = text.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
    Fail(key, "bad port");
  const int value = std::stoi(port);
  if (value > 65535) Fail(key, "bad port");
  s.listenHost = host;
  s.listenPort = static_cast<uint16_t>(value);
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

int64_t ParseUtcTime(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6 ||
      consumed != 19)
    throw SettingsError("time \"" + text + "\": expected YYYY-MM-DDTHH:MM:SSZ");
  if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 59)
    throw SettingsError("time \"" + text + "\": out of range");
  const std::string zone = text.substr(19);
  int64_t offsetSeconds = 0;
  if (zone != "Z") {
    int oh = 0, om = 0, used = 0;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
        std::sscanf(zone.c_str() + 1, "%2d:%2d%n", &oh, &om, &used) != 2 || used != 5 || oh < 0 || oh > 23 ||
        om < 0 || om > 59)
      throw SettingsError("time \"" + text + "\": expected a zone of Z or +HH:MM");
    offsetSeconds = (oh * 3600 + om * 60) * (zone[0] == '-' ? -1 : 1);
  }
  const int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  return ((days * 86400 + h * 3600 + mi * 60 + s) - offsetSeconds) * 1000;
}

std::string FormatUtcTime(int64_t unixMs) {
  int64_t seconds = unixMs / 1000 - (unixMs % 1000 < 0 ? 1 : 0);
  int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
  const int64_t rest = seconds - days * 86400;
  // Civil from days (Howard Hinnant's algorithm).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(y), m, d,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return buffer;
}

void ApplySettingsJson(Settings& s, const std::string& jsonText, const std::filesystem::path& baseDir) {
  json root;
  try {
    root = json::parse(jsonText);
  } catch (const json::exception& e) {  // bad syntax, or a number beyond a double's range
    throw SettingsError(std::string("settings are not valid JSON: ") + e.what());
  }
  auto path = [&](const json& v, const std::string& key) {
    const std::filesystem::path p = String(v, key);
    return (p.empty() || p.is_absolute() ? p : baseDir / p).string();
  };
  auto time = [&](const json& v, const std::string& key) {
    try {
      return ParseUtcTime(String(v, key));
    } catch (const SettingsError& e) {
      Fail(key, e.what());
    }
  };
  ForEachKey(root, "", [&](const std::string& k, const json& v, const std::string& key) {
    if (k == "listen")
      ParseListen(s, String(v, key), key);
    else if (k == "database")
      s.databasePath = String(v, key);  // from the working folder
    else if (k == "postgres") {
      ForEachKey(v, key, [&](const std::string& k2, const json& v2, const std::string& key2) {
        if (k2 == "poolSize")
          s.databasePoolSize = IntIn(v2, key2, 1, 256);
        else if (k2 == "connectTimeoutSeconds")
          s.databaseConnectTimeoutMs = SecondsToMs(v2, key2, 1);
        else
          return false;
        return true;
      });
    } else if (k == "payloadKey")
      s.payloadKey = String(v, key);
    else if (k == "adminToken")
      s.adminToken = String(v, key);
    else if (k == "versionOfApp")
      s.versionOfApp = IntIn(v, key, 0, std::numeric_limits<int>::max());
    else if (k == "questionsSeed")
      s.questionsSeedPath = path(v, key);
    else if (k == "tournament") {
      ForEachKey(v, key, [&](const std::string& k2, const json& v2, const std::string& key2) {
        if (k2 == "start")
          s.tournamentStartMs = time(v2, key2);
        else if (k2 == "end") {
          if (v2.is_null())
            s.tournamentEndMs.reset();
          else
            s.tournamentEndMs = time(v2, key2);
        } else if (k2 == "ratingOpen")
          s.ratingOpen = Bool(v2, key2);
        else if (k2 == "periodSeconds")
          s.periodMs = SecondsToMs(v2, key2, 1);
        else
          return false;
        return true;
      });
    } else if (k == "attempts") {
      ForEachKey(v, key, [&](const std::string& k2, const json& v2, const std::string& key2) {
        if (k2 == "max")
          s.maxAttempts = IntIn(v2, key2, 1, 1000);
        else if (k2 == "initial")
          s.initialAttempts = IntIn(v2, key2, 0, 1000);
        else if (k2 == "refillSeconds")
          s.attemptRefillMs = SecondsToMs(v2, key2, 0.01);
        else
          return false;
        return true;
      });
    } else if (k == "adAttempts") {
      ForEachKey(v, key, [&](const std::string& k2, const json& v2, const std::string& key2) {
        if (k2 == "perDay")
          s.adAttemptsPerDay = IntIn(v2, key2, 0, 1000);
        else if (k2 == "max")
          s.maxAdAttempts = IntIn(v2, key2, 0, 1000);
        else if (k2 == "daySeconds")
          s.adDayMs = SecondsToMs(v2, key2, 0.01);
        else
          return false;
        return true;
      });
    } else if (k == "plausibility") {
      ForEachKey(v, key, [&](const std::string& k2, const json& v2, const std::string& key2) {
        if (k2 == "enabled")
          s.plausibilityEnabled = Bool(v2, key2);
        else if (k2 == "margin")
          s.plausibilityMargin = Fraction(v2, key2, 0.0, 100.0);
        else if (k2 == "timeScale")
          s.plausibilityTimeScale = Fraction(v2, key2, 0.01, 1000.0);
        else if (k2 == "questionsPerRun")
          s.questionsPerRun = IntIn(v2, key2, 1, 100000);
        else
          return false;
        return true;
      });
    } else if (k == "hub") {
      ForEachKey(v, key, [&](const std::string& k2, const json& v2, const std::string& key2) {
        if (k2 == "keepAliveSeconds")
          s.keepAliveMs = SecondsToMs(v2, key2, 0.01);
        else if (k2 == "clientTimeoutSeconds")
          s.clientTimeoutMs = SecondsToMs(v2, key2, 0.01);
        else if (k2 == "handshakeTimeoutSeconds")
          s.handshakeTimeoutMs = SecondsToMs(v2, key2, 0.01);
        else if (k2 == "maxMessageBytes")
          s.maxMessageBytes = static_cast<std::size_t>(IntIn(v2, key2, 256, 16 << 20));
        else if (k2 == "ioThreads")
          s.ioThreads = IntIn(v2, key2, 0, 64);
        else if (k2 == "maxOutgoingBytes")
          s.maxOutgoingBytes = static_cast<std::size_t>(IntIn(v2, key2, 4096, 1 << 30));
        else if (k2 == "writeTimeoutSeconds")
          s.writeTimeoutMs = SecondsToMs(v2, key2, 0.01);
        else if (k2 == "tokenSecret")
          s.tokenSecret = String(v2, key2);
        else if (k2 == "tokenLifetimeSeconds")
          s.tokenLifetimeMs = SecondsToMs(v2, key2, 0.1);
        else
          return false;
        return true;
      });
    } else {
      return false;
    }
    return true;
  });
  if (s.initialAttempts > s.maxAttempts) Fail("attempts.initial", "above attempts.max");
  if (s.tournamentEndMs && *s.tournamentEndMs <= s.tournamentStartMs)
    Fail("tournament.end", "not after the start");
}

Settings LoadSettings(const std::filesystem::path& file, Settings defaults) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SettingsError("cannot read the settings file " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  ApplySettingsJson(defaults, text.str(), file.parent_path());
  return defaults;
}

void ParseListenAddress(Settings& settings, const std::string& hostAndPort) {
  ParseListen(settings, hostAndPort, "listen");
}

void CheckPayloadKey(const std::string& key) {
  const bool ok = key.size() == 32 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!ok) {
    throw SettingsError(
        "setting \"payloadKey\" (or ZUMI_PAYLOAD_KEY): expected 32 lowercase hexadecimal characters, got " +
        std::to_string(key.size()) + " characters" +
        (key.size() == 32 ? " that are not all 0-9 and a-f" : ""));
  }
}

void ApplyEnvironment(Settings& s) {
  if (const char* key = std::getenv("ZUMI_PAYLOAD_KEY"); key && *key) s.payloadKey = key;
  if (const char* token = std::getenv("ZUMI_ADMIN_TOKEN"); token && *token) s.adminToken = token;
  if (const char* secret = std::getenv("ZUMI_TOKEN_SECRET"); secret && *secret) s.tokenSecret = secret;
}

void CheckTokenSecret(const std::string& secret) {
  if (!secret.empty() && secret.size() < 16)
    throw SettingsError(
        "setting \"hub.tokenSecret\" (or ZUMI_TOKEN_SECRET): expected at least 16 characters, got " +
        std::to_string(secret.size()));
}

}  // namespace server
