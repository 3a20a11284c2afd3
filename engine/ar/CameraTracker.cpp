/*
 * Reads and tracks frames on a worker thread and hands the results over through a shared pointer.
 * Work sleeps until SetRunning(true), then opens the source and stores each result in latest_,
 * which BeginFrame copies to current_. The lookups read current_ without a lock, so they belong on
 * the thread that calls BeginFrame and SetRunning. mutex_ guards latest_, status_, the flags and
 * generation_, which tells one run from the next.
 */
#include "engine/ar/CameraTracker.h"

#include <chrono>

#include "engine/Log.h"

namespace engine::ar {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

CameraTracker::CameraTracker(std::unique_ptr<FrameSource> frames, std::vector<ReferenceImage> references)
    : CameraTracker(std::move(frames), std::move(references), Settings{}) {}

CameraTracker::CameraTracker(std::unique_ptr<FrameSource> frames, std::vector<ReferenceImage> references,
                             Settings settings)
    : frames_(std::move(frames)), tracker_(std::move(references), settings.tracking), settings_(settings) {
  if (settings_.openCvThreads > 0) {
    FrameTracker::LimitThreads(settings_.openCvThreads);
  }
  // Started last, when every member the worker uses has been built and the thread limit is set.
  worker_ = std::thread([this] { Work(); });
}

CameraTracker::~CameraTracker() {
  {
    // Without the lock, the flag could change between the worker's test and its sleep; the
    // notification would be missed and join would not return.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void CameraTracker::SetRunning(bool running) {
  {
    std::lock_guard lock(mutex_);
    // A repeated call must not raise generation_, as that would make the worker close and reopen
    // its source.
    if (wanted_ == running) {
      return;
    }
    wanted_ = running;
    if (running) {
      ++generation_;
      latest_.reset();  // nothing of the last time the view was on
    }
  }
  current_.reset();
  wake_.notify_all();
}

void CameraTracker::BeginFrame() {
  std::string error;
  {
    std::lock_guard lock(mutex_);
    current_ = latest_;
    // Only a change is logged, so a failure that comes back with each retry is written once.
    if (status_.error != loggedError_) {
      loggedError_ = status_.error;
      error = status_.error;
    }
  }
  if (!error.empty()) {
    Log::Error("AR camera: " + error);  // on the main thread, where the log is written
  }
}

// The pointer points into current_, so it must not be kept past the next BeginFrame or SetRunning.
const TrackedImage* CameraTracker::Find(std::string_view image) const {
  if (current_ == nullptr) {
    return nullptr;
  }
  for (const auto& tracked : current_->images) {
    if (tracked.name == image) {
      return &tracked;
    }
  }
  return nullptr;
}

bool CameraTracker::IsTracked(std::string_view image) const {
  const TrackedImage* found = Find(image);
  return found != nullptr && found->tracked;
}

std::optional<ImagePose> CameraTracker::PoseOf(std::string_view image) const {
  const TrackedImage* found = Find(image);
  return found != nullptr && found->tracked ? found->pose : std::nullopt;
}

std::shared_ptr<const CameraPicture> CameraTracker::Picture() const {
  return current_ != nullptr ? current_->picture : nullptr;
}

CameraTracker::Status CameraTracker::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void CameraTracker::Publish(std::shared_ptr<const Result> result) {
  std::lock_guard lock(mutex_);
  latest_ = std::move(result);
}

void CameraTracker::Work() {
  std::uint64_t sequence = 0;
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || (wanted_ && !status_.ended); });
    if (stopping_) {
      return;
    }
    const std::uint64_t generation = generation_;
    // Opening, reading and tracking run unlocked, so a slow device or frame does not hold up the
    // main thread.
    lock.unlock();

    const bool opened = frames_->Open();
    if (!opened) {
      lock.lock();
      status_.error = frames_->error();
      // Tried again a little later while the view is still on (a camera plugged in).
      wake_.wait_for(lock, std::chrono::seconds(2),
                     [this, generation] { return stopping_ || generation_ != generation || !wanted_; });
      continue;
    }
    tracker_.Reset();
    const double fps = frames_->framesPerSecond();
    // A file's frames come this often on the wall clock; their time stays the file's own.
    const double wallFps = fps * (settings_.fileRate > 0.0 ? settings_.fileRate : 1.0);
    Clock::time_point start = Clock::now();
    std::uint64_t played = 0;
    bool ended = false;
    while (true) {
      {
        std::lock_guard check(mutex_);
        // The generation catches a view switched off and on again between two checks, which
        // wanted_ alone would miss.
        if (stopping_ || !wanted_ || generation_ != generation) break;
      }
      auto picture = std::make_shared<CameraPicture>();
      if (!frames_->Read(*picture)) {
        // The read after the rewind is part of the test, so a source that gives nothing even from
        // its start ends the run instead of rewinding forever.
        if (settings_.loop && frames_->Rewind() && frames_->Read(*picture)) {
          start = Clock::now();
          played = 0;
        } else {
          // A file has ended; a camera that stopped giving pictures (unplugged, taken
          // by another program) is opened again a little later.
          ended = fps > 0.0;
          std::lock_guard note(mutex_);
          status_.error = frames_->error();
          break;
        }
      }
      // Counts on through rewinds and reopenings, so a later picture has a higher number.
      picture->sequence = ++sequence;
      picture->verticalFov = settings_.verticalFov;
      double seconds = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
      if (fps > 0.0) {
        // A file at its own pace: not before its time; late (a slow machine), at once,
        // and its clock starts again from there, so no frame is skipped.
        const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(played / wallFps));
        const auto now = Clock::now();
        if (now < due) {
          std::this_thread::sleep_until(due);
        } else if (now - due > std::chrono::milliseconds(250)) {
          // Moves the start so that this frame counts as due now; the next then waits its usual
          // interval instead of the file racing to catch up. Delays up to 250 ms are caught up.
          start = now - std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(played / wallFps));
        }
        // The time within the file, whatever the playing speed: frame 90 at 30 frames a second is
        // at 3 s, though with a fileRate of 2 it was due after 1.5 s.
        seconds = played / fps;
        ++played;
      }
      const auto began = Clock::now();
      auto result = std::make_shared<Result>();
      result->images = tracker_.Process(*picture, seconds);
      result->picture = std::move(picture);
      const double cost = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
      std::lock_guard publish(mutex_);
      // The view may have been switched off while this frame was tracked; its result is then
      // dropped, but the frame still counts in the status.
      if (generation_ == generation && wanted_) {
        latest_ = std::move(result);
      }
      ++status_.frames;
      status_.lastFrameMs = cost;
    }
    frames_->Close();
    // The wait at the top of the outer loop needs the lock held again.
    lock.lock();
    if (ended) {
      status_.ended = true;
    } else if (!status_.error.empty() && wanted_ && !stopping_ && generation_ == generation) {
      // The same pause as after a failed Open, so a lost camera is not reopened in a tight loop.
      wake_.wait_for(lock, std::chrono::seconds(2),
                     [this, generation] { return stopping_ || generation_ != generation || !wanted_; });
    }
  }
}

}  // namespace engine::ar
