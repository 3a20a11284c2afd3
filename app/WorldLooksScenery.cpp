// The spruces, the house and the backdrop behind everything.
#include "app/WorldLooksParts.h"

namespace app {
namespace looks {

const Color kGrass = Color::FromBytes(118, 196, 96);
const Color kSpruce = Color::FromBytes(40, 132, 84);
const Color kTrunk = Color::FromBytes(120, 80, 50);

namespace {

// Builds only the four sloping sides; the underside stays open. The modulo joins the last corner
// back to the first.
void Pyramid(WorldView& view, Vector3 base, float half, float height, Color color) {
  const Vector3 apex = base + Vector3(0, height, 0);
  const Vector3 corners[4] = {base + Vector3(-half, 0, -half), base + Vector3(half, 0, -half),
                              base + Vector3(half, 0, half), base + Vector3(-half, 0, half)};
  for (int i = 0; i < 4; ++i) {
    const Vector3 face[3] = {corners[i], corners[(i + 1) % 4], apex};
    view.AddPolygon(face, color);
  }
}

}  // namespace

// `at` is the foot of the trunk, and everything grows with `size`. The tiers overlap: they span
// 0.6 to 2.2, 1.5 to 2.9 and 2.3 to 3.5, so no gap shows between them and the lowest hides the
// trunk's top at 0.8. A tree of size 1.3 is 4.55 high.
void Spruce(WorldView& view, Vector3 at, float size) {
  view.AddBox(at + Vector3(0, 0.4f * size, 0), Vector3(0.35f, 0.8f, 0.35f) * size, Quaternion::identity(),
              kTrunk);
  Pyramid(view, at + Vector3(0, 0.6f * size, 0), 1.1f * size, 1.6f * size, kSpruce);
  Pyramid(view, at + Vector3(0, 1.5f * size, 0), 0.85f * size, 1.4f * size, Lighter(kSpruce, 0.08f));
  Pyramid(view, at + Vector3(0, 2.3f * size, 0), 0.6f * size, 1.2f * size, Lighter(kSpruce, 0.16f));
}

// `at` is the middle of the floor. The walls reach up to 2.6, where the roof begins, so changing
// the wall height means changing `top` as well.
void House(WorldView& view, Vector3 at) {
  const Color wall = Color::FromBytes(250, 232, 200);
  const Color roof = Color::FromBytes(196, 72, 52);
  const Color wood = Color::FromBytes(140, 90, 56);
  const Color glass = Color::FromBytes(150, 210, 255);
  view.AddBox(at + Vector3(0, 1.3f, 0), {3.2f, 2.6f, 3.6f}, Quaternion::identity(), wall);
  const float top = 2.6f;
  const float ridge = 4.2f;
  // The eaves stand out beyond the walls, 1.9 against 1.6 across and 2.0 against 1.8 along.
  const Vector3 a = at + Vector3(-1.9f, top, -2.0f);
  const Vector3 b = at + Vector3(1.9f, top, -2.0f);
  const Vector3 c = at + Vector3(1.9f, top, 2.0f);
  const Vector3 d = at + Vector3(-1.9f, top, 2.0f);
  const Vector3 r1 = at + Vector3(0, ridge, -2.0f);
  const Vector3 r2 = at + Vector3(0, ridge, 2.0f);
  const Vector3 left[4] = {a, r1, r2, d};
  const Vector3 right[4] = {b, c, r2, r1};
  const Vector3 back[3] = {a, b, r1};
  const Vector3 front[3] = {d, r2, c};
  view.AddPolygon(left, roof);
  view.AddPolygon(right, roof);
  // With 0, Lighter returns the wall colour itself, so the gables match the walls.
  view.AddPolygon(back, Lighter(wall, 0.0f));
  view.AddPolygon(front, Lighter(wall, 0.0f));
  // The door and windows face the track (+x).
  view.depthBias = 0.05f;
  // The door is 0.08 thick around x = 1.62, so it stands 0.06 proud of the wall face at 1.6.
  view.AddBox(at + Vector3(1.62f, 0.75f, 0.0f), {0.08f, 1.5f, 0.8f}, Quaternion::identity(), wood);
  view.AddBox(at + Vector3(1.62f, 1.7f, -1.1f), {0.08f, 0.7f, 0.7f}, Quaternion::identity(), glass);
  view.AddBox(at + Vector3(1.62f, 1.7f, 1.1f), {0.08f, 0.7f, 0.7f}, Quaternion::identity(), glass);
  view.depthBias = 0.0f;
  view.AddBox(at + Vector3(0.8f, 4.0f, 1.0f), {0.45f, 1.0f, 0.45f}, Quaternion::identity(),
              Color::FromBytes(150, 60, 48));
}

}  // namespace looks

using namespace looks;

void DrawBackdrop(WorldView& view) {
  view.SetGround(kGroundY, kGrass, Lighter(kGrass, 0.1f));
  const Color hill = Color::FromBytes(96, 170, 110);
  const Color far = Color::FromBytes(120, 170, 200);
  for (int i = 0; i < 7; ++i) {
    // Seven far hills run from x = -240 to 240. With a radius of 70 and a spacing of 80 they
    // overlap into one ridge, while the remainders of i vary depth and height.
    const float x = -240.0f + i * 80.0f;
    view.AddBlob({x, 4.0f, 330.0f + (i % 2) * 40.0f}, 70.0f, 28.0f + (i % 3) * 8.0f, far, Lighter(far, 0.2f),
                 Layer::Sky);
  }
  for (int i = 0; i < 5; ++i) {
    const float x = -180.0f + i * 90.0f;
    // This nearer row lies on the opposite side, at negative z, so a view facing that way has a
    // horizon too.
    view.AddBlob({x, 0.0f, -160.0f}, 60.0f, 18.0f, hill, Lighter(hill, 0.2f), Layer::Sky);
  }
}

}  // namespace app
