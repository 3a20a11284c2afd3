// Labels through SDL_ttf: Russian letters drawn as letters, colour tags, wrapping
// and shrinking into the box, and the label cache.

#include <string>

#include "engine/sdl/Painter.h"
#include "engine/sdl/TextRenderer.h"
#include "tests/app/OffscreenFixture.h"

namespace apptest {
namespace {

using engine::Color;
using engine::Rect;
using engine::sdl::Picture;
using engine::sdl::TextStyle;

class TextTest : public OffscreenTest {
 protected:
  // Draws one text on white, alone, and reads the picture back.
  Picture Alone(const std::string& text, const TextStyle& style, const Rect& box) {
    auto& painter = renderer->painter();
    // Clearing first leaves nothing of an earlier text, so two pictures from one test can be
    // compared and ink can be counted against plain white.
    painter.Clear(Color::white());
    renderer->text().Draw(painter, text, style, box);
    return Picture::Of(*display);
  }
  static TextStyle Black(float size = 40) {
    TextStyle style;
    style.pixelSize = size;
    style.color = Color::black();
    return style;
  }
  // All four bytes are full, so the value is opaque white in whichever order the channels are
  // packed.
  static constexpr std::uint32_t kWhite = 0xFFFFFFFF;
};

TEST_F(TextTest, TheFontHasRussianAndEnglishLetters) {
  // ё and Ё lie outside the unbroken Unicode run from А to я, so a font range covering only that
  // run would miss them.
  for (const char32_t letter : {U'А', U'Ж', U'я', U'ё', U'Ё', U'Z', U'a', U'№'}) {
    EXPECT_TRUE(renderer->text().HasGlyph(letter)) << static_cast<unsigned>(letter);
  }
  EXPECT_FALSE(renderer->text().HasGlyph(U'\uE000')) << "a private-use character has no glyph";
}

TEST_F(TextTest, RussianTextIsDrawnAsLettersNotAsMissingGlyphBoxes) {
  const Rect box{20, 100, 500, 80};
  const Picture russian = Alone("Привет, мир", Black(), box);
  // Six characters, a comma, a space and three more, as in the Russian text, so the pictures
  // differ by the shapes of the glyphs and not by a different pattern of words.
  const Picture boxes = Alone("\uE000\uE000\uE000\uE000\uE000\uE000, \uE000\uE000\uE000", Black(), box);
  const Picture questions = Alone("??????, ???", Black(), box);
  const int ink = russian.InkIn(0, 100, 540, 80, kWhite);
  EXPECT_GT(ink, 300) << "the letters have ink";
  EXPECT_GT(Picture::Difference(russian, boxes), 0.004) << "unlike the missing-glyph boxes";
  EXPECT_GT(Picture::Difference(russian, questions), 0.004) << "unlike question marks";
  EXPECT_NE(ink, boxes.InkIn(0, 100, 540, 80, kWhite));
}

TEST_F(TextTest, ColourTagsColourTheirRun) {
  TextStyle style = Black(60);
  const Picture picture =
      Alone("<color=#FF0000>КРАСНЫЙ</color> <color=#00C000>ЗЕЛЁНЫЙ</color>", style, Rect{10, 100, 520, 100});
  int red = 0;
  int green = 0;
  int black = 0;
  for (int y = 100; y < 200; ++y) {
    for (int x = 0; x < 540; ++x) {
      const Color c = picture.colorAt(x, y);
      // The bars sit between the pure colours and white. 00C000 has a green of 192/255, about
      // 0.75, and passes 0.6, while an edge pixel blended halfway from red to white has green and
      // blue near 0.5 and counts for nothing.
      if (c.r > 0.8f && c.g < 0.3f && c.b < 0.3f) ++red;
      if (c.g > 0.6f && c.r < 0.3f && c.b < 0.3f) ++green;
      if (c.r < 0.2f && c.g < 0.2f && c.b < 0.2f) ++black;
    }
  }
  EXPECT_GT(red, 100);
  EXPECT_GT(green, 100);
  EXPECT_LT(black, 20) << "no run in the label's own colour";
}

TEST_F(TextTest, LongTextWrapsInsideItsBoxAndShrinksToFit) {
  const std::string rules =
      "Отвечай на вопросы, пока твой бегун мчится по дорожке. Чем быстрее ответ, тем больше очков. "
      "Неверный ответ, и бегун врезается в препятствие.";
  // The box spans x 40 to 340 and y 200 to 400. The strips checked for stray ink start 5 px away
  // from it, at 195, 405 and 345, to leave room for soft edges.
  const Rect box{40, 200, 300, 200};
  const Picture picture = Alone(rules, Black(40), box);
  EXPECT_GT(picture.InkIn(40, 200, 300, 200, kWhite), 1000);
  EXPECT_EQ(picture.InkIn(0, 0, 540, 195, kWhite), 0) << "nothing above the box";
  EXPECT_EQ(picture.InkIn(0, 405, 540, 555, kWhite), 0) << "nothing below the box";
  EXPECT_EQ(picture.InkIn(345, 0, 195, 960, kWhite), 0) << "nothing right of the box";
  const engine::Vector2 size = renderer->text().Measure(rules, Black(40), box);
  // One pixel more than the box's 300 by 200, for rounding.
  EXPECT_LE(size.x, 301.0f);
  EXPECT_LE(size.y, 201.0f);
}

TEST_F(TextTest, AlignmentPlacesTheTextInItsBox) {
  const Rect box{20, 100, 500, 100};
  // The windows are 180 px wide in a box from 20 to 520. The middle one, 180 to 360, is centred on
  // the box's own middle at 270.
  const struct {
    engine::TextAnchor anchor;
    int inkFromX;
    int inkToX;
  } cases[] = {{engine::TextAnchor::MiddleLeft, 20, 200},
               {engine::TextAnchor::MiddleCenter, 180, 360},
               {engine::TextAnchor::MiddleRight, 340, 520}};
  for (const auto& c : cases) {
    TextStyle style = Black(40);
    style.alignment = c.anchor;
    const Picture picture = Alone("Зуми", style, box);
    const int inside = picture.InkIn(c.inkFromX, 100, c.inkToX - c.inkFromX, 100, kWhite);
    const int all = picture.InkIn(0, 0, 540, 960, kWhite);
    // Without this an empty picture would pass the next check as 0 equal to 0.
    EXPECT_GT(all, 50);
    EXPECT_EQ(inside, all) << static_cast<int>(c.anchor);
  }
}

TEST_F(TextTest, ALabelIsLaidOutOnceWhileItStaysTheSame) {
  auto& canvas = Canvas();
  auto& label = Label(canvas, "Score", 100, 100, 800, 200, "Очки: 10");
  Draw();
  // Read after the first Draw, which has already made the label's layout. The 30 unchanged draws
  // must then add none, and the new text exactly one.
  const auto layouts = renderer->text().layoutsMade();
  for (int i = 0; i < 30; ++i) Draw();
  EXPECT_EQ(renderer->text().layoutsMade(), layouts);
  label.text = "Очки: 11";
  Draw();
  EXPECT_EQ(renderer->text().layoutsMade(), layouts + 1);
}

TEST_F(TextTest, LabelsNotDrawnForAWhileGiveTheirPicturesBack) {
  auto& canvas = Canvas();
  auto& label = Label(canvas, "Timer", 100, 100, 800, 200, "0");
  // 400 different texts in a row. To end below 250 cached labels, at least 151 of them must have
  // been let go while the loop was still drawing.
  for (int i = 0; i < 400; ++i) {
    label.text = std::to_string(i);
    Draw();
  }
  EXPECT_LT(renderer->text().cachedLabels(), 250u) << "a ticking label does not pile up textures";
}

}  // namespace
}  // namespace apptest
