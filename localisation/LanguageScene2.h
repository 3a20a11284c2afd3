#pragma once
// The showcase texts of the Ravadevo scene, rewritten every frame in the language of
// Statistic::Russian, so a switch shows in the next frame without any event.

#include <string_view>

#include "engine/Component.h"

namespace engine {
class Text;
}

namespace localisation {

class LanguageScene2 : public engine::Component {
 public:
  engine::Text* Rating = nullptr;
  engine::Text* Assemble = nullptr;

  static constexpr std::string_view RatingRussian = "ВАШИ ОЧКИ";
  static constexpr std::string_view RatingEnglish = "YOUR POINTS";
  static constexpr std::string_view AssembleRussian = "НАБИРАЙ ОЧКИ - ОТКРЫВАЙ НОВЫХ СПОРТСМЕНОВ И ЗРИТЕЛЕЙ";
  static constexpr std::string_view AssembleEnglish = "BUILD POINTS - UNLOCK NEW ATHLETES AND SPECTATORS";

  void Update(float deltaTime) override;
};

}  // namespace localisation
