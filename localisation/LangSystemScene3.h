/*
 * Pairs two labels with a Russian and an English constant for each, between which Update chooses.
 * The texts are compiled in, so they do not depend on a language file having been loaded.
 */
#pragma once
// The AR view's texts, rewritten every frame in the language of Statistic::Russian.

#include <string_view>

#include "engine/Component.h"

namespace engine {
// A forward declaration is enough while the class holds only pointers; the .cpp includes the full
// type.
class Text;
}

namespace localisation {

class LangSystemScene3 : public engine::Component {
 public:
  // May stay null: SetText skips it.
  engine::Text* Text1 = nullptr;
  engine::Text* Text2 = nullptr;

  static constexpr std::string_view Text1Russian = "НАВЕДИ КАМЕРУ НА ВЕРХНЮЮ СТОРОНУ КОРОБКИ ОТ ПИЦЦЫ";
  static constexpr std::string_view Text1English = "AIM THE CAMERA ON THE TOP SIDE OF THE PIZZA BOX";
  static constexpr std::string_view Text2Russian =
      "ДОБРО ПОЖАЛОВАТЬ В AR-РЕЖИМ!\n\nПОЖАЛУЙСТА, СОБЛЮДАЙТЕ ПРАВИЛА ТЕХНИКИ БЕЗОПАСНОСТИ И ПОМНИТЕ О ВАЖНОСТИ "
      "РОДИТЕЛЬСКОГО НАДЗОРА, А ТАКЖЕ О ФИЗИЧЕСКИХ ОПАСНОСТЯХ РЕАЛЬНОГО МИРА (НАПРИМЕР О ТОМ, ЧТО ВАС ОКРУЖАЕТ).";
  static constexpr std::string_view Text2English =
      "WELCOME TO AR-MODE!\n\nPLEASE FOLLOW THE SAFETY RULES AND REMEMBER THE IMPORTANCE OF PARENTAL SUPERVISION "
      "AND THE PHYSICAL HAZARDS OF THE REAL WORLD (FOR EXAMPLE, WHAT ARE YOU AROUND).";

  void Update(float deltaTime) override;
};

}  // namespace localisation
