// File locks: one holder at a time, even within one process, a lock file
// removed by its holder only, and on POSIX systems a lock that goes with
// the process that held it.
#include "platform/file_lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#if !defined(_WIN32)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lpr::platform {
namespace {

namespace fs = std::filesystem;

class FileLocks : public ::testing::Test {
 protected:
  fs::path folder;

  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() /
             fs::path(u8"lpr lock ñ " + std::u8string(reinterpret_cast<const char8_t*>(test->name())));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // The layer's form of a path in the folder: UTF-8.
  std::string pathOf(std::string_view name) const {
    const std::u8string text = (folder / fs::path(std::u8string(name.begin(), name.end()))).u8string();
    return std::string(text.begin(), text.end());
  }
};

TEST_F(FileLocks, OneHolderAtATime) {
  const std::string path = pathOf("run.lock");
  auto first = lockFile(path, LockFileOpening::newOnly);
  ASSERT_TRUE(first) << first.error().describe();
  EXPECT_TRUE(first.value().held());
  EXPECT_TRUE(fs::exists(folder / "run.lock"));
  // A second open of the file in the same process does not get it.
  auto second = lockFile(path);
  ASSERT_TRUE(second) << second.error().describe();
  EXPECT_FALSE(second.value().held());
  EXPECT_FALSE(lockFile(path, LockFileOpening::newOnly)) << "the file is there already";
  first.value().release();
  EXPECT_TRUE(fs::exists(folder / "run.lock")) << "a release leaves the file";
  auto third = lockFile(path);
  ASSERT_TRUE(third);
  EXPECT_TRUE(third.value().held());
  // A lock that moves stays held, by its new owner only.
  FileLock moved = std::move(third.value());
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(lockFile(path).value().held());
}

TEST_F(FileLocks, TheHolderRemovesTheFile) {
  const std::string path = pathOf("run.lock");
  auto lock = lockFile(path);
  ASSERT_TRUE(lock && lock.value().held());
  EXPECT_TRUE(lock.value().releaseAndRemove());
  EXPECT_FALSE(lock.value().held());
  EXPECT_FALSE(fs::exists(folder / "run.lock"));
  // Free again, under a file made anew.
  auto again = lockFile(path);
  ASSERT_TRUE(again && again.value().held());
  EXPECT_TRUE(fs::exists(folder / "run.lock"));
}

TEST_F(FileLocks, AFolderThatIsNotThereIsAFailure) {
  auto lock = lockFile(pathOf("missing/run.lock"));
  ASSERT_FALSE(lock);
  EXPECT_NE(lock.error().code, 0);
}

#if !defined(_WIN32)
// The lock of a process killed with SIGKILL is free at once.
TEST_F(FileLocks, AKilledHoldersLockIsFree) {
  const std::string path = pathOf("run.lock");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto held = lockFile(path);
    const char answer = held && held.value().held() ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = ::write(ready[1], &answer, 1);
    ::pause();
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_FALSE(lockFile(path).value().held()) << "the other process holds it";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(lockFile(path).value().held());
}

// Nothing in a lock file's place but a regular file of the user's own is
// taken: a link, dangling or not, is not followed (it would create or lock
// its target), a pipe is not waited on.
TEST_F(FileLocks, OnlyARegularFileOfTheUsersOwnIsTaken) {
  std::ofstream(folder / "target") << "";
  fs::create_symlink(folder / "target", folder / "link.lock");
  fs::create_symlink(folder / "created-through-the-link", folder / "dangling.lock");
  ASSERT_EQ(::mkfifo(pathOf("pipe.lock").c_str(), 0600), 0);
  ::alarm(20);
  for (const char* name : {"link.lock", "dangling.lock", "pipe.lock"}) {
    for (const LockFileOpening opening : {LockFileOpening::existingOrNew, LockFileOpening::newOnly}) {
      auto lock = lockFile(pathOf(name), opening);
      EXPECT_FALSE(lock && lock.value().held()) << name;
    }
  }
  ::alarm(0);
  EXPECT_FALSE(fs::exists(folder / "created-through-the-link"));
  EXPECT_TRUE(lockFile(pathOf("target")).value().held()) << "the link's target was not locked";
  if (::geteuid() == 0) {
    std::ofstream(folder / "other.lock") << "";
    ASSERT_EQ(::chown(pathOf("other.lock").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(lockFile(pathOf("other.lock"))) << "another user's file";
  }
}
#endif

}  // namespace
}  // namespace lpr::platform
