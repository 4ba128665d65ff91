// POSIX file access for lpr-convert.
#include "cli/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lpr::cli {
namespace {

// Copies errno first, since later calls may overwrite it. Callers must use this right after the
// failed call, before any close or unlink.
SystemError lastError() {
  const int code = errno;
  return SystemError{std::strerror(code), code};
}

// Writes every byte, going on after partial writes and interruptions.
bool writeAll(int fd, std::string_view contents) {
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, p, left);
    if (written < 0) {
      // An interrupted call wrote nothing, so the same bytes are tried again. For other errors
      // errno is left for the caller to read.
      if (errno == EINTR) continue;
      return false;
    }
    // If 4 of 10 bytes were written, the next call starts at the fifth with 6 left.
    p += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// "a/b.csv" gives "a", "b.csv" gives "." and "/b.csv" gives "/", so the result can always be
// opened as a folder.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The mask can only be read by setting it, so it is cleared and put back at once. It belongs to
// the whole process, so no other thread should create files meanwhile. A mask of 022 gives 0644.
mode_t defaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::string describe(const SystemError& error) {
  return error.text + " (os error " + std::to_string(error.code) + ")";
}

// Data and size are set only on success. An empty file succeeds with a size of 0 and a buffer that
// is not null.
ReadResult readWholeFile(const std::string& path) {
  ReadResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = lastError();
    return result;
  }
  // A regular file's size is known: one byte more shows a file that grew
  // meanwhile, and is read on. Other files grow the buffer as they come.
  std::size_t capacity = std::size_t{1} << 16;
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    // Opening a folder for reading succeeds, so it is turned away here with the matching error.
    if (S_ISDIR(info.st_mode)) {
      ::close(fd);
      result.error = SystemError{std::strerror(EISDIR), EISDIR};
      return result;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) capacity = static_cast<std::size_t>(info.st_size) + 1;
  }
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[capacity]);
  std::size_t size = 0;
  for (;;) {
    // An unchanged file of 1000 bytes gets a capacity of 1001: the spare byte lets the next read
    // report the end without growing the buffer.
    if (size == capacity) {
      std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity * 2]);
      std::memcpy(larger.get(), buffer.get(), size);
      buffer = std::move(larger);
      capacity *= 2;
    }
    // The growth above keeps the requested length above zero; a zero-length read would return 0
    // and look like the end of the file.
    const ssize_t got = ::read(fd, buffer.get() + size, capacity - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      result.error = lastError();
      ::close(fd);
      return result;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  result.data = std::move(buffer);
  result.size = size;
  return result;
}

// Zero stands for a missing path, something other than a regular file, and an empty file alike.
std::uint64_t fileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

namespace {

// Runs the producer against a file descriptor; the first failed write is
// the error.
std::optional<SystemError> produceInto(int fd, const ContentProducer& produce) {
  // The error is captured inside the callback, while errno is still fresh, and false tells the
  // producer to stop.
  std::optional<SystemError> failure;
  const bool done = produce([&](std::string_view piece) {
    if (writeAll(fd, piece)) return true;
    failure = lastError();
    return false;
  });
  if (failure) return failure;
  // The producer gave up without a failed write, so there is no errno to report and a general I/O
  // error stands in.
  if (!done) return SystemError{std::strerror(EIO), EIO};
  return std::nullopt;
}

// Captures the view, not the bytes, so the text must outlive the producer.
ContentProducer whole(std::string_view contents) {
  return [contents](const ContentWriter& write) { return write(contents); };
}

// Devices and pipes (/dev/null, /dev/stdout, a FIFO) cannot be replaced by a
// rename: they are written in place.
std::optional<SystemError> writeInPlace(const std::string& path, const ContentProducer& produce) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return lastError();
  if (const auto error = produceInto(fd, produce)) {
    ::close(fd);
    return error;
  }
  // close can report a write error that was delayed until now, so its result counts.
  if (::close(fd) != 0) return lastError();
  return std::nullopt;
}

}  // namespace

std::optional<SystemError> writeFileAtomically(const std::string& requestedPath, const ContentProducer& produce) {
  struct stat target {};
  // stat follows links, so a link to a device is written in place too. Folders go on to the
  // rename, which fails for them.
  if (::stat(requestedPath.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
    return writeInPlace(requestedPath, produce);
  }
  // A symbolic link keeps pointing at the file it names: replace that file.
  std::string path = requestedPath;
  // realpath allocates the result with malloc, hence the free. It returns null for a path that
  // does not exist yet, and the requested path is kept.
  if (char* resolved = ::realpath(requestedPath.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  std::string name = std::string(baseName(path));
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  // mkstemp replaces the six X characters in this string.
  std::string temporary = folderOf(path) + "/." + name + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return lastError();

  // The error is passed by value, so lastError() has run before close and unlink can change errno.
  const auto fail = [&](SystemError error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return error;
  };

  struct stat existing {};
  // mkstemp creates a file only its owner can access, so the permissions of the replaced file, or
  // the defaults for a new one, are applied.
  const mode_t mode = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                          ? static_cast<mode_t>(existing.st_mode & 07777)
                          : defaultFileMode();
  if (::fchmod(fd, mode) != 0) return fail(lastError());
  if (const auto error = produceInto(fd, produce)) return fail(*error);
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (::fsync(fd) != 0) return fail(lastError());
  // The descriptor must not be closed a second time, so from here on errors are handled without
  // fail.
  if (::close(fd) != 0) {
    const SystemError error = lastError();
    ::unlink(temporary.c_str());
    return error;
  }
  // Replaces the target in one step: others see either the old file or the complete new one.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const SystemError error = lastError();
    ::unlink(temporary.c_str());
    return error;
  }
  // Make the rename itself durable; a failure here changes nothing written.
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return std::nullopt;
}

std::optional<SystemError> writeFileAtomically(const std::string& path, std::string_view contents) {
  return writeFileAtomically(path, whole(contents));
}

std::optional<SystemError> writeStandardOutput(const ContentProducer& produce) {
  std::optional<SystemError> failure;
  const bool done = produce([&](std::string_view piece) {
    if (std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size()) return true;
    failure = lastError();
    return false;
  });
  if (failure) return failure;
  if (!done) return SystemError{std::strerror(EIO), EIO};
  // fwrite may only have filled the buffer, so a full disk or closed pipe can first show up in
  // this flush.
  if (std::fflush(stdout) != 0) return lastError();
  return std::nullopt;
}

std::optional<SystemError> writeStandardOutput(std::string_view contents) {
  return writeStandardOutput(whole(contents));
}

// Accepts both kinds of separator. A path ending in one gives an empty name, and the result points
// into the caller's text.
std::string_view baseName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Compares device and inode, so different spellings and links to one file match. If either path
// cannot be examined, the answer is false.
bool isSameFile(const std::string& left, const std::string& right) {
  struct stat a {};
  struct stat b {};
  return ::stat(left.c_str(), &a) == 0 && ::stat(right.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace lpr::cli
