// File locks on POSIX systems: flock on a descriptor of the file's own. An
// flock lock belongs to the open file, so two opens conflict even in one
// process, and it goes with the last descriptor when the process dies.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.hpp"

namespace lpr::platform {
namespace {

// A holder that removes the file releases its lock after the removal; one
// who was waiting for that lock then holds a file with no name. So many
// tries are made before giving up as if the lock were held.
constexpr int kLockTries = 8;

bool sameFile(const struct stat& left, const struct stat& right) {
  return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

}  // namespace

void FileLock::release() {
  if (handle_ == -1) return;
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}

Status FileLock::releaseAndRemove() {
  if (handle_ == -1) return Done{};
  const int failure = ::unlink(path_.c_str()) != 0 && errno != ENOENT ? errno : 0;
  release();
  if (failure != 0) return systemError(failure);
  return Done{};
}

Result<FileLock> lockFile(const std::string& path, LockFileOpening opening) {
  if (path.find('\0') != std::string::npos) return FileError{0, std::string(kNulInPathText)};
  // A link in the lock's place is never followed (a dangling one would
  // create its target), nor is a pipe waited on.
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                    (opening == LockFileOpening::newOnly ? O_EXCL : 0);
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    const int descriptor = ::open(path.c_str(), flags, 0600);
    if (descriptor < 0) return systemError(errno);
    FileLock lock(descriptor, path);
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0) return systemError(errno);
    // Only a lock file of the user's own is one of the program's.
    if (!S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) return FileError{0, "not a lock file of this user's"};
    int locked;
    do {
      locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      if (errno == EWOULDBLOCK) return FileLock();
      return systemError(errno);
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && sameFile(opened, named)) return lock;
  }
  return FileLock();
}

}  // namespace lpr::platform
