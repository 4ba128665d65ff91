// A call's thread is joined by the next call that starts once it is done,
// or by the server's stop: the list holds the calls running and those that
// ended since a call last started.
#include "host/browser/server_call_threads.hpp"

#include <system_error>

namespace lpr::host {

bool CallThreads::start(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(lock_);
  if (stopping_) return false;
  for (auto call = calls_.begin(); call != calls_.end();) {
    if (call->done) {
      call->thread.join();
      call = calls_.erase(call);
    } else {
      ++call;
    }
  }
  RunningCall& call = calls_.emplace_back();
  try {
    std::function<void()> run = [&call, task = std::move(task)] {
      task();
      call.done = true;
    };
    call.thread = makeThread_ ? makeThread_(std::move(run)) : std::thread(std::move(run));
  } catch (const std::system_error&) {
    calls_.pop_back();
    return false;
  }
  return true;
}

void CallThreads::refuseNew() {
  std::lock_guard<std::mutex> lock(lock_);
  stopping_ = true;
}

void CallThreads::waitForRunning() {
  std::list<RunningCall> running;
  {
    std::lock_guard<std::mutex> lock(lock_);
    running.splice(running.end(), calls_);
  }
  for (RunningCall& call : running) call.thread.join();
}

}  // namespace lpr::host
