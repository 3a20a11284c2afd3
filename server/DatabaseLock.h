#pragma once

#include <stdexcept>
#include <string>

namespace server {

// Another server holds the file.
struct DatabaseInUse : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Holds the database file for one server: an exclusive lock on "FILE.lock" beside it, released
// when the object goes (the system releases it when the process dies, kill -9 included). The
// operator's command line does not take it, so it keeps working beside a running server.
class DatabaseLock {
 public:
  // Throws DatabaseInUse, saying what to do, when another server holds the file (other
  // failures: std::runtime_error).
  explicit DatabaseLock(const std::string& databasePath);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace server
