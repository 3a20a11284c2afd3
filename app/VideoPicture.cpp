/*
 * Paints one frame of the reward clip from the player's current time and frame number.
 * PaintRewardVideo lays down the background and confetti, then the pizza, the bird and the
 * progress bar, each over what came before. No state is kept between calls, so the same time,
 * frame and area give the same picture.
 */
#include "app/VideoPicture.h"

#include <algorithm>
#include <cmath>

#include "engine/Color.h"
#include "engine/Mathf.h"
#include "engine/VideoPlayer.h"
#include "engine/sdl/Painter.h"

namespace app {
namespace {

using engine::Color;
using engine::Vector2;
constexpr float kPi = engine::Mathf::PI;

// Crust, sauce and cheese are shrinking discs painted over each other, so their order matters. The
// angle `turn` is in radians and moves toppings and cuts together.
void Pizza(engine::sdl::Painter& p, Vector2 c, float r, float turn) {
  p.FillEllipse(c, r, r, Color::FromBytes(214, 150, 70), Color::FromBytes(240, 190, 100));
  p.FillEllipse(c, r * 0.86f, r * 0.86f, Color::FromBytes(236, 96, 48), Color::FromBytes(250, 140, 60));
  p.FillEllipse(c, r * 0.8f, r * 0.8f, Color::FromBytes(255, 214, 110), Color::FromBytes(255, 236, 160));
  for (int i = 0; i < 8; ++i) {
    const float a = turn + i * kPi / 4.0f;
    // Even toppings sit at half the radius and odd ones at 0.3, which makes two rings of four.
    const float d = r * (i % 2 == 0 ? 0.5f : 0.3f);
    p.FillEllipse({c.x + std::cos(a) * d, c.y + std::sin(a) * d}, r * 0.11f, r * 0.11f,
                  Color::FromBytes(190, 40, 40), Color::FromBytes(230, 80, 70));
  }
  // Each line is a full diameter, so four of them cut eight slices.
  for (int i = 0; i < 4; ++i) {
    const float a = turn + i * kPi / 4.0f;
    p.Line({c.x - std::cos(a) * r * 0.8f, c.y - std::sin(a) * r * 0.8f},
           {c.x + std::cos(a) * r * 0.8f, c.y + std::sin(a) * r * 0.8f}, std::max(1.5f, r * 0.02f),
           Color::FromBytes(200, 150, 80, 160));
  }
}

// y grows downwards here. `flap` moves the wings in opposite directions: at 1 the left one drops
// by 0.3 r and the right one rises by as much. They come first so that the body covers their inner
// ends.
void Bird(engine::sdl::Painter& p, Vector2 c, float r, float flap) {
  const Color body = Color::FromBytes(255, 184, 40);
  p.FillEllipse({c.x - r * 0.9f, c.y - r * 0.1f + flap * r * 0.3f}, r * 0.45f, r * 0.25f,
                Color::FromBytes(220, 150, 30));
  p.FillEllipse({c.x + r * 0.9f, c.y - r * 0.1f - flap * r * 0.3f}, r * 0.45f, r * 0.25f,
                Color::FromBytes(220, 150, 30));
  p.FillEllipse(c, r, r * 1.1f, body, Color::FromBytes(255, 220, 120));
  p.FillEllipse({c.x, c.y + r * 0.25f}, r * 0.62f, r * 0.65f, Color::FromBytes(255, 240, 200),
                Color::white());
  p.FillEllipse({c.x - r * 0.3f, c.y - r * 0.35f}, r * 0.2f, r * 0.22f, Color::white());
  p.FillEllipse({c.x + r * 0.3f, c.y - r * 0.35f}, r * 0.2f, r * 0.22f, Color::white());
  p.FillEllipse({c.x - r * 0.27f, c.y - r * 0.32f}, r * 0.1f, r * 0.12f, Color::FromBytes(30, 30, 40));
  p.FillEllipse({c.x + r * 0.27f, c.y - r * 0.32f}, r * 0.1f, r * 0.12f, Color::FromBytes(30, 30, 40));
  const Vector2 beak[3] = {
      {c.x - r * 0.18f, c.y - r * 0.12f}, {c.x + r * 0.18f, c.y - r * 0.12f}, {c.x, c.y + r * 0.15f}};
  p.FillPolygon(beak, Color::FromBytes(255, 110, 40));
}

}  // namespace

void PaintRewardVideo(engine::sdl::Painter& painter, const engine::VideoPlayer& video,
                      const engine::Rect& area) {
  const float t = static_cast<float>(video.time());
  // The blend factor swings between 0 and 1, one cycle taking about 15.7 seconds of clip time.
  const Color top = Color::Lerp(Color::FromBytes(40, 30, 90), Color::FromBytes(255, 120, 40),
                                0.5f + 0.5f * std::sin(t * 0.4f));
  painter.FillRoundedRect(area, 0.0f, top, Color::FromBytes(20, 16, 40));
  // Sizing by the shorter side keeps the pizza and bird in proportion in both wide and tall areas.
  const float unit = std::min(area.width, area.height);
  // Confetti drifting down.
  for (int i = 0; i < 24; ++i) {
    // The index gives each piece its start and speed, and fmod wraps it at the edge. With i = 5, t
    // = 2 and a width of 540, 685 + 120 = 805 becomes 265.
    const float x = area.x + std::fmod(i * 137.0f + t * 20.0f * (1 + i % 3), area.width);
    const float y = area.y + std::fmod(i * 89.0f + t * 60.0f * (1 + i % 4), area.height);
    const Color c = i % 3 == 0   ? Color::FromBytes(255, 220, 60)
                    : i % 3 == 1 ? Color::FromBytes(255, 120, 60)
                                 : Color::FromBytes(120, 220, 255);
    painter.FillEllipse({x, y}, unit * 0.008f, unit * 0.012f, c);
  }
  const Vector2 centre{area.x + area.width * 0.5f, area.y + area.height * 0.56f};
  Pizza(painter, centre, unit * 0.34f, t * 0.9f);
  // The absolute sine makes a bounce about once every 1.05 seconds, with a sharp turn at the
  // landing.
  const float hop = std::abs(std::sin(t * 3.0f));
  Bird(painter, {centre.x, centre.y - unit * (0.42f + 0.12f * hop)}, unit * 0.12f, std::sin(t * 12.0f));
  // A frame count of zero would divide by zero below, so no bar is drawn then.
  if (video.frameCount > 0) {
    const float progress =
        std::clamp(static_cast<float>(video.frame) / static_cast<float>(video.frameCount), 0.0f, 1.0f);
    const float h = std::max(4.0f, area.height * 0.006f);
    painter.FillRect({area.x, area.y + area.height - h, area.width, h}, Color::FromBytes(255, 255, 255, 60));
    painter.FillRect({area.x, area.y + area.height - h, area.width * progress, h},
                     Color::FromBytes(255, 122, 26));
  }
}

}  // namespace app
