// The threads the bridge calls run on, one each: a call may wait on a dialog
// for as long as the user takes, so none runs on the serving thread and none
// has a time limit. The server's stop waits for every one still running.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

namespace lpr::host {

class CallThreads {
 public:
  using ThreadMaker = std::function<std::thread(std::function<void()>)>;

  // `makeThread` makes each call's thread (one that cannot throws
  // std::system_error); a plain std::thread when empty.
  explicit CallThreads(ThreadMaker makeThread) : makeThread_(std::move(makeThread)) {}

  // Runs `task` on a call thread of its own, joining the calls that ended
  // first; false when no more are taken or no thread can be made.
  bool start(std::function<void()> task);
  // From now on start() takes no call.
  void refuseNew();
  // Waits for every call still running.
  void waitForRunning();

 private:
  struct RunningCall {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  ThreadMaker makeThread_;
  std::mutex lock_;
  std::list<RunningCall> calls_;  // guarded by lock_
  bool stopping_ = false;         // guarded by lock_
};

}  // namespace lpr::host
