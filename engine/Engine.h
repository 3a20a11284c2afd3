#pragma once

namespace engine {

// The frame loop. One Tick is one frame, in this order:
//  1. time      Time advances by dt, capped at Time::maximumDeltaTime(), scaled by the time scale
//  2. input     the keys and buttons fed since the last frame become this frame's state
//  3. physics   fixed steps of Time::fixedDeltaTime, as many as the game time
//               since the last one holds (none, one or several): FixedUpdate,
//               then rigid bodies move and trigger enters and exits are reported
//  4. start     Start for components that have not started yet
//  5. update    Update(Time::deltaTime()) for every enabled component of an active object
//  6. routines  timed routines whose wait is over resume (and flows' Delay()s come due)
//  7. dispatch  work posted to Dispatcher::Main() runs (awaited results resume flows)
//  8. end       destroyed objects end (OnDisable, OnDestroy, their routines and flows),
//               then a pending scene load is applied
class Engine {
 public:
  static void Tick(float realDeltaSeconds);
  // True during a frame, and while game code runs between frames (a tap, a
  // routine or flow starting, a hook): a scene load asked for then waits for
  // the end of the next frame instead of pulling objects from under the caller.
  static bool inFrame() { return inFrame_ || busy_ > 0; }

  class Busy {
   public:
    Busy() { ++busy_; }
    ~Busy() { --busy_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
  };
  // A fresh launch: destroys every object (their OnDestroy runs), forgets the
  // scenes, routines, flows, pending dispatcher work, time, input, physics and the
  // simulated tracked images, then puts all class-level state back (ClassLevelState).
  // What the device keeps across launches stays: the preferences, the log, the
  // phone's clock, the audio backend, the analytics services, the build settings.
  static void Reset();

 private:
  static inline bool inFrame_ = false;
  static inline int busy_ = 0;
};

}  // namespace engine
