#pragma once

#include <string>

namespace server {

// Holds the database file for one server: an exclusive lock on "FILE.lock" beside it, released
// when the object goes (the system releases it when the process dies, kill -9 included). The
// operator's command line does not take it, so it keeps working beside a running server.
class DatabaseLock {
public:
    // Throws std::runtime_error, saying what to do, when another server holds the file.
    explicit DatabaseLock(const std::string& databasePath);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace server
