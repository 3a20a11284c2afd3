#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/PrefsStore.h"

namespace engine {

// The game's preferences, through one current store. Until the app opens its
// file the store is an in-memory one, so tests and tools need no set-up.
class Prefs {
 public:
  // Opens (or creates) the store file; on failure logs it, keeps the current
  // store and returns false.
  static bool OpenFile(const std::string& path);
  static void OpenInMemory();
  static void Use(std::unique_ptr<PrefsStore> store);
  static PrefsStore& Store();

  static int GetInt(std::string_view key, int fallback = 0) { return Store().GetInt(key, fallback); }
  static std::string GetString(std::string_view key, std::string_view fallback = "") {
    return Store().GetString(key, fallback);
  }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
  static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  // Waits until every write so far is on the disk (they are written behind the
  // game's back, see PrefsStore); false when the disk refused them.
  static bool Save() { return Store().Flush(); }
};

}  // namespace engine
