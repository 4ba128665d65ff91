// A save into a file with several names (hard links) that fails part-way
// through the copy into it. No real disk fails on cue, so this program
// defines pwrite and renameat itself: the file layer, linked in statically,
// calls these, which fail as a test arms them and otherwise pass through.
#include "platform/files.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the next save meets; all off unless a test arms it.
struct Faults {
  ino_t target = 0;     // writes into this file fail
  off_t failFrom = -1;  // from this offset on (-1: never)
  bool renameFails = false;
} faults;

bool writeFails(int descriptor, std::size_t count, off_t offset) {
  if (faults.failFrom < 0) return false;
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && status.st_ino == faults.target &&
         offset + static_cast<off_t>(count) > faults.failFrom;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t pwrite(int descriptor, const void* data, std::size_t count, off_t offset) {
  if (writeFails(descriptor, count, offset)) {
    errno = EIO;
    return -1;
  }
  static const auto real = next<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
  return real(descriptor, data, count, offset);
}

extern "C" ssize_t pwrite64(int descriptor, const void* data, std::size_t count, off_t offset) {
  return pwrite(descriptor, data, count, offset);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  if (faults.renameFails) {
    errno = EACCES;
    return -1;
  }
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromFolder, from, toFolder, to);
}

namespace lpr::platform {
namespace {

namespace fs = std::filesystem;
using lpr::testing::namesIn;
using lpr::testing::readFileText;
using lpr::testing::writeFileText;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using ::testing::StartsWith;

// The copy into the file stops after its first mebibyte. The saved name
// must end with the complete new text, in a file of the old one's mode;
// if even that cannot be done, a file beside it holds the complete text
// and the error names it. Either way the save reports the failure.
TEST(InterruptedCopyTest, CompleteTextSurvivesUnderTheSavedNameOrBesideIt) {
  std::setlocale(LC_ALL, "C");  // system texts in English
  struct Case {
    const char* name;
    bool renameFails;
  };
  const Case cases[] = {{"staged text takes the saved name", false}, {"staged text kept beside", true}};
  const std::string before(3 << 20, 'o');
  const std::string text(3 << 20, 'n');
  const std::string mixed = text.substr(0, 1 << 20) + before.substr(1 << 20);
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::string pattern = (fs::temp_directory_path() / "lpr-fault-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const std::string first = (folder / "first.csv").string();
    const std::string saved = (folder / "second.csv").string();
    writeFileText(first, before);
    ASSERT_EQ(::chmod(first.c_str(), 0640), 0);
    fs::create_hard_link(first, saved);
    struct stat old {};
    ASSERT_EQ(::stat(first.c_str(), &old), 0);

    faults = {old.st_ino, off_t{1} << 20, testCase.renameFails};
    const Status outcome = saveFile(saved, text);
    faults = {};

    ASSERT_FALSE(outcome.ok());
    const std::string failure = outcome.error().describe();
    EXPECT_THAT(failure, StartsWith("Input/output error"));
    EXPECT_THAT(failure, EndsWith("(os error 5)"));
    EXPECT_TRUE(readFileText(first) == mixed);  // the other name keeps what the copy left
    if (!testCase.renameFails) {
      EXPECT_TRUE(readFileText(saved) == text);
      struct stat now {};
      ASSERT_EQ(::stat(saved.c_str(), &now), 0);
      EXPECT_NE(now.st_ino, old.st_ino);
      EXPECT_EQ(now.st_mode & 07777, 0640u);
      EXPECT_THAT(namesIn(folder), ElementsAre("first.csv", "second.csv"));
    } else {
      EXPECT_TRUE(readFileText(saved) == mixed);
      auto names = namesIn(folder);
      std::erase(names, "first.csv");
      std::erase(names, "second.csv");
      ASSERT_THAT(names, SizeIs(1));
      const std::string& kept = names[0];
      EXPECT_THAT(failure, HasSubstr("the complete text is kept in " + kept));
      EXPECT_TRUE(readFileText((folder / kept).string()) == text);
    }
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace lpr::platform
