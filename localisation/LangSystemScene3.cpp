/*
 * Chooses both label texts from Statistic::Russian on each frame, so a language switch reaches
 * them without an event.
 */
#include "localisation/LangSystemScene3.h"

#include "engine/Text.h"
#include "localisation/SetText.h"
#include "shared/Statistic.h"

namespace localisation {

void LangSystemScene3::Update(float /*deltaTime*/) {
  const bool russian = shared::Statistic::Russian;
  SetText(Text1, russian ? Text1Russian : Text1English);
  SetText(Text2, russian ? Text2Russian : Text2English);
}

}  // namespace localisation
