// The file commands on POSIX systems. A read returns the whole file; a write
// goes through a temporary file in the target's folder that replaces the
// target only once every byte is on disk.
#include "host/file_commands.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lpr::host {
namespace {

constexpr std::string_view nulInPathText = "paths passed to the system cannot contain NULs";
constexpr std::string_view outOfMemoryText = "out of memory";
constexpr std::string_view shortWriteText = "failed to write whole buffer";
// The most symbolic links followed from one path, as the kernel's own limit.
constexpr int maximumLinkDepth = 40;

template <typename Value>
FileOutcome<Value> failure(std::string_view prefix, std::string_view description) {
    FileOutcome<Value> outcome;
    outcome.error.reserve(prefix.size() + description.size());
    outcome.error.append(prefix).append(description);
    return outcome;
}

// Closes a descriptor when it goes out of scope, unless released first.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    int get() const { return descriptor_; }
    // Closes now and reports the system's error code, or 0.
    int close() {
        int result = ::close(descriptor_);
        descriptor_ = -1;
        return result == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int descriptor_;
};

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links until a path that is not one (or does not exist).
// Returns 0 or the system's error code.
int followLinks(std::string& path) {
    for (int depth = 0; depth < maximumLinkDepth; ++depth) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return 0;
        std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
        ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        link.resize(static_cast<std::size_t>(length));
        path = !link.empty() && link.front() == '/' ? link : folderOf(path) + "/" + link;
    }
    return ELOOP;
}

// Writes every byte; 0 or an errno value, or -1 when the system took nothing.
int writeAll(int descriptor, std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t remaining = bytes.size();
    while (remaining > 0) {
        std::size_t chunk = remaining < (std::size_t{1} << 30) ? remaining : (std::size_t{1} << 30);
        ssize_t written = ::write(descriptor, next, chunk);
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

FileOutcome<Nothing> saveFailure(int code) {
    if (code == -1) return failure<Nothing>(saveFailurePrefix, shortWriteText);
    return failure<Nothing>(saveFailurePrefix, describeSystemError(code));
}

// Writes straight into an open descriptor: for targets that are not regular
// files (devices, pipes) and for folders where no temporary file may be made.
FileOutcome<Nothing> writeInPlace(Descriptor& target, std::string_view contents) {
    if (int code = writeAll(target.get(), contents)) return saveFailure(code);
    if (int code = target.close()) return saveFailure(code);
    return {};
}

// Creates a new, empty file beside `target` with a name no other file has.
int createTemporaryFile(const std::string& target, mode_t mode, std::string& temporaryPath) {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string stem = folderOf(target) + "/." + fileNameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = stem;
        for (int index = 0; index < 8; ++index) temporaryPath += letters[generator() % (sizeof letters - 1)];
        temporaryPath += ".tmp";
        int descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::string describeSystemError(int code) {
    char buffer[256];
    // GNU strerror_r: the text may be in `buffer` or a static string.
    std::string text = ::strerror_r(code, buffer, sizeof buffer);
    while (!text.empty() && std::strchr(" \t\n\f\r", text.back()) != nullptr) text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

FileOutcome<std::vector<std::uint8_t>> readFileBytes(std::string_view path) {
    using Bytes = std::vector<std::uint8_t>;
    using Outcome = FileOutcome<Bytes>;
    if (path.find('\0') != std::string_view::npos) return failure<Bytes>(readFailurePrefix, nulInPathText);
    std::string pathText(path);
    Descriptor file(::open(pathText.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return failure<Bytes>(readFailurePrefix, describeSystemError(errno));

    struct stat status {};
    std::size_t expected = 0;
    if (::fstat(file.get(), &status) == 0 && status.st_size > 0) expected = static_cast<std::size_t>(status.st_size);

    Outcome outcome;
    std::vector<std::uint8_t>& bytes = outcome.value;
    std::size_t used = 0;
    try {
        // One byte more than the size, so that the end shows without growing.
        bytes.resize(expected + 1);
        for (;;) {
            if (used == bytes.size()) bytes.resize(bytes.size() * 2);
            ssize_t count = ::read(file.get(), bytes.data() + used, bytes.size() - used);
            if (count < 0) {
                if (errno == EINTR) continue;
                return failure<Bytes>(readFailurePrefix, describeSystemError(errno));
            }
            if (count == 0) break;
            used += static_cast<std::size_t>(count);
        }
    } catch (const std::bad_alloc&) {
        return failure<Bytes>(readFailurePrefix, outOfMemoryText);
    } catch (const std::length_error&) {
        return failure<Bytes>(readFailurePrefix, outOfMemoryText);
    }
    bytes.resize(used);
    return outcome;
}

FileOutcome<Nothing> writeFileText(std::string_view path, std::string_view contents) {
    if (path.find('\0') != std::string_view::npos) return failure<Nothing>(saveFailurePrefix, nulInPathText);
    std::string target(path);
    if (int code = followLinks(target)) return saveFailure(code);

    // Open the target as it stands, without cutting it, to learn whether it
    // may be written at all before anything is changed.
    Descriptor existing(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    bool exists = existing.get() >= 0;
    if (!exists && errno != ENOENT) return saveFailure(errno);
    if (exists) {
        if (::fstat(existing.get(), &status) != 0) return saveFailure(errno);
        if (!S_ISREG(status.st_mode)) {
            int flags = ::fcntl(existing.get(), F_GETFL);
            if (flags >= 0) ::fcntl(existing.get(), F_SETFL, flags & ~O_NONBLOCK);
            return writeInPlace(existing, contents);
        }
    }

    std::string temporaryPath;
    // A new file gets the usual 0666 less the umask; an existing one its own
    // bits, set once the content is written.
    Descriptor temporary(createTemporaryFile(target, exists ? S_IRUSR | S_IWUSR : 0666, temporaryPath));
    if (temporary.get() < 0) {
        int code = errno;
        if (!exists) return saveFailure(code);
        // The folder takes no new files but the file itself may be written.
        if (::ftruncate(existing.get(), 0) != 0) return saveFailure(errno);
        return writeInPlace(existing, contents);
    }
    if (exists) existing.close();

    auto abandon = [&](int code) {
        temporary.close();
        ::unlink(temporaryPath.c_str());
        return saveFailure(code);
    };
    if (int code = writeAll(temporary.get(), contents)) return abandon(code);
    if (::fsync(temporary.get()) != 0) return abandon(errno);
    if (exists) {
        // Keep the owner when allowed (it is not for other users' files).
        if (::fchown(temporary.get(), status.st_uid, status.st_gid) != 0) {
            [[maybe_unused]] int ignored = ::fchown(temporary.get(), static_cast<uid_t>(-1), status.st_gid);
        }
        if (::fchmod(temporary.get(), status.st_mode & 07777) != 0) return abandon(errno);
    }
    if (int code = temporary.close()) {
        ::unlink(temporaryPath.c_str());
        return saveFailure(code);
    }
    if (::rename(temporaryPath.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temporaryPath.c_str());
        return saveFailure(code);
    }
    // Make the rename itself durable; a folder that refuses this is no failure.
    Descriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    return {};
}

}  // namespace lpr::host
