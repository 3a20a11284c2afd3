#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

namespace engine {

// A key-value store of ints and strings kept in SQLite. A key holds one value:
// writing an int over a string replaces it. Reading an absent key, or one of
// the other kind, gives 0 or "".
//
// Reads and writes are served from memory and never wait for the disk: the
// whole store is read when it opens, and writes go to the file behind the
// caller's back, on a writer thread of the store's own, which commits what has
// gathered in one transaction (WAL, synchronous=FULL) as soon as it can.
// What that guarantees:
//  - Flush() (Prefs::Save()), closing the store and destroying it return only
//    once every earlier write is committed: nothing is lost on a clean exit, when
//    the game quits or when it goes to the background (the engine flushes then);
//  - a crash or a power cut loses at most the writes of the last moment, those
//    made while the writer's one commit (a few milliseconds) was under way;
//  - a write the disk refuses is logged and tried again; the value stays
//    readable in memory for the life of the store.
// ":memory:" gives a store that lives as long as the object (no file, no writer).
class PrefsStore {
 public:
  // Throws std::runtime_error when the file cannot be opened, set up or read.
  explicit PrefsStore(const std::string& path);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int GetInt(std::string_view key, int fallback = 0) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  bool HasKey(std::string_view key) const;
  // Change the value in memory at once; the file follows. Always true.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Waits until every write made before the call is committed; false when the
  // disk refused the last attempt (the writes stay queued and are tried again).
  bool Flush();

  const std::string& path() const { return path_; }

 private:
  using Value = std::variant<int, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;
  using Changes = std::map<std::string, std::optional<Value>, std::less<>>;  // nullopt: deleted
  struct Impl;

  void Queue(std::string_view key, std::optional<Value> value);
  void WriterLoop();

  std::string path_;
  std::unique_ptr<Impl> impl_;  // the SQLite connection, touched by the writer thread only

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable committed_;
  Values values_;                // what readers see
  Changes pending_;              // not yet handed to the writer
  bool clearFirst_ = false;      // DeleteAll() since the last hand-over
  std::uint64_t queued_ = 0;     // writes made so far
  std::uint64_t attempted_ = 0;  // writes the writer has tried to commit
  std::uint64_t durable_ = 0;    // writes committed
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace engine
