// Scene 1's world: the ground, the two jumping birds with their courses and zones,
// the hurdles, the runners of the Ravadevo display, the decor birds, the mascot and
// the quick quiz's question point.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Rigidbody.h"
#include "runner/AIMoveFirstBird.h"
#include "runner/AIMoveSecondBird.h"
#include "runner/ARjump.h"
#include "runner/AnimBirdController.h"
#include "runner/JumpFirst.h"
#include "runner/JumpSecond.h"
#include "runner/JumpTrigger.h"
#include "scenes/MejScene.h"
#include "scenes/RavaDevoeScript.h"
#include "scenes/RavadevoParts.h"
#include "scenes/ShowcaseBuilder.h"

namespace scenes {

using B = ShowcaseBuilder;
using C = ShowcaseCourses;
using N = RavadevoNames;
using R = RavadevoNumbers;
using engine::GameObject;
using engine::Vector3;

namespace {

// A bird: a body of the bird's size at the start of its course, its animator and
// jump trigger, and the follower with its waypoints.
template <class Follower>
Follower& Bird(GameObject& parent, std::string_view name, const std::vector<Vector3>& course) {
  GameObject& body = B::Prop(&parent, name, course.front(), R::BirdSize);
  body.AddComponent<engine::Animator>(RavadevoLooks::Bird());
  body.AddComponent<runner::JumpTrigger>();
  auto& follower = body.AddComponent<Follower>();
  follower.WayPoints = B::Course(parent, std::string(name) + "Point", course);
  return follower;
}

void Zone(GameObject& parent, std::string_view name, Vector3 position) {
  GameObject& zone = B::Prop(&parent, name, position, R::ZoneSize);
  zone.GetComponent<engine::BoxCollider>()->isTrigger = true;
}

std::vector<Vector3> Ring(Vector3 centre, const R::Ring& ring) {
  return C::Ring(centre, ring.radiusX, ring.radiusZ, ring.count, ring.laps);
}

// The first bird: along the runners' row hopping over each of them, back over three hurdles.
void BuildFirstBird(RavadevoParts& p, GameObject& world) {
  const float reach = R::FirstBirdReach;
  const std::vector<Vector3> path{{-reach, R::BirdHeight, R::FirstBirdRowZ},
                                  {reach, R::BirdHeight, R::FirstBirdRowZ},
                                  {reach, R::BirdHeight, R::FirstBirdBackZ},
                                  {-reach, R::BirdHeight, R::FirstBirdBackZ},
                                  {-reach, R::BirdHeight, R::FirstBirdEndZ}};
  std::vector<int> apexes;
  for (std::size_t i = 0; i < runner::JumpFirst::FastWayPoints.size(); i += 2) {
    apexes.push_back(runner::JumpFirst::FastWayPoints[i]);
  }
  // Distances along the path: the row from -reach, then the way back from +reach.
  std::vector<float> hopAt;
  for (float x : R::RunnerX) hopAt.push_back(x + reach);
  const float backStart = 2 * reach + (R::FirstBirdBackZ - R::FirstBirdRowZ);
  for (float x : R::HurdleX) hopAt.push_back(backStart + (reach - x));
  const auto course = C::Hops(path, R::FirstBirdWayPoints, apexes, hopAt, R::HopApex, R::HopHalfLength);

  auto& first = Bird<runner::JumpFirst>(world, N::JumpFirstBird, course);
  GameObject& body = first.gameObject();
  body.tag = "Jump";  // the runners hop when it brushes them
  body.GetComponent<engine::BoxCollider>()->isTrigger = true;
  body.AddComponent<engine::Rigidbody>().isKinematic = true;
  p.out.JumpFirst = &first;
  for (std::size_t k = 0; k < apexes.size(); ++k) {
    Zone(world, "JumpZone" + std::to_string(k + 1), course[static_cast<std::size_t>(apexes[k] - 1)]);
  }
  for (std::size_t k = 0; k < std::size(R::HurdleX); ++k) {
    B::Prop(&world, "Hurdle" + std::to_string(k + 1), {R::HurdleX[k], R::HurdleSize.y / 2, R::FirstBirdBackZ},
            R::HurdleSize);
  }
}

// The second bird: a lap on the ground with its dashes; K makes it hop.
void BuildSecondBird(RavadevoParts& p, GameObject& world) {
  const std::vector<Vector3> loop{
      {R::SecondBirdMinX, R::BirdHeight, R::SecondBirdFrontZ},
      {R::SecondBirdMaxX, R::BirdHeight, R::SecondBirdFrontZ},
      {R::SecondBirdMaxX, R::BirdHeight, R::SecondBirdBackZ},
      {R::SecondBirdMinX, R::BirdHeight, R::SecondBirdBackZ},
      {R::SecondBirdMinX, R::BirdHeight, R::SecondBirdFrontZ + R::SecondBirdEndShort}};
  std::vector<Vector3> course;
  const float loopLength = C::Length(loop);
  for (int i = 0; i < R::SecondBirdWayPoints; ++i) {
    course.push_back(C::Along(loop, loopLength * static_cast<float>(i) / (R::SecondBirdWayPoints - 1)));
  }
  auto& second = Bird<runner::JumpSecond>(world, N::JumpSecondBird, course);
  auto& body = second.gameObject().AddComponent<engine::Rigidbody>();
  body.constraints = engine::RigidbodyConstraints::FreezeRotation;
  p.out.JumpSecond = &second;
  for (std::size_t i = 0; i < runner::JumpSecond::FastWayPoints.size(); i += 2) {
    const auto index = static_cast<std::size_t>(runner::JumpSecond::FastWayPoints[i] - 1);
    Zone(world, "DashZone" + std::to_string(i / 2 + 1), course[index]);
  }
}

}  // namespace

GameObject& RunnerFigure(GameObject& parent, std::string_view name, Vector3 feet, Vector3 size) {
  GameObject& runner = B::Prop(&parent, name, feet, size);
  auto& body = *runner.GetComponent<engine::BoxCollider>();
  body.isTrigger = true;
  body.center = {0.0f, size.y / 2, 0.0f};
  runner.transform().SetRotation(engine::Quaternion::Euler(0.0f, R::RunnerYaw, 0.0f));
  runner.AddComponent<engine::Animator>(RavadevoLooks::Runner());
  runner.AddComponent<runner::ARjump>();
  runner.SetActive(false);
  return runner;
}

void BuildRavadevoWorld(RavadevoParts& p) {
  GameObject& world = GameObject::Create(std::string(N::ShowcaseWorld), *p.scene2);
  p.world = &world;
  B::Prop(&world, "Ground", {0.0f, -R::GroundSize.y / 2, 0.0f}, R::GroundSize);
  BuildFirstBird(p, world);
  BuildSecondBird(p, world);

  // The runners of the Ravadevo display, in a row.
  auto& display = *p.out.RavaDevoeScript;
  const char* names[4] = {"RunnerGreen", "RunnerBlue", "RunnerYellow", "RunnerRed"};
  GameObject* runners[4];
  for (int i = 0; i < 4; ++i) {
    runners[i] = &RunnerFigure(world, names[i], {R::RunnerX[i], 0.0f, R::FirstBirdRowZ}, R::RunnerSize);
  }
  display.RunnerGreen = runners[0];
  display.RunnerBlue = runners[1];
  display.RunnerYellow = runners[2];
  display.RunnerRed = runners[3];

  // Decor birds high above, at the pace the jumping birds set.
  Bird<runner::AIMoveFirstBird>(world, N::DecorBird1, Ring(R::DecorCentre1, R::DecorRing1));
  Bird<runner::AIMoveSecondBird>(world, N::DecorBird2, Ring(R::DecorCentre2, R::DecorRing2));

  // The mascot, with its animation panel.
  GameObject& zumi = B::Prop(&world, N::Zumi, R::ZumiPosition, R::ZumiSize);
  auto& zumiAnim = zumi.AddComponent<engine::Animator>(RavadevoLooks::Mascot());
  zumi.AddComponent<runner::AnimBirdController>().ZumiBird = &zumiAnim;
  p.out.MejScene->Zumi = &zumi;
  p.out.MejScene->ZumiAnim = &zumiAnim;

  // The quick quiz's question point, shown when the quiz is left.
  GameObject& point = B::Prop(&world, N::QuestionPoint, R::QuestionPointPosition, R::QuestionPointSize);
  point.SetActive(false);
  p.questionPoint = &point;
}

}  // namespace scenes
