/*
 * Holds the top-level flows in one list, each tagged with its owning component, or null when
 * detached. Launch stores a flow and runs it to its first suspension; awaited results resume it
 * later, and a sweep frees it once finished.
 */
#include "engine/Flows.h"

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {
namespace detail {

void LogFlowFailure(const std::exception_ptr& error) {
  try {
    // An exception_ptr can't be inspected directly; rethrowing lets the catch clauses pick out the
    // message.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error(e.what());
  } catch (...) {
    Log::Error("A flow failed with an unknown error");
  }
}

}  // namespace detail

namespace {

struct Entry {
  const Component* owner;
  Task<void> flow;
};

struct FlowState {
  std::vector<Entry> entries;
  bool sweeping = false;
};

FlowState& SharedFlows() {
  static FlowState state;
  return state;
}

void Launch(const Component* owner, Task<void> flow) {
  Engine::Busy busy;
  if (!flow.valid()) {
    return;
  }
  // Taken before the move: the resumed flow may start others and reallocate the list, so a
  // reference to its entry could dangle.
  const auto handle = flow.handle();
  handle.promise().flowRoot = true;
  SharedFlows().entries.push_back(Entry{owner, std::move(flow)});
  handle.resume();  // a finished flow is freed by the next sweep
}

}  // namespace

void Flows::Start(Component& owner, Task<void> flow) { Launch(&owner, std::move(flow)); }

void Flows::StartDetached(Task<void> flow) { Launch(nullptr, std::move(flow)); }

std::size_t Flows::Count() {
  std::size_t n = 0;
  for (const auto& e : SharedFlows().entries) {
    // A finished flow stays listed until the next sweep, so it is not counted.
    n += e.flow.done() ? 0 : 1;
  }
  return n;
}

std::size_t Flows::CountFor(const Component& owner) {
  std::size_t n = 0;
  for (const auto& e : SharedFlows().entries) {
    n += (e.owner == &owner && !e.flow.done()) ? 1 : 0;
  }
  return n;
}

void Flows::DestroyAll(const Component& owner) {
  // Move the doomed flows out first: destroying a frame may touch the list.
  std::vector<Task<void>> doomed;
  std::erase_if(SharedFlows().entries, [&](Entry& e) {
    if (e.owner == &owner) {
      doomed.push_back(std::move(e.flow));
      return true;
    }
    return false;
  });
}

void Flows::Sweep() {
  auto& s = SharedFlows();
  // Freeing a flow runs the destructors of its locals; if one leads back here, a nested erase
  // would disturb the one in progress.
  if (s.sweeping) {
    return;
  }
  s.sweeping = true;
  std::erase_if(s.entries, [](const Entry& e) { return !e.flow.valid() || e.flow.done(); });
  s.sweeping = false;
}

void Flows::Reset() {
  std::vector<Entry> all = std::move(SharedFlows().entries);
  SharedFlows().entries.clear();
  all.clear();
}

}  // namespace engine
