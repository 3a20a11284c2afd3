/*
 * Takes a non-blocking exclusive flock on a file beside the database and keeps its descriptor open
 * for the object's lifetime.
 */
#include "server/DatabaseLock.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace server {

DatabaseLock::DatabaseLock(const std::string& databasePath) {
  // An in-memory database is nobody else's.
  if (databasePath.empty() || databasePath == ":memory:") return;
  const std::string path = databasePath + ".lock";
  // A leftover file blocks nobody, since the lock belongs to the open descriptor; O_CLOEXEC keeps
  // executed programs from inheriting it.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot open the lock file " + path + ": " + std::strerror(errno));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved first because close may change errno; the destructor does not run when a constructor
    // throws.
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK)
      throw DatabaseInUse("another zumi-server is running on the database " + databasePath + " (it holds " +
                          path +
                          "); stop it first, or give this one another --db. "
                          "`zumi-server admin` works beside the running one.");
    throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
  }
}

DatabaseLock::~DatabaseLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace server
