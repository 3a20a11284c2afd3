#pragma once
// Small builders shared by the Ravadevo scene and the showcase's pieces of scene 0:
// interface nodes in reference units (1080 x 1920, y down, like the main interface),
// bilingual captions, panels with a gate, 3D props and waypoint courses.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Vector3.h"
#include "scenes/InterfaceStyle.h"

namespace engine {
class Animator;
class AnimatorController;
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace scenes {

struct ShowcaseBuilder {
  using GameObject = engine::GameObject;

  // A root with a canvas drawn at `sortingOrder`, filling the screen.
  static GameObject& CanvasRoot(std::string_view name, int sortingOrder, GameObject* parent = nullptr);
  // An interface node at (x, y) of its parent, w x h.
  static GameObject& Node(GameObject& parent, std::string_view name, float x, float y, float w, float h);
  static engine::Image& Box(GameObject& parent, std::string_view name, float x, float y, float w, float h,
                            engine::Color color);
  static engine::Text& Label(GameObject& parent, std::string_view name, float x, float y, float w, float h,
                             int size, engine::Color color, std::string_view text = {});
  // A label written in the current language every frame.
  static engine::Text& Bilingual(GameObject& parent, std::string_view name, float x, float y, float w,
                                 float h, int size, engine::Color color, std::string_view russian,
                                 std::string_view english);
  static engine::Button& Button(GameObject& parent, std::string_view name, float x, float y, float w, float h,
                                engine::Color face);
  // A caption filling its button.
  static engine::Text& Caption(engine::Button& button, std::string_view russian, std::string_view english,
                               int size, engine::Color color);
  // A panel: a face, an animator with the look, a canvas group and the gate that
  // keeps its controls out of reach while the look shows it hidden.
  static engine::Animator& Panel(GameObject& parent, std::string_view name, float x, float y, float w,
                                 float h, engine::Color face,
                                 std::shared_ptr<engine::AnimatorController> look);

  // The same, placed and coloured by a style table's entry (RavadevoStyle.h).
  static GameObject& Node(GameObject& parent, std::string_view name, const LayoutRect& rect);
  static engine::Image& Box(GameObject& parent, std::string_view name, const BoxStyle& style);
  static engine::Text& Label(GameObject& parent, std::string_view name, const LabelStyle& style,
                             std::string_view text = {});
  static engine::Text& Bilingual(GameObject& parent, std::string_view name, const LabelStyle& style,
                                 std::string_view russian, std::string_view english);
  static engine::Button& Button(GameObject& parent, std::string_view name, const BoxStyle& face);
  static engine::Text& Caption(engine::Button& button, std::string_view russian, std::string_view english,
                               const TextStyle& style);
  static engine::Animator& Panel(GameObject& parent, std::string_view name, const BoxStyle& face,
                                 std::shared_ptr<engine::AnimatorController> look);
  // A button with its caption.
  static engine::Button& CaptionedButton(GameObject& parent, std::string_view name, const BoxStyle& face,
                                         std::string_view russian, std::string_view english,
                                         const TextStyle& caption);

  // A solid prop (a box collider of that size) at a world position.
  static GameObject& Prop(GameObject* parent, std::string_view name, engine::Vector3 position,
                          engine::Vector3 size);
  // A waypoint object per point, under `parent`, named name + index.
  static std::vector<engine::Transform*> Course(GameObject& parent, std::string_view name,
                                                const std::vector<engine::Vector3>& points);
};

// Courses of the waypoint birds.
struct ShowcaseCourses {
  // A closed ring of `count` points per lap, `laps` laps, starting at angle 0.
  static std::vector<engine::Vector3> Ring(engine::Vector3 centre, float radiusX, float radiusZ, int count,
                                           int laps);
  // A course of `count` waypoints along a polyline, with hops: for each apex index
  // a, waypoint a stands `apexHeight` above the path at distance hopAt[k] along it,
  // waypoint a - 1 (the take-off) and a + 1 (the landing) `hopHalfLength` before and
  // after it on the path; the others are spread evenly between these anchors.
  static std::vector<engine::Vector3> Hops(const std::vector<engine::Vector3>& path, int count,
                                           const std::vector<int>& apexIndices,
                                           const std::vector<float>& hopAt, float apexHeight,
                                           float hopHalfLength);
  // The point at distance s along a polyline (clamped to its ends).
  static engine::Vector3 Along(const std::vector<engine::Vector3>& path, float s);
  static float Length(const std::vector<engine::Vector3>& path);
};

}  // namespace scenes
