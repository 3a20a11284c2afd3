/*
 * Keeps the coroutines of all components in one shared list and resumes those whose wait is over.
 * Start takes over the coroutine frame and runs its first step, the await functions record what it
 * waits for, and Tick checks that record once per call. Stopping only marks an entry; Sweep later
 * removes it and destroys the frame, so a routine can stop itself or others while running.
 */
#include "engine/Routine.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {
namespace {

struct Entry {
  RoutineId id;
  const Component* owner;
  // Owned by the entry once Start has released it from the Routine; Sweep destroys it.
  Routine::Handle handle;
  bool stopped;
};

struct RoutineState {
  std::vector<Entry> entries;
  std::vector<Routine::Handle> dead;  // reused by Sweep, so a steady frame allocates nothing
  RoutineId lastId = 0;
  bool sweeping = false;
};

RoutineState& SharedRoutines() {
  static RoutineState state;
  return state;
}

// Waits are compared with a little slack so that, say, five frames of 0.1 s
// finish a 0.5 s wait despite float rounding.
constexpr double kTimeSlack = 1e-6;

bool Ready(Routine::promise_type& p) {
  using Wait = Routine::promise_type::Wait;
  switch (p.wait) {
    case Wait::None:
      return true;
    case Wait::Frame:
      return Time::frameCount() > p.suspendedFrame;
    case Wait::Seconds:
      // The frame test makes even a zero-second wait last until the next frame, since its time is
      // already due when it suspends.
      return Time::frameCount() > p.suspendedFrame && Time::timeAsDouble() + kTimeSlack >= p.resumeAt;
    case Wait::Until:
      return Time::frameCount() > p.suspendedFrame && p.until != nullptr && (*p.until)();
  }
  return true;
}

bool OwnerRuns(const Component* owner) {
  return !owner->isDestroyed() && owner->gameObject().activeInHierarchy();
}

}  // namespace

// Returning normally takes the coroutine to its final suspend point, so the error ends only this
// routine and the caller sees done().
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    Log::Error("Routine failed with an unknown error");
  }
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  wait = Wait::Seconds;
  resumeAt = Time::timeAsDouble() + static_cast<double>(w.seconds);
  suspendedFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Wait::Frame;
  suspendedFrame = Time::frameCount();
  return {};
}

void Routine::promise_type::UntilAwaiter::await_suspend(std::coroutine_handle<promise_type> handle) noexcept {
  auto& p = handle.promise();
  p.wait = Wait::Until;
  // The awaiter, and the condition in it, live in the suspended coroutine frame, so this pointer
  // stays valid until the routine resumes or is destroyed.
  p.until = &condition;
  p.suspendedFrame = Time::frameCount();
}

RoutineId Routines::Start(Component& owner, Routine routine) {
  Engine::Busy busy;
  if (!routine.valid()) {
    return 0;
  }
  if (!OwnerRuns(&owner)) {
    Log::Warning("A routine cannot start on the inactive object \"" + owner.gameObject().name + "\"");
    return 0;
  }
  auto& s = SharedRoutines();
  const RoutineId id = ++s.lastId;
  const Routine::Handle handle = routine.Release();
  // Listed before the first step, so code run by that step can already find or stop the routine.
  s.entries.push_back(Entry{id, &owner, handle, false});
  handle.resume();
  if (handle.done()) {
    // Looked up again by id because the first step may have started other routines and reallocated
    // the list. The returned id then belongs to a finished routine, for which IsRunning is false.
    Stop(id);
  }
  return id;
}

void Routines::Stop(RoutineId id) {
  for (auto& e : SharedRoutines().entries) {
    if (e.id == id) {
      e.stopped = true;
    }
  }
}

void Routines::StopAll(const Component& owner) {
  for (auto& e : SharedRoutines().entries) {
    if (e.owner == &owner) {
      e.stopped = true;
    }
  }
}

bool Routines::IsRunning(RoutineId id) {
  for (const auto& e : SharedRoutines().entries) {
    if (e.id == id) {
      return !e.stopped;
    }
  }
  return false;
}

std::size_t Routines::Count() {
  std::size_t n = 0;
  for (const auto& e : SharedRoutines().entries) {
    n += e.stopped ? 0 : 1;
  }
  return n;
}

std::size_t Routines::CountFor(const Component& owner) {
  std::size_t n = 0;
  for (const auto& e : SharedRoutines().entries) {
    n += (!e.stopped && e.owner == &owner) ? 1 : 0;
  }
  return n;
}

void Routines::Tick() {
  auto& s = SharedRoutines();
  // Routines started during this phase have already run their first step.
  const std::size_t count = s.entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (s.entries[i].stopped) {
      continue;
    }
    // Checked before each resume, so a routine whose object was deactivated ends here and does not
    // pick up again on reactivation.
    if (!OwnerRuns(s.entries[i].owner)) {
      s.entries[i].stopped = true;
      continue;
    }
    const Routine::Handle handle = s.entries[i].handle;
    if (!Ready(handle.promise())) {
      continue;
    }
    // Must come before resume(), which records the next wait in the same field.
    handle.promise().wait = Routine::promise_type::Wait::None;
    handle.resume();  // may start routines: entries may reallocate
    if (handle.done()) {
      s.entries[i].stopped = true;
    }
  }
  Sweep();
}

void Routines::Sweep() {
  auto& s = SharedRoutines();
  // A destructor run below may lead back here; a nested sweep would clear the list being walked.
  // Entries it stops wait for the next sweep.
  if (s.sweeping) {
    return;
  }
  s.sweeping = true;
  // Destroying a frame runs its locals' destructors, which may stop other
  // routines; collect first, then destroy.
  s.dead.clear();
  std::erase_if(s.entries, [&](const Entry& e) {
    if (e.stopped) {
      s.dead.push_back(e.handle);
      return true;
    }
    return false;
  });
  for (auto handle : s.dead) {
    handle.destroy();
  }
  s.dead.clear();
  s.sweeping = false;
}

void Routines::Reset() {
  for (auto& e : SharedRoutines().entries) {
    e.stopped = true;
  }
  Sweep();
  // Numbering restarts at 1, so ids from before a reset may match new routines and must be
  // dropped.
  SharedRoutines().lastId = 0;
}

}  // namespace engine
