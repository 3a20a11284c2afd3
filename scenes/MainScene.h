#pragma once
// Scene 0, the game: the track and runner, the question bank and quiz view, the
// interface with its screen controller, the game controller, sound, language
// and analytics, with every reference between them assigned here.

#include <string_view>

namespace engine {
class Scene;
}
namespace net {
class HttpGetter;
class HubClient;
}  // namespace net

namespace scenes {

// What scene 0 talks to outside the game; both must outlive every load of it.
struct MainSceneServices {
  net::HubClient* Hub = nullptr;          // the rating hub (the real connection or a fake)
  net::HttpGetter* WebService = nullptr;  // the game's web service (question download, version check)
};

class MainScene {
 public:
  static constexpr int BuildIndex = 0;
  static constexpr std::string_view Name = "Main";

  // Registers scene 0 with the engine's SceneManager under BuildIndex.
  static void Register(MainSceneServices services);
  // Fills the scene being built (what the registered builder does).
  static void Build(engine::Scene& scene, const MainSceneServices& services);
};

}  // namespace scenes
