// The file layer against a real file system: whole reads, exact saves, the
// failure texts, and failed saves that leave the old file intact.
#include "platform/files.hpp"
#include "platform/data_folder.hpp"
#include "platform/failure_reason.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lpr::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using lpr::testing::namesIn;
using lpr::testing::readFileText;
using lpr::testing::writeFileText;

// The failure's description, or "" on success.
template <typename Value>
std::string failureOf(const Result<Value>& result) {
  return result ? std::string() : result.error().describe();
}

std::string textOf(const FileBytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

class FilesTest : public ::testing::Test {
 protected:
  fs::path folder;

  void SetUp() override {
    std::setlocale(LC_ALL, "C");  // system texts in English
    std::string pattern = (fs::temp_directory_path() / "lpr-host-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    fs::permissions(folder, fs::perms::all);  // reachable by an unprivileged child
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder, fs::perms::all, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    }
    fs::remove_all(folder, ignored);
  }
  std::string at(std::string_view name) const { return (folder / name).string(); }
};

// Runs `save` as an ordinary user when the tests run as root, since root may
// write read-only files and folders; returns its failure text.
std::string saveAsOrdinaryUser(const std::function<std::string()>& save) {
  if (::geteuid() != 0) return save();
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "pipe failed";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string text = save();
    if (::write(pipeEnds[1], text.data(), text.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(count));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

TEST_F(FilesTest, ReadsWholeFilesByteForByte) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"zero and 255", std::string("\x00\xff", 2)},
      {"zip signature", "PK\x03\x04"},
      {"one mebibyte and one", std::string((1 << 20) + 1, 'x')},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    writeFileText(at("input"), testCase.bytes);
    auto outcome = readWholeFile(at("input"));
    ASSERT_TRUE(outcome.ok()) << failureOf(outcome);
    EXPECT_EQ(textOf(outcome.value()), testCase.bytes);
  }
}

TEST_F(FilesTest, ReadsFilesWhoseSizeTheSystemDoesNotKnow) {
  // Files under /proc report size 0 yet have content: the room grows.
  auto outcome = readWholeFile("/proc/self/status");
  ASSERT_TRUE(outcome.ok()) << failureOf(outcome);
  EXPECT_THAT(textOf(outcome.value()), HasSubstr("Name:"));
}

TEST_F(FilesTest, ReadFailuresCarryTheSystemTextAndCode) {
  fs::create_directory(folder / "sub");
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {at("missing.xlsx"), "No such file or directory (os error 2)"},
      {at("sub"), "Is a directory (os error 21)"},
      {at("missing-folder/a.csv"), "No such file or directory (os error 2)"},
      {at("bad") + std::string(1, '\0') + "name", "paths passed to the system cannot contain NULs"},
  };
  for (const Case& testCase : cases) {
    auto outcome = readWholeFile(testCase.path);
    EXPECT_EQ(failureOf(outcome), testCase.expected);
  }
}

TEST_F(FilesTest, ReadOfAFileLargerThanMemoryFailsWithOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends the program on a failed operator new";
#endif
  // A sparse file of 1 TiB: its size is real, the memory for it is not.
  int descriptor = ::open(at("huge").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(descriptor, 0);
  bool sparse = ::ftruncate(descriptor, off_t{1} << 40) == 0;
  ::close(descriptor);
  if (!sparse) GTEST_SKIP() << "this file system has no sparse files that large";
  EXPECT_EQ(failureOf(readWholeFile(at("huge"))), "out of memory");
}

// A limit on what a read takes: a regular file past it is refused from its
// size, unread (the sparse gigabyte costs nothing), and a pipe as soon as
// it has given one byte more.
TEST_F(FilesTest, ReadsNoMoreThanTheLargestSizeAskedFor) {
  constexpr std::uint64_t kLargest = 1000;
  const std::string refused = "the file is larger than the 1000 bytes a file may have to be read";
  writeFileText(at("at-limit.csv"), std::string(kLargest, 'a'));
  writeFileText(at("past-limit.csv"), std::string(kLargest + 1, 'a'));
  int descriptor = ::open(at("sparse").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::ftruncate(descriptor, off_t{1} << 30), 0);
  ::close(descriptor);
  for (const ReadableKinds kinds : {ReadableKinds::any, ReadableKinds::regularFilesOnly}) {
    auto whole = readWholeFile(at("at-limit.csv"), kinds, kLargest);
    ASSERT_TRUE(whole.ok()) << failureOf(whole);
    EXPECT_EQ(whole.value().size(), kLargest);
    EXPECT_EQ(failureOf(readWholeFile(at("past-limit.csv"), kinds, kLargest)), refused);
    EXPECT_EQ(failureOf(readWholeFile(at("sparse"), kinds, kLargest)), refused);
  }
  EXPECT_EQ(failureOf(openRegularFile(at("sparse"), kLargest)), refused);
  EXPECT_TRUE(openRegularFile(at("at-limit.csv"), kLargest).ok());
  EXPECT_EQ(tooLargeError(std::uint64_t{192} << 20).text,
            "the file is larger than the 192 MiB a file may have to be read");

  // A pipe's size is known only as it comes.
  for (const std::size_t given : {std::size_t{kLargest}, std::size_t{1} << 20}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
      ::close(ends[0]);
      const std::string bytes(given, 'p');
      [[maybe_unused]] const ssize_t written = ::write(ends[1], bytes.data(), bytes.size());
      ::_exit(0);
    }
    ::close(ends[1]);
    auto piped = readWholeFile("/dev/fd/" + std::to_string(ends[0]), ReadableKinds::any, kLargest);
    ::close(ends[0]);
    ::waitpid(writer, nullptr, 0);
    if (given == kLargest) {
      ASSERT_TRUE(piped.ok()) << failureOf(piped);
      EXPECT_EQ(piped.value().size(), kLargest);
    } else {
      EXPECT_EQ(failureOf(piped), refused);
    }
  }
}

TEST_F(FilesTest, ReadsNonAsciiAndRelativePaths) {
  fs::create_directories(folder / "matrículas ñ");
  writeFileText(folder / "matrículas ñ" / "Plantilla é.csv", "a;b\r\n");
  auto absolute = readWholeFile(at("matrículas ñ/Plantilla é.csv"));
  ASSERT_TRUE(absolute.ok()) << failureOf(absolute);
  EXPECT_EQ(absolute.value().size(), 5u);

  fs::path previous = fs::current_path();
  fs::current_path(folder);
  auto relative = readWholeFile("matrículas ñ/Plantilla é.csv");
  fs::current_path(previous);
  ASSERT_TRUE(relative.ok()) << failureOf(relative);
  EXPECT_EQ(textOf(relative.value()), textOf(absolute.value()));
}

TEST_F(FilesTest, WritesExactlyTheTextOverWhateverWasThere) {
  struct Case {
    const char* name;
    std::string before;  // empty: no file yet
    std::string text;
  };
  const Case cases[] = {
      {"new file", "", "No.,Plate\r\n"},
      {"short over long", std::string(4096, 'o'), "abc"},
      {"empty text over content", "old content", ""},
      {"CR LF and accents, no BOM", "x", "Matrícula,Año\r\n1,ÑANDÚ\r\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    fs::remove(at("out.csv"));
    if (!testCase.before.empty()) writeFileText(at("out.csv"), testCase.before);
    auto outcome = saveFile(at("out.csv"), testCase.text);
    ASSERT_TRUE(outcome.ok()) << failureOf(outcome);
    EXPECT_EQ(readFileText(at("out.csv")), testCase.text);
    EXPECT_THAT(namesIn(folder), ::testing::ElementsAre("out.csv"));  // no temporary left
  }
}

TEST_F(FilesTest, WritesNonAsciiAndRelativePaths) {
  fs::create_directories(folder / "Exportación");
  ASSERT_TRUE(saveFile(at("Exportación/lpr ñ.csv"), "1\r\n").ok());
  EXPECT_EQ(readFileText(folder / "Exportación" / "lpr ñ.csv"), "1\r\n");

  fs::path previous = fs::current_path();
  fs::current_path(folder);
  auto outcome = saveFile("Exportación/relativo.csv", "2\r\n");
  fs::current_path(previous);
  ASSERT_TRUE(outcome.ok()) << failureOf(outcome);
  EXPECT_EQ(readFileText(folder / "Exportación" / "relativo.csv"), "2\r\n");
}

TEST_F(FilesTest, NewFilesGetTheUsualPermissionsAndOldFilesKeepTheirs) {
  mode_t mask = ::umask(022);
  ASSERT_TRUE(saveFile(at("new.csv"), "n").ok());
  writeFileText(at("kept.csv"), "old");
  fs::permissions(at("kept.csv"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(saveFile(at("kept.csv"), "new").ok());
  ::umask(mask);
  EXPECT_EQ(fs::status(at("new.csv")).permissions(), static_cast<fs::perms>(0644));
  EXPECT_EQ(fs::status(at("kept.csv")).permissions(), static_cast<fs::perms>(0640));
}

TEST_F(FilesTest, WritesThroughASymbolicLinkToTheFileItNames) {
  fs::create_directory(folder / "real");
  writeFileText(folder / "real" / "target.csv", "old");
  fs::create_symlink("real/target.csv", folder / "link.csv");
  ASSERT_TRUE(saveFile(at("link.csv"), "new").ok());
  EXPECT_TRUE(fs::is_symlink(folder / "link.csv"));
  EXPECT_EQ(readFileText(folder / "real" / "target.csv"), "new");
  EXPECT_THAT(namesIn(folder / "real"), ::testing::ElementsAre("target.csv"));
}

// A private save replaces the name, whatever it held, by a new file of
// the user's alone, and never writes where a link there points.
TEST_F(FilesTest, PrivateSaveReplacesWhateverTheNameHeld) {
  fs::create_directory(folder / "outside");
  writeFileText(folder / "outside" / "important.xlsx", "the user's own workbook");
  writeFileText(at("shared.txt"), "old");
  fs::permissions(at("shared.txt"), static_cast<fs::perms>(0644));
  fs::create_symlink("outside/important.xlsx", folder / "link.txt");
  fs::create_symlink("outside/created-through-the-link", folder / "dangling.txt");
  ASSERT_EQ(::mkfifo(at("pipe.txt").c_str(), 0600), 0);
  const mode_t mask = ::umask(0);
  for (const char* name : {"new.txt", "shared.txt", "link.txt", "dangling.txt", "pipe.txt"}) {
    ::alarm(20);  // a save that waits on the pipe fails the test instead of hanging it
    const Status saved = savePrivateFile(at(name), "copy");
    ::alarm(0);
    ASSERT_TRUE(saved.ok()) << name << ": " << failureOf(saved);
    const fs::file_status status = fs::symlink_status(at(name));
    EXPECT_EQ(status.type(), fs::file_type::regular) << name;
    EXPECT_EQ(status.permissions(), static_cast<fs::perms>(0600)) << name;
    EXPECT_EQ(readFileText(at(name)), "copy") << name;
  }
  ::umask(mask);
  EXPECT_EQ(readFileText(folder / "outside" / "important.xlsx"), "the user's own workbook");
  EXPECT_THAT(namesIn(folder / "outside"), ::testing::ElementsAre("important.xlsx"));
  EXPECT_THAT(namesIn(folder),
              ::testing::ElementsAre("dangling.txt", "link.txt", "new.txt", "outside", "pipe.txt", "shared.txt"));
  EXPECT_THAT(failureOf(savePrivateFile(at("missing/copy.txt"), "x")), HasSubstr("(os error 2)"));
}

// Only a regular file of the user's own, found without following a link,
// has a size here.
TEST_F(FilesTest, OwnRegularFileSizeTrustsNoLinkNorOtherKind) {
  writeFileText(at("own.txt"), "four");
  fs::create_symlink("own.txt", folder / "link.txt");
  ASSERT_EQ(::mkfifo(at("pipe.txt").c_str(), 0600), 0);
  EXPECT_EQ(ownRegularFileSize(at("own.txt")), 4u);
  ::alarm(20);
  for (const char* name : {"link.txt", "pipe.txt", "", "missing.txt"}) {
    EXPECT_EQ(ownRegularFileSize(at(name)), std::nullopt) << name;
  }
  ::alarm(0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(at("own.txt").c_str(), 65534, 65534), 0);
    EXPECT_EQ(ownRegularFileSize(at("own.txt")), std::nullopt) << "another user's file";
  }
}

// A folder is private when it is a real folder of the user's own that no
// group or other user may write to.
TEST_F(FilesTest, PrivateFoldersAreTheUsersAloneAndNoLinks) {
  struct Case {
    const char* name;
    fs::perms mode;
    bool isPrivate;
  };
  const Case cases[] = {
      {"own-0700", static_cast<fs::perms>(0700), true},
      {"own-0755", static_cast<fs::perms>(0755), true},
      {"group-writable", static_cast<fs::perms>(0770), false},
      {"world-writable", static_cast<fs::perms>(0777), false},
      {"sticky-world-writable", static_cast<fs::perms>(01777), false},
  };
  for (const Case& c : cases) {
    fs::create_directory(folder / c.name);
    fs::permissions(folder / c.name, c.mode);
    const auto isPrivate = isPrivateFolder(at(c.name) + "/");
    ASSERT_TRUE(isPrivate.ok()) << c.name << ": " << failureOf(isPrivate);
    EXPECT_EQ(isPrivate.value(), c.isPrivate) << c.name;
  }
  fs::create_directory_symlink("own-0700", folder / "link");
  writeFileText(at("file"), "");
  for (const char* name : {"link", "link/", "file"}) EXPECT_FALSE(isPrivateFolder(at(name)).value()) << name;
  EXPECT_THAT(failureOf(isPrivateFolder(at("missing"))), HasSubstr("(os error 2)"));
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(at("own-0700").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(isPrivateFolder(at("own-0700")).value()) << "another user's folder";
  }
}

TEST_F(FilesTest, WriteFailuresCarryTheSystemTextAndTouchNothing) {
  fs::create_directory(folder / "sub");
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {at("sub"), "Is a directory (os error 21)"},
      {at("missing-folder/out.csv"), "No such file or directory (os error 2)"},
      {at("out.csv") + std::string(1, '\0'), "paths passed to the system cannot contain NULs"},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(failureOf(saveFile(testCase.path, "text")), testCase.expected);
  }
  EXPECT_THAT(namesIn(folder), ::testing::ElementsAre("sub"));
  EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

TEST_F(FilesTest, ReadOnlyFileIsRefusedAndLeftAsItWas) {
  writeFileText(at("locked.csv"), "old content");
  fs::permissions(at("locked.csv"), static_cast<fs::perms>(0444));
  std::string text = saveAsOrdinaryUser([&] { return failureOf(saveFile(at("locked.csv"), "new")); });
  EXPECT_EQ(text, "Permission denied (os error 13)");
  EXPECT_EQ(readFileText(at("locked.csv")), "old content");
  EXPECT_EQ(fs::status(at("locked.csv")).permissions(), static_cast<fs::perms>(0444));
  EXPECT_THAT(namesIn(folder), ::testing::ElementsAre("locked.csv"));
}

TEST_F(FilesTest, FolderWithoutWritePermissionRefusesEverySave) {
  fs::create_directory(folder / "closed");
  writeFileText(folder / "closed" / "open.csv", "old");
  fs::permissions(folder / "closed" / "open.csv", static_cast<fs::perms>(0666));
  fs::permissions(folder / "closed", static_cast<fs::perms>(0555));
  std::string created = saveAsOrdinaryUser([&] { return failureOf(saveFile(at("closed/new.csv"), "x")); });
  EXPECT_EQ(created, "Permission denied (os error 13)");
  // A writable file there is not cut and rewritten in place either: a
  // failure half-way would lose it. No temporary file, no save.
  std::string replaced = saveAsOrdinaryUser([&] { return failureOf(saveFile(at("closed/open.csv"), "new")); });
  EXPECT_EQ(replaced, "Permission denied (os error 13)");
  EXPECT_EQ(readFileText(folder / "closed" / "open.csv"), "old");
  EXPECT_THAT(namesIn(folder / "closed"), ::testing::ElementsAre("open.csv"));
}

// A full disk: a small tmpfs where the system allows mounting one, else a
// file-size limit, which fails the same write the same way for our purpose.
TEST_F(FilesTest, FailedSaveOnAFullDiskKeepsTheOldFile) {
  const std::string text(256 * 1024, 'n');
  fs::create_directory(folder / "small");
  bool mounted = ::mount("tmpfs", at("small").c_str(), "tmpfs", 0, "size=64k") == 0;
  std::string target = at("small/out.csv");
  writeFileText(target, "old content\r\n");

  std::string outcome;
  if (mounted) {
    outcome = failureOf(saveFile(target, text));
  } else {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = 32 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    outcome = failureOf(saveFile(target, text));
    ::setrlimit(RLIMIT_FSIZE, &previous);
  }
  EXPECT_EQ(outcome, mounted ? "No space left on device (os error 28)" : "File too large (os error 27)");
  EXPECT_EQ(readFileText(target), "old content\r\n");
  EXPECT_THAT(namesIn(folder / "small"), ::testing::ElementsAre("out.csv"));
  if (mounted) ::umount(at("small").c_str());
}

// A small tmpfs where the system allows mounting one (as root), for saves
// that run out of room; unmounted when the test ends.
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, const char* size) : folder_(folder) {
    fs::create_directory(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, size) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount(folder_.c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

// A save runs out of room while the temporary file fills: the target keeps
// its old text, whatever the length of its name (the longest one a folder
// allows leaves no room for a temporary name built from it).
TEST_F(FilesTest, SaveThatRunsOutOfRoomKeepsTheOldFileWhateverItsName) {
  SmallDisk disk(folder / "small", "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  for (const std::string& name : {std::string("out.csv"), std::string(251, 'n') + ".csv"}) {
    SCOPED_TRACE(name.size());
    const std::string target = at("small/" + name);
    writeFileText(target, "old content\r\n");
    EXPECT_EQ(failureOf(saveFile(target, std::string(256 * 1024, 'n'))), "No space left on device (os error 28)");
    EXPECT_EQ(readFileText(target), "old content\r\n");
    EXPECT_THAT(namesIn(folder / "small"), ::testing::ElementsAre(name));
    fs::remove(target);
  }
}

TEST_F(FilesTest, FileWithTheLongestNameIsReplacedWhole) {
  const std::string target = at(std::string(251, 'l') + ".csv");
  writeFileText(target, "old");
  EXPECT_EQ(failureOf(saveFile(target, "new")), "");
  EXPECT_EQ(readFileText(target), "new");
  EXPECT_EQ(namesIn(folder).size(), 1u);
}

// A file with several names (hard links) stays one file: every name shows
// the new text, and no name is replaced by a file of its own.
TEST_F(FilesTest, FileWithSeveralNamesStaysTheSameFile) {
  struct Case {
    const char* name;
    std::string before;
    std::string text;
  };
  const Case cases[] = {
      {"longer", "old", std::string(3 << 20, 'L')},
      {"shorter", std::string(5000, 'o'), "short\r\n"},
      {"empty", "old", ""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    writeFileText(at("first.csv"), testCase.before);
    fs::create_hard_link(at("first.csv"), at("second.csv"));
    struct stat before {};
    ASSERT_EQ(::stat(at("first.csv").c_str(), &before), 0);
    EXPECT_EQ(failureOf(saveFile(at("second.csv"), testCase.text)), "");
    struct stat after {};
    ASSERT_EQ(::stat(at("first.csv").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_TRUE(readFileText(at("first.csv")) == testCase.text);
    EXPECT_TRUE(readFileText(at("second.csv")) == testCase.text);
    EXPECT_THAT(namesIn(folder), ::testing::ElementsAre("first.csv", "second.csv"));
    fs::remove(at("first.csv"));
    fs::remove(at("second.csv"));
  }
}

// Out of room with several names: when the staged text does not fit, or
// fits but leaves no room to reserve in the file, nothing has changed.
TEST_F(FilesTest, FileWithSeveralNamesKeepsItsTextWhenRoomRunsOut) {
  SmallDisk disk(folder / "small", "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string old(8 * 1024, 'o');
  for (const std::size_t size : {std::size_t{256} * 1024, std::size_t{40} * 1024}) {
    SCOPED_TRACE(size);
    writeFileText(at("small/first.csv"), old);
    fs::create_hard_link(at("small/first.csv"), at("small/second.csv"));
    EXPECT_EQ(failureOf(saveFile(at("small/first.csv"), std::string(size, 'n'))),
              "No space left on device (os error 28)");
    EXPECT_TRUE(readFileText(at("small/first.csv")) == old);
    EXPECT_TRUE(readFileText(at("small/second.csv")) == old);
    EXPECT_THAT(namesIn(folder / "small"), ::testing::ElementsAre("first.csv", "second.csv"));
    fs::remove(at("small/first.csv"));
    fs::remove(at("small/second.csv"));
  }
}

// Reads for a window: pipes, sockets and devices are refused at once (a
// pipe without a writer would otherwise hold the reader until one comes).
TEST_F(FilesTest, ReadOfRegularFilesOnlyRefusesPipesSocketsAndDevicesAtOnce) {
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", at("socket").c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::pair<std::string, std::string> cases[] = {
      {at("pipe"), "not a file that can be read whole: the path names a named pipe"},
      {at("socket"), "not a file that can be read whole: the path names a socket"},
      {"/dev/null", "not a file that can be read whole: the path names a device"},
  };
  ::alarm(20);  // a read that waits on the pipe fails the test instead of hanging it
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(failureOf(readWholeFile(path, ReadableKinds::regularFilesOnly)), expected) << path;
    EXPECT_EQ(failureOf(openRegularFile(path)), expected) << path;
  }
  ::alarm(0);
  ::close(listener);
  // A command-line reader takes what a device gives.
  auto null = readWholeFile("/dev/null");
  ASSERT_TRUE(null.ok()) << failureOf(null);
  EXPECT_TRUE(null.value().empty());
}

// A file opened for a later read gives its size when opened, and its whole
// content later, however often it was read or whatever its name became.
TEST_F(FilesTest, OpenRegularFileIsReadWholeFromItsStart) {
  writeFileText(at("open.csv"), "a,b\r\n1,2\r\n");
  auto opened = openRegularFile(at("open.csv"));
  ASSERT_TRUE(opened.ok()) << failureOf(opened);
  EXPECT_EQ(opened.value().size(), 10u);
  fs::rename(at("open.csv"), at("moved.csv"));
  for (int time = 0; time < 2; ++time) {
    auto read = readWholeFile(opened.value());
    ASSERT_TRUE(read.ok()) << failureOf(read);
    EXPECT_EQ(std::string(read.value().bytes().begin(), read.value().bytes().end()), "a,b\r\n1,2\r\n");
  }
  EXPECT_EQ(failureOf(openRegularFile(at("missing.csv"))), "No such file or directory (os error 2)");
  EXPECT_EQ(failureOf(openRegularFile(at(""))), "Is a directory (os error 21)");
}

TEST_F(FilesTest, DeviceTargetsAreWrittenInPlace) {
  // A device is written as it is, never replaced by a file; /dev/full
  // takes no bytes and answers with its own error.
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "/dev/full is not the device here";
  EXPECT_EQ(failureOf(saveFile("/dev/full", "x")), "No space left on device (os error 28)");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_THAT(namesIn("/dev"), ::testing::Not(::testing::Contains(::testing::StartsWith(".full."))));
}

// What the user reads after "No se pudo guardar el CSV: ": a full disk and a
// folder the user may not write in are named in Spanish; any other failure
// keeps the system's description.
TEST_F(FilesTest, SaveFailureReasonsNameTheCommonCauses) {
  const auto reasonOf = [](const Status& saved) { return saved ? std::string() : saveFailureReason(saved.error()); };
  if (fs::is_character_file("/dev/full")) {
    EXPECT_EQ(reasonOf(saveFile("/dev/full", "x")), kDiskFullReason);
  }
  fs::create_directory(folder / "closed");
  fs::permissions(folder / "closed", static_cast<fs::perms>(0555));
  EXPECT_EQ(saveAsOrdinaryUser([&] { return reasonOf(saveFile(at("closed/new.csv"), "x")); }), kNoPermissionReason);
  EXPECT_EQ(reasonOf(saveFile(at("missing-folder/out.csv"), "x")), "No such file or directory (os error 2)");

  // A save that kept the complete text in a file of its own still names it.
  FileError full = systemError(ENOSPC);
  full.keptIn = ".lpr-abcdefgh.tmp";
  EXPECT_EQ(saveFailureReason(full), std::string(kDiskFullReason) + "; el texto completo quedó en .lpr-abcdefgh.tmp");
  EXPECT_EQ(full.describe(), "No space left on device; the complete text is kept in .lpr-abcdefgh.tmp (os error 28)");
}

TEST(SystemError, DescriptionEndsWithTheCode) {
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(systemError(2).describe(), "No such file or directory (os error 2)");
  EXPECT_THAT(systemError(9999).describe(), StartsWith("Unknown error 9999"));
  EXPECT_EQ((FileError{0, "out of memory"}.describe()), "out of memory");
}

}  // namespace
}  // namespace lpr::platform
