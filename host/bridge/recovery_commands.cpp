// The recovery copy's commands and the one worker that touches the file.
#include "host/bridge/recovery_commands.hpp"

#include <future>
#include <memory>

#include "platform/data_folder.hpp"

namespace lpr::host {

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

platform::Result<std::string> RecoveryFile::path() {
  auto folder = folder_();
  if (!folder) return folder.error();
  return folder.value() + std::string(kRecoveryFileName);
}

void RecoveryFile::endRun() {
  std::promise<void> done;
  enqueue([this, &done] {
    if (savedThisRun) {
      if (auto copy = path()) (void)platform::removeFile(copy.value());
      savedThisRun = false;
    }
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
          auto copy = file.path();
          platform::Status saved = copy ? writeFileText(copy.value(), *contents) : platform::Status(copy.error());
          if (saved) file.savedThisRun = true;
          post([reply, saved = std::move(saved)] {
            if (!saved) return reply(CallResult::failure(saveFailureText(saved.error())));
            reply(CallResult::success("null"));
          });
        });
      });
  commands.add("recovery_read", [&file, offer = std::move(offer), post](const JsonValue&, const Reply& reply) {
    file.enqueue([&file, offer, post, reply] {
      auto copy = file.path();
      // An empty copy is no copy: nothing to offer.
      if (!copy || platform::fileSize(copy.value()) == 0) {
        return post([reply] { reply(CallResult::success("null")); });
      }
      auto offered = std::make_shared<platform::Result<OfferedFile>>(offer(copy.value()));
      post([reply, offered] {
        if (!*offered) return reply(CallResult::failure(readFailureText(offered->error())));
        reply(CallResult::bytesAt(std::move(offered->value().address), offered->value().size));
      });
    });
  });
  commands.add("recovery_remove", [&file, post](const JsonValue&, const Reply& reply) {
    file.enqueue([&file, post, reply] {
      auto copy = file.path();
      platform::Status removed = copy ? platform::removeFile(copy.value()) : platform::Status(copy.error());
      file.savedThisRun = false;
      post([reply, removed = std::move(removed)] {
        if (!removed) return reply(CallResult::failure(saveFailureText(removed.error())));
        reply(CallResult::success("null"));
      });
    });
  });
}

}  // namespace lpr::host
