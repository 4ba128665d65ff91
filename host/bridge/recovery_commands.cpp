// The recovery copy's commands and the one worker that touches its files.
#include "host/bridge/recovery_commands.hpp"

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <random>
#include <vector>

#include "core/text/control_characters.hpp"
#include "import/largest_import_file.hpp"
#include "platform/data_folder.hpp"
#include "platform/failure_reason.hpp"
#include "platform/random.hpp"

namespace lpr::host {
namespace {

// Tries at a run id whose lock file is not there yet.
constexpr int kRunIdTries = 8;

// Sixteen hexadecimal digits from the system's random source.
std::string newRunId() {
  std::uint8_t bytes[8];
  if (!platform::fillRandom(bytes, sizeof bytes)) {
    std::random_device device;
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(device());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (const std::uint8_t byte : bytes) {
    id += kDigits[byte >> 4];
    id += kDigits[byte & 0xF];
  }
  return id;
}

// Paths are UTF-8 texts; std::filesystem takes them as such on every system.
std::filesystem::path pathOf(const std::string& text) { return std::u8string(text.begin(), text.end()); }

std::string textOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// "recovery-copy" or "recovery-copy-<run id>".
bool isRecoveryName(std::string_view name) {
  if (!name.starts_with(kRecoveryNameStart)) return false;
  name.remove_prefix(kRecoveryNameStart.size());
  return name.empty() || (name.size() > 1 && name.front() == '-');
}

// The size of a copy that may be offered: a regular file of the user's own,
// not a link, neither empty (an empty copy is no copy) nor larger than the
// page may import. Nothing for any other.
std::optional<std::uint64_t> offerableCopySize(const std::string& path) {
  const std::optional<std::uint64_t> size = platform::ownRegularFileSize(path);
  if (!size || *size == 0 || *size > kLargestPageImportFile) return std::nullopt;
  return size;
}

// The folder without its closing separator, as the user is shown it.
std::string shownFolder(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return escapeControlCharacters(folder);
}

// A copy that may be offered, by its name without the ending.
struct CopyOnDisk {
  std::string name;
  std::filesystem::file_time_type savedAt;
};

// The recovery files in `folder` other than this run's: the copies that may
// be offered, and the lock files without a copy. Links are not followed:
// a link is no recovery file.
struct RecoveryFiles {
  std::vector<CopyOnDisk> copies;
  std::vector<std::string> locksAlone;
};

RecoveryFiles listRecoveryFiles(const std::string& folder, const std::string& ownName) {
  RecoveryFiles found;
  std::vector<std::string> locks;
  std::vector<std::string> copyNames;
  // No step throws: a folder that cannot be read is one without copies.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(pathOf(folder), error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code entryError;
    if (entry->symlink_status(entryError).type() != std::filesystem::file_type::regular) continue;
    const std::string fileName = textOf(entry->path().filename());
    const auto named = [&](std::string_view ending) -> std::optional<std::string> {
      if (!fileName.ends_with(ending)) return std::nullopt;
      std::string name = fileName.substr(0, fileName.size() - ending.size());
      if (name == ownName || !isRecoveryName(name)) return std::nullopt;
      return name;
    };
    if (auto name = named(kRecoveryLockEnding)) {
      locks.push_back(std::move(*name));
    } else if (auto copy = named(kRecoveryCopyEnding)) {
      copyNames.push_back(*copy);
      const auto savedAt = entry->last_write_time(entryError);
      if (!entryError && offerableCopySize(folder + fileName)) found.copies.push_back({std::move(*copy), savedAt});
    }
  }
  for (std::string& lock : locks) {
    if (std::find(copyNames.begin(), copyNames.end(), lock) == copyNames.end()) found.locksAlone.push_back(lock);
  }
  return found;
}

}  // namespace

RecoveryFile::RecoveryFile(std::function<platform::Result<std::string>()> folder)
    : folder_(std::move(folder)), worker_([this] { work(); }) {}

RecoveryFile::~RecoveryFile() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  worker_.join();
}

void RecoveryFile::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void RecoveryFile::work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
  }
}

platform::Status RecoveryFile::holdOwnLock(const std::string& folder) {
  if (ownLock_.held()) return platform::Done{};
  // A new id each try: a file of that name, or a lock someone holds, is
  // another run's.
  platform::FileError failure{0, "no free run id"};
  for (int attempt = 0; attempt < kRunIdTries; ++attempt) {
    std::string name = std::string(kRecoveryNameStart) + "-" + newRunId();
    auto lock =
        platform::lockFile(folder + name + std::string(kRecoveryLockEnding), platform::LockFileOpening::newOnly);
    if (lock && lock.value().held()) {
      ownName_ = std::move(name);
      ownLock_ = std::move(lock.value());
      return platform::Done{};
    }
    if (!lock) failure = lock.error();
  }
  return failure;
}

platform::Result<std::string> RecoveryFile::privateFolder() {
  auto folder = folder_();
  if (!folder) return folder.error();
  auto isPrivate = platform::isPrivateFolder(folder.value());
  if (!isPrivate) return isPrivate.error();
  if (!isPrivate.value()) return platform::FileError{0, "la carpeta " + shownFolder(folder.value()) + " no es segura"};
  return folder;
}

platform::Status RecoveryFile::saveCopy(std::string_view contents) {
  auto folder = privateFolder();
  if (!folder) return folder.error();
  // The lock comes first: a copy without one would look like a dead run's.
  if (platform::Status locked = holdOwnLock(folder.value()); !locked) return locked;
  platform::Status saved =
      platform::savePrivateFile(folder.value() + ownName_ + std::string(kRecoveryCopyEnding), contents);
  if (!saved) return saved;
  savedThisRun_ = true;
  if (offered_) {
    // The offered copy is replaced: a failure to remove it loses nothing.
    (void)platform::removeFile(offered_->path);
    (void)offered_->lock.releaseAndRemove();
    offered_.reset();
  }
  return saved;
}

std::optional<RecoveryFile::OfferedCopy> RecoveryFile::takeNewestDeadRunCopy(const std::string& folder) {
  RecoveryFiles found = listRecoveryFiles(folder, ownName_);
  // A lock file alone is left by a run that died before saving a copy.
  for (const std::string& name : found.locksAlone) {
    auto lock = platform::lockFile(folder + name + std::string(kRecoveryLockEnding));
    if (lock && lock.value().held()) (void)lock.value().releaseAndRemove();
  }
  std::sort(found.copies.begin(), found.copies.end(),
            [](const CopyOnDisk& left, const CopyOnDisk& right) { return left.savedAt > right.savedAt; });
  for (const CopyOnDisk& copy : found.copies) {
    // A lock taken is a dead run's (or a copy of earlier versions, which has
    // none yet); a lock held belongs to a live run.
    auto lock = platform::lockFile(folder + copy.name + std::string(kRecoveryLockEnding));
    if (!lock || !lock.value().held()) continue;
    std::string path = folder + copy.name + std::string(kRecoveryCopyEnding);
    // The copy may have gone, or changed, while its lock was free.
    if (!offerableCopySize(path)) {
      (void)lock.value().releaseAndRemove();
      continue;
    }
    return OfferedCopy{std::move(path), std::move(lock.value())};
  }
  return std::nullopt;
}

std::optional<std::string> RecoveryFile::copyToOffer() {
  // Nothing is offered from a folder others may change.
  auto folder = privateFolder();
  if (!folder) return std::nullopt;
  if (savedThisRun_) {
    std::string own = folder.value() + ownName_ + std::string(kRecoveryCopyEnding);
    if (!offerableCopySize(own)) return std::nullopt;
    return own;
  }
  if (!offered_) offered_ = takeNewestDeadRunCopy(folder.value());
  if (!offered_) return std::nullopt;
  return offered_->path;
}

platform::Status RecoveryFile::removeCopies() {
  auto folder = folder_();
  if (!folder) return folder.error();
  platform::Status removed = platform::Done{};
  if (ownLock_.held()) removed = platform::removeFile(folder.value() + ownName_ + std::string(kRecoveryCopyEnding));
  if (removed) savedThisRun_ = false;
  if (offered_) {
    platform::Status offeredRemoved = platform::removeFile(offered_->path);
    if (offeredRemoved) {
      (void)offered_->lock.releaseAndRemove();
      offered_.reset();
    } else if (removed) {
      removed = std::move(offeredRemoved);
    }
  }
  return removed;
}

void RecoveryFile::endRun() {
  std::promise<void> done;
  enqueue([this, &done] {
    if (ownLock_.held()) {
      if (auto folder = folder_()) {
        if (platform::removeFile(folder.value() + ownName_ + std::string(kRecoveryCopyEnding))) {
          (void)ownLock_.releaseAndRemove();
        }
      }
      // A copy that could not be removed keeps its lock file: the next
      // start finds it as a dead run's.
      ownLock_.release();
      savedThisRun_ = false;
    }
    // Offered and not answered: it stays, for the next start.
    offered_.reset();
    done.set_value();
  });
  done.get_future().wait();
}

void addRecoveryCommands(CommandTable& commands, RecoveryFile& file, OfferFile offer, PostToMainLoop post) {
  // The copy being sent; touched on the main loop only.
  auto pending = std::make_shared<std::string>();
  // The pieces come as the call's content, never as JSON text: the page
  // makes no long string of the copy.
  commands.addTakingContent(
      "recovery_write", [&file, post, pending](const JsonValue& arguments, CallContent piece, const Reply& reply) {
        const JsonValue* first = arguments.find("first");
        const JsonValue* last = arguments.find("last");
        if (first != nullptr && !first->isBoolean()) {
          return reply(CallResult::failure(invalidArgumentText("first", "recovery_write", "true or false")));
        }
        if (last != nullptr && !last->isBoolean()) {
          return reply(CallResult::failure(invalidArgumentText("last", "recovery_write", "true or false")));
        }
        if (first != nullptr && first->boolean()) pending->clear();
        *pending += piece;
        if (last == nullptr || !last->boolean()) return reply(CallResult::success("null"));
        auto contents = std::make_shared<std::string>(std::move(*pending));
        pending->clear();
        file.enqueue([&file, post, reply, contents] {
          platform::Status saved = file.saveCopy(*contents);
          post([reply, saved = std::move(saved)] {
            if (!saved) return reply(CallResult::failure(platform::saveFailureReason(saved.error())));
            reply(CallResult::success("null"));
          });
        });
      });
  commands.add("recovery_read", [&file, offer = std::move(offer), post](const JsonValue&, const Reply& reply) {
    file.enqueue([&file, offer, post, reply] {
      const std::optional<std::string> copy = file.copyToOffer();
      if (!copy) return post([reply] { reply(CallResult::success("null")); });
      auto offered = std::make_shared<platform::Result<OfferedFile>>(offer(*copy));
      post([reply, offered] {
        if (!*offered) return reply(CallResult::failure(readFailureText(offered->error())));
        reply(CallResult::bytesAt(std::move(offered->value().address), offered->value().size));
      });
    });
  });
  commands.add("recovery_pass", [&file, post](const JsonValue&, const Reply& reply) {
    file.enqueue([&file, post, reply] {
      file.passOffered();
      post([reply] { reply(CallResult::success("null")); });
    });
  });
  commands.add("recovery_remove", [&file, post](const JsonValue&, const Reply& reply) {
    file.enqueue([&file, post, reply] {
      platform::Status removed = file.removeCopies();
      post([reply, removed = std::move(removed)] {
        if (!removed) return reply(CallResult::failure(saveFailureText(removed.error())));
        reply(CallResult::success("null"));
      });
    });
  });
}

}  // namespace lpr::host
