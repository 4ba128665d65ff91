// The recovery copy of a list with unexported changes, kept by the host in
// the user's data folder: the page sends the copy in pieces (no call holds
// the window long), and the host saves it whole, off the main loop, as a
// private file (0600, renamed into place over whatever the name held).
// Nothing here trusts what it did not make: the folder is used only while
// it is the user's alone (platform::isPrivateFolder), no link there is
// followed, and only a regular file of the user's own, no larger than the
// page may import, is offered. One worker
// does every save, read and removal in the order they were asked, so an
// older copy never lands over a newer one and a removal is never undone.
// Each run of the program keeps a copy of its own beside a lock it holds
// while it lives, so programs running at once never take or remove each
// other's copies; a copy whose lock is free was left by a run that died.
#pragma once

#include "host/bridge/bridge.hpp"
#include "host/bridge/file_commands.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/file_lock.hpp"
#include "platform/files.hpp"

namespace lpr::host {

// A run's copy is "recovery-copy-<run id>.txt" beside its lock file
// "recovery-copy-<run id>.lock". The one copy "recovery-copy.txt" that
// earlier versions kept is offered as a dead run's copy is.
inline constexpr std::string_view kRecoveryNameStart = "recovery-copy";
inline constexpr std::string_view kRecoveryCopyEnding = ".txt";
inline constexpr std::string_view kRecoveryLockEnding = ".lock";

class RecoveryFile {
 public:
  // `folder` gives the folder of the copy when it is first needed, ending in
  // a separator (platform::userDataFolder in the program).
  explicit RecoveryFile(std::function<platform::Result<std::string>()> folder);
  // Finishes the work asked for, then stops the worker. Without endRun the
  // locks are released and the files stay, as a crash leaves them.
  ~RecoveryFile();
  RecoveryFile(const RecoveryFile&) = delete;
  RecoveryFile& operator=(const RecoveryFile&) = delete;

  // Runs `task` on the worker after everything asked before it.
  void enqueue(std::function<void()> task);

  // On the worker: saves this run's copy, under the lock this run holds
  // from its first save on; refused in a folder that is not private. A dead run's copy offered to this run is
  // replaced by it, so it goes, with its lock file.
  platform::Status saveCopy(std::string_view contents);
  // On the worker: the path of the copy to offer, nothing when there is
  // none: this run's own once saved, else the newest copy that no live run
  // holds (the others stay for a later start). This run holds the offered
  // copy's lock until the copy is answered or the run ends. Nothing from a
  // folder that is not private.
  std::optional<std::string> copyToOffer();
  // On the worker: removes this run's copy and the one offered to it.
  platform::Status removeCopies();
  // On the worker: the copy offered was never shown (the list had changes
  // by then): it is let go untouched, for a later start, and this run's own
  // copy no longer replaces it.
  void passOffered() { offered_.reset(); }

  // A run that ends normally removes the copy it saved (the user chose to
  // leave the list) and its lock file; a copy offered and left unanswered
  // stays for the next start. Waits for the worker.
  void endRun();

 private:
  // A dead run's copy this run offers, and that run's lock, now held here.
  struct OfferedCopy {
    std::string path;
    platform::FileLock lock;
  };

  void work();
  // The folder, when it is private; else why not: "la carpeta <folder> no es
  // segura", with its control characters escaped.
  platform::Result<std::string> privateFolder();
  // This run's lock, taken when first needed; why it could not be taken.
  platform::Status holdOwnLock(const std::string& folder);
  std::optional<OfferedCopy> takeNewestDeadRunCopy(const std::string& folder);

  std::function<platform::Result<std::string>()> folder_;
  // Worker state: this run's name without an ending ("recovery-copy-<id>"),
  // its lock, whether its copy is on disk, and the copy offered to it.
  std::string ownName_;
  platform::FileLock ownLock_;
  bool savedThisRun_ = false;
  std::optional<OfferedCopy> offered_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread worker_;
};

// recovery_write {first, last} with a piece of the copy as its content:
// `first` starts a new copy, each piece follows the one before, `last` saves
// the whole (answered once it is on disk; a failure with its reason alone,
// in the user's words, which the page puts in its own sentence).
// recovery_read {}: the bytes of the copy to offer as read_file_bytes gives
// a file's, or null when there is none. recovery_remove {}: removes this run's copy and the one offered.
// recovery_pass {}: lets the copy read go untouched, as passOffered.
void addRecoveryCommands(CommandTable& commands, RecoveryFile& file, OfferFile offer, PostToMainLoop post);

}  // namespace lpr::host
