// The recovery copy of a list with unexported changes, kept by the host in
// the user's data folder: the page sends the copy in pieces (no call holds
// the window long), and the host saves it whole, off the main loop, by the
// file layer's safe save (a temporary file renamed into place). One worker
// does every save, read and removal in the order they were asked, so an
// older copy never lands over a newer one and a removal is never undone.
#pragma once

#include "host/bridge/bridge.hpp"
#include "host/bridge/file_commands.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/files.hpp"

namespace lpr::host {

inline constexpr std::string_view kRecoveryFileName = "recovery-copy.txt";

class RecoveryFile {
 public:
  // `folder` gives the folder of the copy when it is first needed, ending in
  // a separator (platform::userDataFolder in the program).
  explicit RecoveryFile(std::function<platform::Result<std::string>()> folder);
  // Finishes the work asked for, then stops the worker.
  ~RecoveryFile();
  RecoveryFile(const RecoveryFile&) = delete;
  RecoveryFile& operator=(const RecoveryFile&) = delete;

  // Runs `task` on the worker after everything asked before it.
  void enqueue(std::function<void()> task);
  // On the worker: the copy's path, or why there is none.
  platform::Result<std::string> path();
  // On the worker: whether this run has saved a copy not removed since.
  bool savedThisRun = false;

  // A run that ends normally removes the copy it saved (the user chose to
  // leave the list); a copy left by an earlier run, still unseen, stays.
  // Waits for the worker.
  void endRun();

 private:
  void work();

  std::function<platform::Result<std::string>()> folder_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread worker_;
};

// recovery_write {first, last} with a piece of the copy as its content:
// `first` starts a new copy, each piece follows the one before, `last` saves
// the whole (answered once it is on disk). recovery_read {}: the copy's bytes as read_file_bytes gives a
// file's, or null when there is none. recovery_remove {}: removes it.
void addRecoveryCommands(CommandTable& commands, RecoveryFile& file, OfferFile offer, PostToMainLoop post);

}  // namespace lpr::host
