/*
 * Holds the one current store behind the Prefs calls and replaces it on request; a reference from
 * Store() ends with the store it came from.
 */
#include "engine/Prefs.h"

#include <stdexcept>

#include "engine/Log.h"

namespace engine {
namespace {

std::unique_ptr<PrefsStore>& Current() {
  static std::unique_ptr<PrefsStore> store = std::make_unique<PrefsStore>(":memory:");
  return store;
}

}  // namespace

bool Prefs::OpenFile(const std::string& path) {
  try {
    // The new store is built before the assignment, so a throw leaves the old one in place.
    Current() = std::make_unique<PrefsStore>(path);
    return true;
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return false;
  }
}

void Prefs::OpenInMemory() { Current() = std::make_unique<PrefsStore>(":memory:"); }

void Prefs::Use(std::unique_ptr<PrefsStore> store) {
  // Null is ignored because Store() dereferences the pointer unchecked.
  if (store) {
    Current() = std::move(store);
  }
}

PrefsStore& Prefs::Store() { return *Current(); }

}  // namespace engine
