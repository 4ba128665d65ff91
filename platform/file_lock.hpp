// A lock on a file that a running program holds while it lives and that the
// system drops when the process ends, however it ends: a lock that can be
// taken tells that no live program holds it. On POSIX systems an flock lock
// on an open file; on Windows the file opened without sharing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/files.hpp"

namespace lpr::platform {

class FileLock {
 public:
  // Holds nothing.
  FileLock() = default;
  FileLock(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}
  FileLock& operator=(FileLock&& other) noexcept {
    if (this != &other) {
      release();
      handle_ = std::exchange(other.handle_, -1);
      path_ = std::move(other.path_);
    }
    return *this;
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Releases the lock and leaves the file.
  ~FileLock() { release(); }

  bool held() const { return handle_ != -1; }
  void release();
  // Removes the file, then releases the lock, so that no other program can
  // take it in between. A file already gone is no failure.
  Status releaseAndRemove();

 private:
  std::intptr_t handle_ = -1;  // the open file (a descriptor, or a HANDLE on Windows)
  std::string path_;
};

enum class LockFileOpening {
  existingOrNew,  // the file is made when missing
  newOnly,        // a file that is there already is a failure
};

// Takes the lock on the file at `path` without waiting. When another holder
// has it (another program, or another FileLock in this one) the result
// holds nothing. A link in the file's place is never followed (nor, on
// Windows, any reparse point), and a file that is not a regular file of the
// user's own is refused.
Result<FileLock> lockFile(const std::string& path, LockFileOpening opening = LockFileOpening::existingOrNew);

}  // namespace lpr::platform
