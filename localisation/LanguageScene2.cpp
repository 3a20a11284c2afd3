/*
 * Picks the Russian or English constant for both labels on each frame and leaves the write to
 * SetText, which skips unchanged text.
 */
#include "localisation/LanguageScene2.h"

#include "engine/Text.h"
#include "localisation/SetText.h"
#include "shared/Statistic.h"

namespace localisation {

void LanguageScene2::Update(float /*deltaTime*/) {
  const bool russian = shared::Statistic::Russian;
  SetText(Rating, russian ? RatingRussian : RatingEnglish);
  SetText(Assemble, russian ? AssembleRussian : AssembleEnglish);
}

}  // namespace localisation
