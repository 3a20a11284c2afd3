#pragma once
// The game controller as the screens know it: the attempts left, the state of
// the rating-server connection, whether the server has let the player in, the
// start of the connection, and the track it holds. The game controller
// implements it; the screens never see its class, so they stand below it.

#include <cstdint>

namespace net {
enum class HubConnectionState;  // net/HubClient.h
}
namespace runner {
class NewMoveimentPlatform;
}

namespace screens {

class GameController {
 public:
  // The play attempts held (the game controller's class-level count).
  virtual std::int32_t AttemptsLeft() const = 0;
  // False while no connection has been started, or none was handed in.
  virtual bool ConnectionIs(net::HubConnectionState state) const = 0;
  // The server has answered the access check and the menu is open.
  virtual bool AccessGranted() const = 0;
  virtual void StartServer() = 0;
  // The track's conveyor (null when the scene has none).
  virtual runner::NewMoveimentPlatform* Track() const = 0;

 protected:
  ~GameController() = default;
};

}  // namespace screens
