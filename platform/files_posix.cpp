// The file layer on POSIX systems (Linux): reads with open/fstat/read, saves
// through a temporary file made with openat beside the target and renamed
// over it, or staged and copied into a target that has several names.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/files.hpp"
#include "platform/read_to_end.hpp"

namespace lpr::platform {
namespace {

// The most symbolic links followed from one path, as the kernel's own limit.
constexpr int kMaximumLinkDepth = 40;
// A single write asks for at most this much; some systems refuse more.
constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
// The staged copy into a file with several names goes in pieces this big.
constexpr std::size_t kCopyPieceBytes = std::size_t{1} << 20;

FileError lastError() { return systemError(errno); }

FileError fixedError(std::string_view text) { return FileError{0, std::string(text)}; }

bool hasNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Closes a descriptor when it goes out of scope, unless closed before.
class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  int get() const { return descriptor_; }
  bool valid() const { return descriptor_ >= 0; }
  // Stops owning the descriptor, which the caller now closes.
  void release() { descriptor_ = -1; }
  void reset(int descriptor) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
  }
  // Closes now; 0 or the system's error code (an interrupted close has
  // closed the descriptor all the same on Linux).
  int close() {
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int descriptor_;
};

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links until a path that is not one (or does not exist
// yet, which a dangling link then creates). 0 or the system's error code.
int followLinks(std::string& path) {
  for (int depth = 0; depth < kMaximumLinkDepth; ++depth) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return 0;
    std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return errno;
    link.resize(static_cast<std::size_t>(length));
    path = !link.empty() && link.front() == '/' ? link : folderOf(path) + "/" + link;
  }
  return ELOOP;
}

// Writes every byte, going on after partial writes and interruptions.
// 0, an errno value, or -1 when the system took no byte at all.
int writeAll(int descriptor, std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t remaining = bytes.size();
  while (remaining > 0) {
    const std::size_t piece = remaining < kLargestWrite ? remaining : kLargestWrite;
    const ssize_t written = ::write(descriptor, next, piece);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return -1;
    next += written;
    remaining -= static_cast<std::size_t>(written);
  }
  return 0;
}

FileError writeError(int code) { return code == -1 ? fixedError(kShortWriteText) : systemError(code); }

// Runs the producer against a descriptor; the first failed write is the error.
Status produceInto(int descriptor, const ContentProducer& produce) {
  int failure = 0;
  const bool done = produce([&](std::string_view piece) {
    failure = writeAll(descriptor, piece);
    return failure == 0;
  });
  if (failure != 0) return writeError(failure);
  if (!done) return systemError(EIO);
  return Done{};
}

// Devices and pipes cannot be replaced by a rename: they are written as they are.
Status writeInPlace(Descriptor& target, const ContentProducer& produce) {
  const int flags = ::fcntl(target.get(), F_GETFL);
  if (flags >= 0) ::fcntl(target.get(), F_SETFL, flags & ~O_NONBLOCK);
  if (Status written = produceInto(target.get(), produce); !written) return written;
  if (const int code = target.close()) return systemError(code);
  return Done{};
}

// A new, empty file in `folder` with a short name no other file has
// (".lpr-" and eight letters: it fits wherever the target's own name fits).
int createTemporaryFile(int folder, mode_t mode, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[8];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      for (unsigned char& byte : random) byte = static_cast<unsigned char>(std::rand());
    }
    name = ".lpr-";
    for (const unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
    name += ".tmp";
    const int descriptor = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

// Gives a file the owner (where allowed) and permission bits of another.
int copyOwnerAndMode(int descriptor, const struct stat& from) {
  if (::fchown(descriptor, from.st_uid, from.st_gid) != 0) {
    // Another user's file: keep at least its group if we belong to it.
    [[maybe_unused]] const int ignored = ::fchown(descriptor, static_cast<uid_t>(-1), from.st_gid);
  }
  return ::fchmod(descriptor, from.st_mode & 07777) == 0 ? 0 : errno;
}

// Reserves the blocks for `size` bytes in the file without changing its
// size, so that a copy into it cannot run out of room. 0 or an errno value.
int reserveRoom(int descriptor, const struct stat& status, off_t size) {
  if (size == 0) return 0;
  if (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // The file system cannot reserve: compare with its free room instead.
  struct statvfs room {};
  if (::fstatvfs(descriptor, &room) != 0) return errno;
  const auto held = static_cast<unsigned long long>(status.st_blocks) * 512ULL;
  const auto needed = static_cast<unsigned long long>(size);
  const auto available = static_cast<unsigned long long>(room.f_bavail) * room.f_frsize;
  return needed <= held || needed - held <= available ? 0 : ENOSPC;
}

// Copies `size` bytes from the start of one file over the start of another.
int copyContent(int from, int to, off_t size) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyPieceBytes]);
  if (!buffer) return ENOMEM;
  off_t offset = 0;
  while (offset < size) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(size - offset, static_cast<off_t>(kCopyPieceBytes)));
    const ssize_t got = ::pread(from, buffer.get(), wanted, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return EIO;  // the staged file is shorter than it was
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(got)) {
      const ssize_t put = ::pwrite(to, buffer.get() + written, static_cast<std::size_t>(got) - written,
                                   offset + static_cast<off_t>(written));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (put == 0) return -1;
      written += static_cast<std::size_t>(put);
    }
    offset += got;
  }
  return 0;
}

// The save of a regular file, once its temporary file exists beside it.
class Replacement {
 public:
  Replacement(int folder, std::string targetName, std::string temporaryName, int temporary)
      : folder_(folder),
        targetName_(std::move(targetName)),
        temporaryName_(std::move(temporaryName)),
        temporary_(temporary) {}

  // A new file, or one with a single name: renamed over.
  Status replace(const ContentProducer& produce, const struct stat* existing) {
    if (Status written = produceInto(temporary_.get(), produce); !written) return abandon(written.error());
    if (::fsync(temporary_.get()) != 0) return abandon(lastError());
    if (existing != nullptr) {
      if (const int code = copyOwnerAndMode(temporary_.get(), *existing)) return abandon(systemError(code));
    }
    if (const int code = temporary_.close()) return abandon(systemError(code));
    if (::renameat(folder_, temporaryName_.c_str(), folder_, targetName_.c_str()) != 0) return abandon(lastError());
    // Make the rename itself durable; a folder that refuses this is no failure.
    ::fsync(folder_);
    return Done{};
  }

  // A file with several names stays the same file: staged, room reserved,
  // then copied in. The target is untouched until the copy starts.
  Status stageAndCopy(const ContentProducer& produce, Descriptor& target, const struct stat& existing) {
    if (Status written = produceInto(temporary_.get(), produce); !written) return abandon(written.error());
    if (::fsync(temporary_.get()) != 0) return abandon(lastError());
    struct stat staged {};
    if (::fstat(temporary_.get(), &staged) != 0) return abandon(lastError());
    if (const int code = reserveRoom(target.get(), existing, staged.st_size)) return abandon(systemError(code));

    int code = copyContent(temporary_.get(), target.get(), staged.st_size);
    if (code == 0 && ::ftruncate(target.get(), staged.st_size) != 0) code = errno;
    if (code == 0 && ::fsync(target.get()) != 0) code = errno;
    if (code == 0) code = target.close();
    if (code != 0) return rescue(writeError(code), existing);
    temporary_.close();
    ::unlinkat(folder_, temporaryName_.c_str(), 0);
    return Done{};
  }

 private:
  int folder_;
  std::string targetName_;
  std::string temporaryName_;
  Descriptor temporary_;

  Status abandon(FileError error) {
    if (temporary_.valid()) temporary_.close();
    ::unlinkat(folder_, temporaryName_.c_str(), 0);
    return error;
  }

  // The copy into the target failed part-way: its names now hold a mix.
  // The complete staged text takes the saved name (the other names keep
  // the mix); failing that, the staged file stays and the error names it.
  Status rescue(FileError error, const struct stat& existing) {
    if (copyOwnerAndMode(temporary_.get(), existing) == 0 && ::fsync(temporary_.get()) == 0 &&
        temporary_.close() == 0 && ::renameat(folder_, temporaryName_.c_str(), folder_, targetName_.c_str()) == 0) {
      ::fsync(folder_);
      return error;
    }
    error.keptIn = temporaryName_;
    return error;
  }
};

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

FileError notRegular(mode_t mode) {
  return fixedError(std::string("not a file that can be read whole: the path names ") + kindOf(mode));
}

}  // namespace

FileError systemError(int code) {
  char buffer[256];
  // GNU strerror_r: the text may be in `buffer` or a static string.
  std::string text = ::strerror_r(code, buffer, sizeof buffer);
  while (!text.empty() && std::strchr(" \t\n\f\r", text.back()) != nullptr) text.pop_back();
  return FileError{code, std::move(text)};
}

FailureCause failureCause(const FileError& error) {
  switch (error.code) {
    case ENOSPC:
    case EDQUOT:
      return FailureCause::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureCause::noPermission;
    default:
      // A file in use never stops a write here: POSIX locks are advisory.
      return FailureCause::other;
  }
}

namespace {

// Opens `path` for a whole read by the rules of `kinds`; `status` is what
// fstat gave (all zero when it failed).
Result<int> openForWholeRead(const std::string& path, ReadableKinds kinds, struct stat& status) {
  if (hasNul(path)) return fixedError(kNulInPathText);
  const bool regularOnly = kinds == ReadableKinds::regularFilesOnly;
  // Without blocking, a pipe with no writer opens at once and is refused
  // below instead of holding the caller until someone writes to it.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0)));
  if (!file.valid()) {
    const int code = errno;
    if (regularOnly && code == ENXIO && ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
      return notRegular(status.st_mode);
    }
    return systemError(code);
  }
  status = {};
  if (::fstat(file.get(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return systemError(EISDIR);
    if (regularOnly && !S_ISREG(status.st_mode)) return notRegular(status.st_mode);
  } else {
    // A type that cannot be checked is no regular file to this caller.
    if (regularOnly) return lastError();
    status = {};
  }
  const int descriptor = file.get();
  file.release();
  return descriptor;
}

// Everything left to read from `file`, whose fstat is `status`: a regular
// file's size is known, other files grow the room as they come.
Result<FileBytes> readRestOf(int file, const struct stat& status, std::uint64_t largest) {
  const std::uint64_t expected =
      S_ISREG(status.st_mode) && status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  return readToEnd(
      expected,
      [file](std::uint8_t* into, std::size_t room) -> Result<std::size_t> {
        for (;;) {
          const ssize_t got = ::read(file, into, room);
          if (got >= 0) return static_cast<std::size_t>(got);
          if (errno != EINTR) return lastError();
        }
      },
      largest);
}

}  // namespace

Result<FileBytes> readWholeFile(const std::string& path, ReadableKinds kinds, std::uint64_t largest) {
  struct stat status {};
  auto opened = openForWholeRead(path, kinds, status);
  if (!opened) return opened.error();
  Descriptor file(opened.value());
  return readRestOf(file.get(), status, largest);
}

OpenFile::~OpenFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    size_ = other.size_;
  }
  return *this;
}

Result<OpenFile> openRegularFile(const std::string& path, std::uint64_t largest) {
  struct stat status {};
  auto opened = openForWholeRead(path, ReadableKinds::regularFilesOnly, status);
  if (!opened) return opened.error();
  OpenFile file(opened.value(), static_cast<std::uint64_t>(status.st_size));
  if (file.size() > largest) return tooLargeError(largest);
  return file;
}

Result<FileBytes> readWholeFile(OpenFile& file, std::uint64_t largest) {
  struct stat status {};
  if (::lseek(file.descriptor(), 0, SEEK_SET) != 0 || ::fstat(file.descriptor(), &status) != 0) return lastError();
  return readRestOf(file.descriptor(), status, largest);
}

std::uint64_t fileSize(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::uint64_t> ownRegularFileSize(const std::string& path) {
  if (hasNul(path)) return std::nullopt;
  // Opened without following a link, and without waiting on a pipe.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  if (!file.valid() || ::fstat(file.get(), &status) != 0) return std::nullopt;
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

bool isSameFile(const std::string& left, const std::string& right) {
  struct stat a {};
  struct stat b {};
  return ::stat(left.c_str(), &a) == 0 && ::stat(right.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

Status saveFile(const std::string& path, const ContentProducer& produce, PipeWithoutReader pipes) {
  if (hasNul(path)) return fixedError(kNulInPathText);
  // A device or pipe is opened by the name given (its links may be the
  // system's own, like /dev/stdout); any other target by the file a chain
  // of symbolic links ends at, which is then the one replaced.
  std::string target = path;
  struct stat named {};
  const bool special = ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode);
  if (!special) {
    if (const int code = followLinks(target)) return systemError(code);
  }

  // Open the target as it stands, without cutting it, to learn whether it
  // may be written at all before anything changes.
  Descriptor existing(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!existing.valid()) {
    const int code = errno;
    struct stat status {};
    if (code == ENXIO && pipes == PipeWithoutReader::wait && ::stat(target.c_str(), &status) == 0 &&
        S_ISFIFO(status.st_mode)) {
      existing.reset(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
      if (!existing.valid()) return lastError();
    } else if (code != ENOENT) {
      return systemError(code);
    }
  }
  struct stat status {};
  if (existing.valid()) {
    if (::fstat(existing.get(), &status) != 0) return lastError();
    if (!S_ISREG(status.st_mode)) return writeInPlace(existing, produce);
  }

  // The temporary file is made and renamed relative to the folder, so its
  // name never has to fit after the folder's path.
  const std::string folderPath = folderOf(target);
  Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid() && errno == EACCES) folder.reset(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return lastError();
  std::string temporaryName;
  // A new file gets the usual 0666 less the umask; an existing one its own
  // bits, set once the content is written.
  const int temporary = createTemporaryFile(folder.get(), existing.valid() ? S_IRUSR | S_IWUSR : 0666, temporaryName);
  if (temporary < 0) return lastError();
  Replacement replacement(folder.get(), fileNameOf(target), temporaryName, temporary);
  if (!existing.valid()) return replacement.replace(produce, nullptr);
  if (status.st_nlink > 1) return replacement.stageAndCopy(produce, existing, status);
  existing.close();
  return replacement.replace(produce, &status);
}

Status saveFile(const std::string& path, std::string_view contents, PipeWithoutReader pipes) {
  return saveFile(path, wholeContent(contents), pipes);
}

Status savePrivateFile(const std::string& path, std::string_view contents) {
  if (hasNul(path)) return fixedError(kNulInPathText);
  const std::string folderPath = folderOf(path);
  Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return lastError();
  std::string temporaryName;
  const int temporary = createTemporaryFile(folder.get(), S_IRUSR | S_IWUSR, temporaryName);
  if (temporary < 0) return lastError();
  // The bits asked for at creation, whatever the umask: 0600 exactly.
  if (::fchmod(temporary, S_IRUSR | S_IWUSR) != 0) {
    const FileError error = lastError();
    ::close(temporary);
    ::unlinkat(folder.get(), temporaryName.c_str(), 0);
    return error;
  }
  // The rename replaces the name itself, whatever it held.
  Replacement replacement(folder.get(), fileNameOf(path), temporaryName, temporary);
  return replacement.replace(wholeContent(contents), nullptr);
}

Status writeStandardOutput(const ContentProducer& produce) {
  bool failed = false;
  int code = 0;
  const bool done = produce([&](std::string_view piece) {
    if (std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size()) return true;
    failed = true;
    code = errno;
    return false;
  });
  if (failed) return systemError(code != 0 ? code : EIO);
  if (!done) return systemError(EIO);
  if (std::fflush(stdout) != 0) return lastError();
  return Done{};
}

}  // namespace lpr::platform
