/*
 * Builds the settings from JSON text or a file, lays the environment's values over them and keeps
 * one shared copy for the process. LoadDefault goes from DefaultFile through FromFile and FromJson
 * to ApplyEnvironment; a value of the wrong kind in the file throws BuildSettingsError, which
 * LoadDefault logs and survives. Current loads that result on first use, while Set replaces it and
 * Reset drops it. The shared copy sits in CurrentSlot and is touched only under CurrentMutex.
 */
#include "shared/BuildSettings.h"

#include "engine/AssetsDir.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace shared {
namespace {

constexpr std::string_view kHubPath = "/hello";

// Drops every trailing slash, so a base given as A// still joins with kHubPath as A/hello.
std::string WithoutTrailingSlash(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

// An explicit null counts as a missing key and gives an empty string; a value of another type
// throws instead of being converted.
std::string ReadString(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  if (!found->is_string()) throw BuildSettingsError(std::string("setting \"") + key + "\" must be a string");
  return found->get<std::string>();
}

bool ReadBool(const nlohmann::json& object, const char* key, bool absent) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return absent;
  if (!found->is_boolean())
    throw BuildSettingsError(std::string("setting \"") + key + "\" must be true or false");
  return found->get<bool>();
}

// A positive number of seconds, at most a day.
double ReadSeconds(const nlohmann::json& object, const char* key, double absent) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return absent;
  // is_number comes first because get<double> on a string would throw the JSON library's own
  // exception instead of BuildSettingsError. 0 and 86401 are refused, 86400 passes.
  if (!found->is_number() || !(found->get<double>() > 0.0) || found->get<double>() > 86400.0) {
    throw BuildSettingsError(std::string("setting \"") + key + "\" must be a number of seconds above 0");
  }
  return found->get<double>();
}

// An absent or null network gives an empty table, but a single address that is not a string fails
// the whole load.
BuildSettings::LinkTable ReadLinks(const nlohmann::json& links, const char* network) {
  BuildSettings::LinkTable table;
  const auto found = links.find(network);
  if (found == links.end() || found->is_null()) return table;
  if (!found->is_object()) {
    throw BuildSettingsError(std::string("links \"") + network + "\" must be an object");
  }
  for (const auto& [key, address] : found->items()) {
    if (!address.is_string()) {
      throw BuildSettingsError(std::string("link \"") + network + "." + key + "\" must be a string");
    }
    table.emplace(key, address.get<std::string>());
  }
  return table;
}

// A variable set to an empty string counts as not set, so it cannot blank out a value from the
// file.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The static is built on the first call, so the settings can be used even while other files'
// static objects are being initialised.
std::mutex& CurrentMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<BuildSettings>& CurrentSlot() {
  static std::optional<BuildSettings> current;
  return current;
}

}  // namespace

BuildSettings BuildSettings::FromJson(std::string_view text) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {  // bad syntax, or a number out of range
    throw BuildSettingsError(std::string("settings are not valid JSON: ") + error.what());
  }
  if (!root.is_object()) throw BuildSettingsError("settings must be a JSON object");

  BuildSettings settings;
  settings.webBase = WithoutTrailingSlash(ReadString(root, "webBase"));
  settings.hubUrl = ReadString(root, "hubUrl");
  settings.payloadKey = ReadString(root, "payloadKey");
  settings.storePage = ReadString(root, "storePage");
  settings.privacyPolicyPage = ReadString(root, "privacyPolicyPage");
  settings.developerKeys = ReadBool(root, "developerKeys", false);
  settings.callTimeoutSeconds = ReadSeconds(root, "callTimeoutSeconds", kDefaultCallTimeoutSeconds);
  if (const auto links = root.find("links"); links != root.end() && !links->is_null()) {
    if (!links->is_object()) throw BuildSettingsError("\"links\" must be an object");
    settings.vkPages = ReadLinks(*links, "VK");
    settings.telegramPages = ReadLinks(*links, "Telega");
    settings.instagramPages = ReadLinks(*links, "Insta");
    settings.organisationPages = ReadLinks(*links, "MB");
  }
  // Only an absent or empty hub is derived: base A gives A/hello. Without a base it stays empty,
  // as the bare path would not be an address.
  if (settings.hubUrl.empty() && !settings.webBase.empty()) {
    settings.hubUrl = settings.webBase + std::string(kHubPath);
  }
  return settings;
}

BuildSettings BuildSettings::FromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BuildSettingsError("cannot read the settings file " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  // Rethrown with the path in front, since FromJson sees only text and cannot say which file is
  // wrong.
  try {
    return FromJson(text.str());
  } catch (const BuildSettingsError& error) {
    throw BuildSettingsError(file.string() + ": " + error.what());
  }
}

void BuildSettings::ApplyEnvironment() {
  // Taken before webBase changes, as it is the only way to tell a derived hub from a chosen one.
  // With base A and hub A/hello, a new base B gives hub B/hello; a hub C stays C.
  const std::string oldDerivedHub = webBase + std::string(kHubPath);
  if (auto base = Environment("ZUMI_WEB_BASE")) {
    webBase = WithoutTrailingSlash(*base);
    // A hub that lived on the old base moves with it, unless it is given itself.
    if (hubUrl.empty() || hubUrl == oldDerivedHub) hubUrl = webBase + std::string(kHubPath);
  }
  // Read after the base, so a hub named in the environment wins over one derived above.
  if (auto hub = Environment("ZUMI_HUB_URL")) hubUrl = *hub;
  if (auto key = Environment("ZUMI_PAYLOAD_KEY")) payloadKey = *key;
  if (auto store = Environment("ZUMI_STORE_PAGE")) storePage = *store;
  if (auto policy = Environment("ZUMI_PRIVACY_PAGE")) privacyPolicyPage = *policy;
  if (auto keys = Environment("ZUMI_DEVELOPER_KEYS")) developerKeys = *keys == "1" || *keys == "true";
  if (auto timeout = Environment("ZUMI_CALL_TIMEOUT")) {
    try {
      const double seconds = std::stod(*timeout);
      // A number outside the range is ignored like text that is no number; unlike ReadSeconds,
      // nothing is thrown here.
      if (seconds > 0.0 && seconds <= 86400.0) callTimeoutSeconds = seconds;
    } catch (const std::exception&) {
      // not a number: the file's value stays
    }
  }
}

std::filesystem::path BuildSettings::DefaultFile() {
  if (auto file = Environment("ZUMI_CONFIG")) return *file;
  return (engine::AssetsDir() / ".." / "config" / "zumi.json").lexically_normal();
}

BuildSettings BuildSettings::LoadDefault() {
  BuildSettings settings;
  try {
    // When this throws, the assignment never happens and settings keeps its defaults for the
    // environment to fill.
    settings = FromFile(DefaultFile());
  } catch (const BuildSettingsError& error) {
    engine::Log::Warning(std::string("Build settings: ") + error.what() + "; using the environment alone");
  }
  settings.ApplyEnvironment();
  return settings;
}

BuildSettings BuildSettings::Current() {
  // The lock is held through the first load, so two threads cannot both load. The mutex is not
  // recursive: nothing LoadDefault calls may call Current, Set or Reset.
  std::lock_guard lock(CurrentMutex());
  auto& current = CurrentSlot();
  if (!current) current = LoadDefault();
  // Returns a copy, so a later Set does not change what a caller already holds.
  return *current;
}

void BuildSettings::Set(BuildSettings settings) {
  std::lock_guard lock(CurrentMutex());
  CurrentSlot() = std::move(settings);
}

void BuildSettings::Reset() {
  std::lock_guard lock(CurrentMutex());
  CurrentSlot().reset();
}

}  // namespace shared
