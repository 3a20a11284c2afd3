#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A key-value store of ints and strings kept in SQLite. Every write is
// committed (WAL, synchronous=FULL) before the call returns. A key holds one
// value: writing an int over a string replaces it. Reading an absent key, or
// one of the other kind, gives 0 or "".
class PrefsStore {
 public:
  // ":memory:" for a store that lives as long as the object. Throws
  // std::runtime_error when the file cannot be opened or set up.
  explicit PrefsStore(const std::string& path);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int GetInt(std::string_view key, int fallback = 0) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  bool HasKey(std::string_view key) const;
  // Return false (and log) when the write could not be stored.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  const std::string& path() const { return path_; }

 private:
  struct Impl;
  std::string path_;
  std::unique_ptr<Impl> impl_;
  mutable std::mutex mutex_;
};

}  // namespace engine
