/*
 * Keeps registries of colliders and bodies and runs the per-frame step over them. Step integrates
 * the bodies, pushes solid colliders apart, gathers the overlapping trigger pairs and compares
 * them with the previous step's pairs to find exits and enters. The resulting messages are queued
 * first and delivered last, so handlers run only when the contact list is final. All of it shares
 * one static state, which has no lock.
 */
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody.h"

namespace engine {
namespace {

using Pair = std::pair<Collider*, Collider*>;

struct Message {
  Collider* self;
  Collider* other;
  bool enter;
};

struct PhysicsState {
  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  std::vector<Pair> contacts;  // sorted by serials, first < second
  // Scratch lists, kept between steps so that their capacity is reused.
  std::vector<Pair> current;
  std::vector<Message> messages;
  // Only ever grows, even across Reset, so a collider that is added again gets a new, higher
  // serial.
  unsigned long long lastSerial = 0;
};

PhysicsState& SharedPhysics() {
  static PhysicsState state;
  return state;
}

bool Live(const Component* c) { return !c->isDestroyed() && c->isActiveAndEnabled(); }

// Ordering by serial rather than by address makes the message order follow registration order, the
// same from run to run.
bool Before(const Pair& x, const Pair& y) {
  if (x.first != y.first) {
    return x.first->serial() < y.first->serial();
  }
  return x.second->serial() < y.second->serial();
}

}  // namespace

void Physics::Add(Collider& collider) {
  collider.serial_ = ++SharedPhysics().lastSerial;
  SharedPhysics().colliders.push_back(&collider);
}

// Contacts and queued messages hold raw pointers, so the collider must leave them too. The list
// named current needs no purge during delivery: after the swap it holds the previous step's pairs,
// which the next step clears before reading.
void Physics::Remove(Collider& collider) {
  auto& s = SharedPhysics();
  std::erase(s.colliders, &collider);
  std::erase_if(s.contacts, [&](const Pair& p) { return p.first == &collider || p.second == &collider; });
  std::erase_if(s.messages, [&](const Message& m) { return m.self == &collider || m.other == &collider; });
}

void Physics::Add(Rigidbody& body) { SharedPhysics().bodies.push_back(&body); }

void Physics::Remove(Rigidbody& body) { std::erase(SharedPhysics().bodies, &body); }

std::size_t Physics::contactCount() { return SharedPhysics().contacts.size(); }

namespace {

// Pushes a body's solid collider out of another solid collider along the
// shallowest axis of their world boxes, and stops its motion into it.
void Separate(Rigidbody& body, const Collider& mine, const Collider& other) {
  // The boxes are asked for on each call because an earlier push in the same step may have moved
  // the body.
  const Bounds a = mine.bounds();
  const Bounds b = other.bounds();
  if (!a.Intersects(b)) {
    return;
  }
  const Vector3 delta = a.center - b.center;
  const Vector3 overlap =
      (a.extents + b.extents) - Vector3(std::fabs(delta.x), std::fabs(delta.y), std::fabs(delta.z));
  Vector3 push;
  // The smallest overlap is the shortest way out, and ties go to y. An overlap of (0.4, 0.1, 0.5)
  // moves the body 0.1 along y, upwards if its centre is level with or above the other's.
  if (overlap.y <= overlap.x && overlap.y <= overlap.z) {
    push.y = delta.y >= 0 ? overlap.y : -overlap.y;
    // Only velocity against the push is cancelled; a body already moving away keeps its speed.
    if (body.velocity.y * push.y < 0) body.velocity.y = 0;
  } else if (overlap.x <= overlap.z) {
    push.x = delta.x >= 0 ? overlap.x : -overlap.x;
    if (body.velocity.x * push.x < 0) body.velocity.x = 0;
  } else {
    push.z = delta.z >= 0 ? overlap.z : -overlap.z;
    if (body.velocity.z * push.z < 0) body.velocity.z = 0;
  }
  body.transform().Translate(push);
}

void Deliver(Collider& self, Collider& other, bool enter) {
  auto send = [&](GameObject& target) {
    if (!target.activeInHierarchy()) {
      return;
    }
    // Indexed, with the size read again each round, because a handler may add components and so
    // reallocate the list.
    for (std::size_t i = 0; i < target.components().size(); ++i) {
      Component* c = target.components()[i].get();
      if (c->isDestroyed()) {
        continue;
      }
      if (enter) {
        c->OnTriggerEnter(other);
      } else {
        c->OnTriggerExit(other);
      }
    }
  };
  send(self.gameObject());
  // A collider may sit on a different object from its body, and then both are told. The address
  // test stops a shared object from hearing the message twice.
  if (Rigidbody* body = self.attachedRigidbody();
      body != nullptr && &body->gameObject() != &self.gameObject()) {
    send(body->gameObject());
  }
}

}  // namespace

void Physics::Step(float dt) {
  auto& s = SharedPhysics();
  for (std::size_t i = 0; i < s.bodies.size(); ++i) {
    if (Live(s.bodies[i])) {
      s.bodies[i]->Integrate(dt, gravity);
    }
  }

  // Solid contacts.
  for (Collider* mine : s.colliders) {
    if (mine->isTrigger || !Live(mine)) {
      continue;
    }
    Rigidbody* body = mine->attachedRigidbody();
    if (body == nullptr || body->isKinematic || !Live(body)) {
      continue;
    }
    for (Collider* other : s.colliders) {
      // Colliders of the same body are skipped, or a body built from several would push itself
      // apart.
      if (other != mine && !other->isTrigger && Live(other) && other->attachedRigidbody() != body) {
        Separate(*body, *mine, *other);
      }
    }
  }

  // Trigger contacts.
  s.current.clear();
  for (Collider* a : s.colliders) {
    if (!Live(a)) {
      continue;
    }
    Rigidbody* bodyA = a->attachedRigidbody();
    // The outer collider must have a body, which enforces the rule that one side moves. Kinematic
    // bodies are not excluded here, unlike in the solid pass.
    if (bodyA == nullptr) {
      continue;
    }
    for (Collider* b : s.colliders) {
      if (b == a || !(a->isTrigger || b->isTrigger) || !Live(b) || b->attachedRigidbody() == bodyA) {
        continue;
      }
      if (a->Overlaps(*b)) {
        // If both sides have bodies the pair turns up twice, as (a, b) and (b, a). Putting the
        // lower serial first makes the two equal, so that sort and unique leave one.
        s.current.push_back(a->serial() < b->serial() ? Pair{a, b} : Pair{b, a});
      }
    }
  }
  std::sort(s.current.begin(), s.current.end(), Before);
  s.current.erase(std::unique(s.current.begin(), s.current.end()), s.current.end());

  s.messages.clear();
  // Exits first (in the old order), then enters, both only for colliders still live.
  std::size_t i = 0, j = 0;
  // Merges two sorted lists. With old pairs {1-2, 1-3} and new pairs {1-3, 2-3}, 1-2 is an exit,
  // 1-3 is in both and says nothing, and 2-3 is an enter.
  while (i < s.contacts.size() || j < s.current.size()) {
    if (j == s.current.size() || (i < s.contacts.size() && Before(s.contacts[i], s.current[j]))) {
      const Pair& gone = s.contacts[i++];
      if (Live(gone.first) && Live(gone.second)) {
        s.messages.push_back({gone.first, gone.second, false});
        s.messages.push_back({gone.second, gone.first, false});
      }
    } else if (i == s.contacts.size() || Before(s.current[j], s.contacts[i])) {
      const Pair& fresh = s.current[j++];
      s.messages.push_back({fresh.first, fresh.second, true});
      s.messages.push_back({fresh.second, fresh.first, true});
    } else {
      ++i;
      ++j;
    }
  }
  // Swapped before delivery, so a handler that asks for contactCount sees this step's contacts.
  std::swap(s.contacts, s.current);

  // Handlers may add or move things; they cannot free colliders mid-frame.
  std::stable_partition(s.messages.begin(), s.messages.end(), [](const Message& m) { return !m.enter; });
  for (std::size_t k = 0; k < s.messages.size(); ++k) {
    // Copied, since Remove erases from this list and would invalidate a reference into it.
    const Message m = s.messages[k];
    Deliver(*m.self, *m.other, m.enter);
  }
  s.messages.clear();
}

// Forgets the overlaps but keeps the registrations, so a pair that still overlaps enters again at
// the next step.
void Physics::Reset() {
  auto& s = SharedPhysics();
  s.contacts.clear();
  s.current.clear();
  s.messages.clear();
}

}  // namespace engine
