#pragma once
// The settings a build of the game is made with: where the rating server and the
// web service are, the payload key shared with them, and the pages the game opens.
// Read from a JSON settings file; the environment overrides single values:
//   ZUMI_WEB_BASE, ZUMI_HUB_URL, ZUMI_PAYLOAD_KEY, ZUMI_STORE_PAGE, ZUMI_PRIVACY_PAGE,
//   ZUMI_DEVELOPER_KEYS (1 or 0), ZUMI_CALL_TIMEOUT (seconds),
//   and ZUMI_CONFIG names the settings file itself.

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shared {

struct BuildSettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct BuildSettings {
  using LinkTable = std::map<std::string, std::string, std::less<>>;  // button key -> address

  std::string webBase;     // scheme, host and port of the web service, no trailing '/'
  std::string hubUrl;      // the rating hub, normally webBase + "/hello"
  std::string payloadKey;  // shared with the servers; never logged
  std::string storePage;   // the game's page in the app store
  std::string privacyPolicyPage;
  LinkTable vkPages;  // credited members' pages, one table per network
  LinkTable telegramPages;
  LinkTable instagramPages;
  LinkTable organisationPages;  // the maker's website and the partner organisation
  // Developers' shortcuts (the P key plays the reward video); off for players.
  bool developerKeys = false;
  // A rating-hub call with no answer for this long fails like any failed call.
  double callTimeoutSeconds = kDefaultCallTimeoutSeconds;

  static constexpr double kDefaultCallTimeoutSeconds = 15.0;

  // Parses the settings text; keys that are missing keep their empty value.
  // Throws BuildSettingsError for malformed JSON or a value of the wrong kind.
  static BuildSettings FromJson(std::string_view text);
  // Throws BuildSettingsError when the file cannot be read or parsed.
  static BuildSettings FromFile(const std::filesystem::path& file);

  // Applies the environment's overrides (empty variables are ignored).
  void ApplyEnvironment();

  // The file from ZUMI_CONFIG, else the game's own config/zumi.json.
  static std::filesystem::path DefaultFile();
  // DefaultFile() with the environment applied; a missing or broken file is logged
  // and leaves only what the environment gives.
  static BuildSettings LoadDefault();

  // The settings the game runs with. Loaded from LoadDefault() on first use.
  static BuildSettings Current();
  static void Set(BuildSettings settings);
  // Forgets the current value; the next Current() loads the default again.
  static void Reset();
};

}  // namespace shared
