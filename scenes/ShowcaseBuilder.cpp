/*
 * Creates interface nodes, panels and props by stacking components on fresh objects, and computes
 * the waypoint lists that birds follow. Interface builders go through Node for placement, and each
 * richer one adds to a simpler one: Bilingual extends Label, and CaptionedButton joins Button and
 * Caption. Overloads taking a style unpack it and forward to the version with plain numbers.
 * Course points are computed first, by Ring or Hops, and Course then turns them into objects. No
 * state is kept between calls; the objects created hold the result.
 */
#include "scenes/ShowcaseBuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Mathf.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "screens/BilingualText.h"
#include "screens/PanelGate.h"

namespace scenes {

using engine::GameObject;
using engine::Vector3;

// A null parent makes a top-level object; otherwise the canvas becomes a child of the given one.
GameObject& ShowcaseBuilder::CanvasRoot(std::string_view name, int sortingOrder, GameObject* parent) {
  GameObject& root = parent != nullptr ? GameObject::Create(std::string(name), *parent)
                                       : GameObject::Create(std::string(name));
  root.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
  root.AddComponent<engine::RectTransform>().Stretch();
  root.AddComponent<engine::CanvasGroup>();
  return root;
}

GameObject& ShowcaseBuilder::Node(GameObject& parent, std::string_view name, float x, float y, float w,
                                  float h) {
  GameObject& object = GameObject::Create(std::string(name), parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  // Both anchors and the pivot share one corner, so x, y, w and h can be written straight through
  // as offset and size.
  rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
  rect.anchoredPosition = {x, y};
  rect.sizeDelta = {w, h};
  return object;
}

engine::Image& ShowcaseBuilder::Box(GameObject& parent, std::string_view name, float x, float y, float w,
                                    float h, engine::Color color) {
  auto& image = Node(parent, name, x, y, w, h).AddComponent<engine::Image>();
  image.color = color;
  // Boxes are decoration by default and let taps pass. A box that must block what lies under it
  // has to switch this back on, as the instruction and loading screens do.
  image.raycastTarget = false;
  return image;
}

engine::Text& ShowcaseBuilder::Label(GameObject& parent, std::string_view name, float x, float y, float w,
                                     float h, int size, engine::Color color, std::string_view text) {
  auto& label = Node(parent, name, x, y, w, h).AddComponent<engine::Text>();
  label.fontSize = size;
  label.color = color;
  label.text = std::string(text);
  return label;
}

engine::Text& ShowcaseBuilder::Bilingual(GameObject& parent, std::string_view name, float x, float y, float w,
                                         float h, int size, engine::Color color, std::string_view russian,
                                         std::string_view english) {
  // The label is created empty; its words come from the BilingualText added to the same object,
  // which needs the pointer back to the label.
  engine::Text& label = Label(parent, name, x, y, w, h, size, color);
  auto& words = label.gameObject().AddComponent<screens::BilingualText>();
  words.label = &label;
  words.russian = std::string(russian);
  words.english = std::string(english);
  return label;
}

engine::Button& ShowcaseBuilder::Button(GameObject& parent, std::string_view name, float x, float y, float w,
                                        float h, engine::Color face) {
  GameObject& object = Node(parent, name, x, y, w, h);
  // Unlike Box, the face keeps its default raycast setting.
  object.AddComponent<engine::Image>().color = face;
  return object.AddComponent<engine::Button>();
}

engine::Text& ShowcaseBuilder::Caption(engine::Button& button, std::string_view russian,
                                       std::string_view english, int size, engine::Color color) {
  // The caption is a child named after its button, so "RavadevoGoButton" gets
  // "RavadevoGoButtonCaption". Stretching ties it to the button's rectangle, so no size is passed.
  GameObject& object = GameObject::Create(button.gameObject().name + "Caption", button.gameObject());
  object.AddComponent<engine::RectTransform>().Stretch();
  auto& label = object.AddComponent<engine::Text>();
  label.fontSize = size;
  label.color = color;
  auto& words = object.AddComponent<screens::BilingualText>();
  words.label = &label;
  words.russian = std::string(russian);
  words.english = std::string(english);
  return label;
}

engine::Animator& ShowcaseBuilder::Panel(GameObject& parent, std::string_view name, float x, float y, float w,
                                         float h, engine::Color face,
                                         std::shared_ptr<engine::AnimatorController> look) {
  GameObject& object = Node(parent, name, x, y, w, h);
  auto& image = object.AddComponent<engine::Image>();
  image.color = face;
  // A fully transparent face takes no taps, so a panel that serves just as a container does not
  // block what is behind it.
  image.raycastTarget = face.a > 0.0f;
  auto& animator = object.AddComponent<engine::Animator>(std::move(look));
  object.AddComponent<engine::CanvasGroup>();
  object.AddComponent<screens::PanelGate>();
  return animator;
}

// This and the style overloads below add nothing of their own, so what gets built is decided in
// the versions with plain numbers.
GameObject& ShowcaseBuilder::Node(GameObject& parent, std::string_view name, const LayoutRect& rect) {
  return Node(parent, name, rect.x, rect.y, rect.w, rect.h);
}

engine::Image& ShowcaseBuilder::Box(GameObject& parent, std::string_view name, const BoxStyle& style) {
  const LayoutRect& r = style.rect;
  return Box(parent, name, r.x, r.y, r.w, r.h, style.color);
}

engine::Text& ShowcaseBuilder::Label(GameObject& parent, std::string_view name, const LabelStyle& style,
                                     std::string_view text) {
  const LayoutRect& r = style.rect;
  return Label(parent, name, r.x, r.y, r.w, r.h, style.size, style.color, text);
}

engine::Text& ShowcaseBuilder::Bilingual(GameObject& parent, std::string_view name, const LabelStyle& style,
                                         std::string_view russian, std::string_view english) {
  const LayoutRect& r = style.rect;
  return Bilingual(parent, name, r.x, r.y, r.w, r.h, style.size, style.color, russian, english);
}

engine::Button& ShowcaseBuilder::Button(GameObject& parent, std::string_view name, const BoxStyle& face) {
  const LayoutRect& r = face.rect;
  return Button(parent, name, r.x, r.y, r.w, r.h, face.color);
}

engine::Text& ShowcaseBuilder::Caption(engine::Button& button, std::string_view russian,
                                       std::string_view english, const TextStyle& style) {
  return Caption(button, russian, english, style.size, style.color);
}

engine::Animator& ShowcaseBuilder::Panel(GameObject& parent, std::string_view name, const BoxStyle& face,
                                         std::shared_ptr<engine::AnimatorController> look) {
  const LayoutRect& r = face.rect;
  return Panel(parent, name, r.x, r.y, r.w, r.h, face.color, std::move(look));
}

// Returns the button, not the caption, so a caller can attach onClick to the result directly.
engine::Button& ShowcaseBuilder::CaptionedButton(GameObject& parent, std::string_view name,
                                                 const BoxStyle& face, std::string_view russian,
                                                 std::string_view english, const TextStyle& caption) {
  engine::Button& button = Button(parent, name, face);
  Caption(button, russian, english, caption);
  return button;
}

GameObject& ShowcaseBuilder::Prop(GameObject* parent, std::string_view name, Vector3 position, Vector3 size) {
  GameObject& object = parent != nullptr ? GameObject::Create(std::string(name), *parent)
                                         : GameObject::Create(std::string(name));
  object.transform().SetPosition(position);
  object.AddComponent<engine::BoxCollider>().size = size;
  return object;
}

// The returned pointers are in point order and do not own the waypoints; they are usable as long
// as the objects under `parent` exist.
std::vector<engine::Transform*> ShowcaseBuilder::Course(GameObject& parent, std::string_view name,
                                                        const std::vector<Vector3>& points) {
  std::vector<engine::Transform*> course;
  course.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    GameObject& point = GameObject::Create(std::string(name) + std::to_string(i), parent);
    point.transform().SetPosition(points[i]);
    // Facing the next waypoint, so a bird turns along its course.
    const Vector3 ahead =
        (i + 1 < points.size() ? points[i + 1] : points[i]) - (i > 0 ? points[i - 1] : points[i]);
    // The direction runs from the previous point to the next, one-sided at the ends. For (0,0,0),
    // (1,0,0), (1,0,1) the middle point faces (1,0,1), the diagonal. Dropping y keeps the waypoint
    // level where the course climbs or falls.
    const Vector3 flat{ahead.x, 0.0f, ahead.z};
    // A single point, coinciding neighbours or a purely vertical step give no direction to look
    // in, so the rotation is left as created.
    if (flat.sqrMagnitude() > 1e-6f) {
      point.transform().SetRotation(engine::Quaternion::LookRotation(flat));
    }
    course.push_back(&point.transform());
  }
  return course;
}

// Each lap stops one step short of its start, because the next lap's first point closes the ring.
// With count 16 the step is 22.5 degrees, and i = 4 lies at radiusZ along z from the centre. The
// height stays at centre.y, and a count of 0 gives an empty list without dividing.
std::vector<Vector3> ShowcaseCourses::Ring(Vector3 centre, float radiusX, float radiusZ, int count,
                                           int laps) {
  std::vector<Vector3> points;
  for (int lap = 0; lap < laps; ++lap) {
    for (int i = 0; i < count; ++i) {
      const float angle = 2.0f * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(count);
      points.push_back(centre + Vector3{radiusX * std::cos(angle), 0.0f, radiusZ * std::sin(angle)});
    }
  }
  return points;
}

float ShowcaseCourses::Length(const std::vector<Vector3>& path) {
  float length = 0.0f;
  // Starting at 1 keeps path[i - 1] valid and gives length 0 for an empty or single-point path.
  for (std::size_t i = 1; i < path.size(); ++i) length += Vector3::Distance(path[i - 1], path[i]);
  return length;
}

// Walks the pieces, taking each one's length off s until the rest fits. With pieces 3 and 4 long,
// s = 5 leaves 2 on the second, so the result is halfway along it. An empty path gives a default
// vector.
Vector3 ShowcaseCourses::Along(const std::vector<Vector3>& path, float s) {
  if (path.empty()) return {};
  for (std::size_t i = 1; i < path.size(); ++i) {
    const float piece = Vector3::Distance(path[i - 1], path[i]);
    if (s <= piece) {
      // A negative s is raised to 0, the start of the path. The check on `piece` avoids dividing
      // by zero when two points coincide.
      return piece > 0.0f ? Vector3::Lerp(path[i - 1], path[i], std::max(s, 0.0f) / piece) : path[i];
    }
    s -= piece;
  }
  // Reached when s exceeds the whole length, or when the path has a single point.
  return path.back();
}

// Pins certain waypoint indices to distances and interpolates between them. On a straight path 10
// long with count 6, apex index 2, hopAt 4 and half length 1, the anchors are 0→0, 1→3, 2→4, 3→5
// and 5→10. The waypoints then stand at 0, 3, 4 (raised), 5, 7.5 and 10. Apex indices must ascend,
// since the anchors are searched in order and not sorted here.
std::vector<Vector3> ShowcaseCourses::Hops(const std::vector<Vector3>& path, int count,
                                           const std::vector<int>& apexIndices,
                                           const std::vector<float>& hopAt, float apexHeight,
                                           float hopHalfLength) {
  // Anchors: index -> distance along the path, in index order.
  std::vector<std::pair<int, float>> anchors{{0, 0.0f}};
  // Stops at the shorter list, so an anchor is made only for an apex that has a distance.
  for (std::size_t k = 0; k < apexIndices.size() && k < hopAt.size(); ++k) {
    anchors.push_back({apexIndices[k] - 1, hopAt[k] - hopHalfLength});
    anchors.push_back({apexIndices[k], hopAt[k]});
    anchors.push_back({apexIndices[k] + 1, hopAt[k] + hopHalfLength});
  }
  anchors.push_back({count - 1, Length(path)});
  std::vector<Vector3> points;
  points.reserve(static_cast<std::size_t>(count));
  // Carries over between waypoints: i only grows, so the search never has to go back. The first
  // and last anchors guarantee that a + 1 exists.
  std::size_t a = 0;
  for (int i = 0; i < count; ++i) {
    while (a + 2 < anchors.size() && anchors[a + 1].first <= i) ++a;
    const auto [i0, s0] = anchors[a];
    const auto [i1, s1] = anchors[a + 1];
    // Two anchors share an index when, for example, the last landing is also the last waypoint.
    // Then t = 0 takes the earlier anchor's distance instead of dividing by zero.
    const float t = i1 > i0 ? static_cast<float>(i - i0) / static_cast<float>(i1 - i0) : 0.0f;
    Vector3 p = Along(path, s0 + (s1 - s0) * t);
    // Only the apex is lifted; take-off and landing stay on the path.
    if (std::find(apexIndices.begin(), apexIndices.end(), i) != apexIndices.end()) p.y += apexHeight;
    points.push_back(p);
  }
  return points;
}

}  // namespace scenes
