#pragma once
// Which rating server the game plays against. An address given on the command line
// or in the environment (ZUMI_HUB_URL / ZUMI_WEB_BASE), or a settings file chosen
// with ZUMI_CONFIG that names a hub, is used as it is. Otherwise the game starts a
// rating server of its own on loopback, with its data file in the data folder, so a
// new player can play at once.

#include <filesystem>
#include <memory>
#include <string>

#include "shared/BuildSettings.h"

namespace server {
class RatingServer;
}

namespace app {

// "http://host:port" or "http://host:port/hello" -> the web base and the hub URL.
void PointAt(shared::BuildSettings& settings, std::string address);

// Whether the settings and the environment name a server of their own.
bool ServerConfigured(const std::string& commandLineServer);

class EmbeddedServer {
 public:
  // Starts it on 127.0.0.1 on a free port, with `dataDir`/zumi-server.db and the
  // game's payload key; `gameSpeed` is game seconds per real second (the game's
  // --speed), which the server's score rule allows for. Throws when it cannot start.
  EmbeddedServer(const std::filesystem::path& dataDir, const std::string& payloadKey, double gameSpeed = 1.0);
  ~EmbeddedServer();  // stops it
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  std::string url() const;  // "http://127.0.0.1:PORT"
  server::RatingServer& server() { return *server_; }

 private:
  std::unique_ptr<server::RatingServer> server_;
};

}  // namespace app
