/*
 * Finds out whether the player named a rating server, turns an address into the settings' two
 * URLs, and runs a server inside the game. PointAt accepts the form that EmbeddedServer::url()
 * returns. The embedded server lives as long as its object: the constructor starts it and the
 * destructor stops it.
 */
#include "app/RatingServerChoice.h"

#include <algorithm>
#include <cstdlib>

#include "engine/AssetsDir.h"
#include "engine/Log.h"
#include "server/RatingServer.h"
#include "server/Settings.h"

namespace app {
namespace {

// A variable that is set but empty counts as not set.
bool EnvironmentHas(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The development settings of the rating server beside the game's own.
std::filesystem::path ServerSettingsFile() {
  return (engine::AssetsDir() / ".." / "config" / "zumi-server.json").lexically_normal();
}

}  // namespace

void PointAt(shared::BuildSettings& settings, std::string address) {
  while (!address.empty() && address.back() == '/') {
    address.pop_back();
  }
  constexpr std::string_view hub = "/hello";
  if (address.size() >= hub.size() && address.compare(address.size() - hub.size(), hub.size(), hub) == 0) {
    address.erase(address.size() - hub.size());
  }
  settings.webBase = address;
  settings.hubUrl = address + std::string(hub);
}

bool ServerConfigured(const std::string& commandLineServer) {
  if (!commandLineServer.empty() || EnvironmentHas("ZUMI_HUB_URL") || EnvironmentHas("ZUMI_WEB_BASE")) {
    return true;
  }
  // The shipped settings file's addresses are a developer's defaults; a settings
  // file the player chose names the server to use.
  return EnvironmentHas("ZUMI_CONFIG") && !shared::BuildSettings::LoadDefault().hubUrl.empty();
}

EmbeddedServer::EmbeddedServer(const std::filesystem::path& dataDir, const std::string& payloadKey,
                               double gameSpeed) {
  server::Settings settings;
  const std::filesystem::path file = ServerSettingsFile();
  // With the error code, a failed check counts as no file instead of throwing, and the default
  // settings stay.
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    settings = server::LoadSettings(file);
  }
  // These assignments must follow LoadSettings, or the file's values would replace them. Port 0
  // asks the system for a free port.
  settings.listenHost = "127.0.0.1";
  settings.listenPort = 0;
  settings.databasePath = (dataDir / "zumi-server.db").string();
  settings.adminToken.clear();  // the operator's side stays off
  // A speed of 2 doubles the configured scale; a speed of 0 is raised to 0.01.
  settings.plausibilityTimeScale = std::clamp(gameSpeed, 0.01, 1000.0) * settings.plausibilityTimeScale;
  if (!payloadKey.empty()) {
    settings.payloadKey = payloadKey;
  }
  server_ = std::make_unique<server::RatingServer>(settings);
  server_->Start();
  engine::Log::Info("The game's own rating server listens on " + server_->Url());
}

EmbeddedServer::~EmbeddedServer() {
  if (server_) {
    server_->Stop();
  }
}

std::string EmbeddedServer::url() const { return server_->Url(); }

}  // namespace app
