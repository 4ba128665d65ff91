// The file commands against a real file system: whole reads, exact writes,
// the failure texts, and a failed save that leaves the old file intact.
#include "host/file_commands.hpp"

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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lpr::host {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Calls readFileBytes and writeFileText directly on real files and compares the returned error
// text, the bytes on disk and the names left in the folder. Each fixture test works in its own new
// temporary folder, with spit preparing files and slurp and namesIn looking at the result without
// the code under test. Permission tests go through a child process when run as root. The working
// directory, umask and file-size limit belong to the whole process, so tests that change them set
// them back.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened also reads as an empty string, so a check for empty content
    // needs namesIn beside it to prove the file exists.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes when the function returns, so the bytes are written out before the caller goes
// on.
void spit(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sorted because directory order is unspecified and the tests compare whole lists. Names starting
// with a dot are included, so a leftover hidden temporary file shows up.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FileCommandsTest : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override {
        std::setlocale(LC_ALL, "C");  // system texts in English
        // mkdtemp replaces the six X characters inside this very buffer, so the string has to be
        // writable and holds the real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "lpr-host-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fs::permissions(folder, fs::perms::all);  // reachable by an unprivileged child
    }
    void TearDown() override {
        std::error_code ignored;
        // Permissions come back before the deletion because tests leave read-only files and
        // folders behind, and an ordinary user cannot delete entries from a folder without write
        // permission. Errors are ignored here so that cleaning up does not hide a test's own
        // result.
        fs::permissions(folder, fs::perms::all, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
            // A folder gets its permissions back before the iterator moves on and opens it.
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
    // The child works on a copy of the memory, so its text has to come back through a pipe.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "pipe failed";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The group changes first: once the user id is no longer root, the process may not change
        // its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        std::string text = save();
        // The child leaves through _exit on each path, so it does not run the parent's fixture
        // cleanup or report test results a second time.
        if (::write(pipeEnds[1], text.data(), text.size()) < 0) ::_exit(4);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    // read returns 0 once no write end is open, which is why the parent closed its own copy first;
    // otherwise this loop would wait forever.
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(count));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An empty text means the save succeeded, but a child that stopped before writing gives the
    // same, so callers also look at the files.
    return text;
}

TEST_F(FileCommandsTest, ReadsWholeFilesByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The two-byte case passes its length because a plain literal would end at the zero byte. The
    // last case is 1,048,577 bytes, one past a round size, to catch a reader that stops at a block
    // edge.
    const Case cases[] = {
        {"empty", ""},
        {"zero and 255", std::string("\x00\xff", 2)},
        {"zip signature", "PK\x03\x04"},
        {"one mebibyte and one", std::string((1 << 20) + 1, 'x')},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        spit(at("input"), testCase.bytes);
        auto outcome = readFileBytes(at("input"));
        ASSERT_TRUE(outcome.ok()) << outcome.error;
        EXPECT_EQ(std::string(outcome.value.begin(), outcome.value.end()), testCase.bytes);
    }
}

TEST_F(FileCommandsTest, ReadsFilesWhoseSizeTheSystemDoesNotKnow) {
    // Files under /proc report size 0 yet have content: the room grows.
    auto outcome = readFileBytes("/proc/self/status");
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    // The content differs from run to run, so the test looks for a field that a process status
    // file contains.
    EXPECT_THAT(std::string(outcome.value.begin(), outcome.value.end()), HasSubstr("Name:"));
}

TEST_F(FileCommandsTest, ReadFailuresCarryTheSystemTextAndCode) {
    fs::create_directory(folder / "sub");
    struct Case {
        std::string path;
        std::string expected;
    };
    // The last path holds a NUL in the middle. As a C string it would end at "bad" and name
    // another file, so it is refused with a text that carries no system code.
    const Case cases[] = {
        {at("missing.xlsx"), "No se pudo leer el archivo: No such file or directory (os error 2)"},
        {at("sub"), "No se pudo leer el archivo: Is a directory (os error 21)"},
        {at("missing-folder/a.csv"), "No se pudo leer el archivo: No such file or directory (os error 2)"},
        {at("bad") + std::string(1, '\0') + "name", "No se pudo leer el archivo: paths passed to the system cannot contain NULs"},
    };
    for (const Case& testCase : cases) {
        auto outcome = readFileBytes(testCase.path);
        EXPECT_EQ(outcome.error, testCase.expected);
    }
}

TEST_F(FileCommandsTest, ReadOfAFileLargerThanMemoryFailsWithOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the program on a failed operator new";
#endif
    // A sparse file of 1 TiB: its size is real, the memory for it is not.
    int descriptor = ::open(at("huge").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(descriptor, 0);
    // 1 << 40 is 1,099,511,627,776 bytes. The shift starts from off_t because a 32-bit int cannot
    // hold it.
    bool sparse = ::ftruncate(descriptor, off_t{1} << 40) == 0;
    ::close(descriptor);
    if (!sparse) GTEST_SKIP() << "this file system has no sparse files that large";
    // The failed allocation has to come back as an outcome like other failures, not leave the
    // function as an exception.
    EXPECT_EQ(readFileBytes(at("huge")).error, "No se pudo leer el archivo: out of memory");
}

TEST_F(FileCommandsTest, ReadsNonAsciiAndRelativePaths) {
    fs::create_directories(folder / "matrículas ñ");
    spit(folder / "matrículas ñ" / "Plantilla é.csv", "a;b\r\n");
    auto absolute = readFileBytes(at("matrículas ñ/Plantilla é.csv"));
    ASSERT_TRUE(absolute.ok()) << absolute.error;
    // Five bytes: a, semicolon, b, CR and LF, so the line ending was not converted.
    EXPECT_EQ(absolute.value.size(), 5u);

    fs::path previous = fs::current_path();
    fs::current_path(folder);
    auto relative = readFileBytes("matrículas ñ/Plantilla é.csv");
    // Put back before the assertions, since a failing ASSERT returns at once and would leave later
    // tests in a folder that is then deleted.
    fs::current_path(previous);
    ASSERT_TRUE(relative.ok()) << relative.error;
    EXPECT_EQ(relative.value, absolute.value);
}

TEST_F(FileCommandsTest, WritesExactlyTheTextOverWhateverWasThere) {
    struct Case {
        const char* name;
        std::string before;  // empty: no file yet
        std::string text;
    };
    // The short text over 4096 bytes catches a write that does not shorten the file: 4093 old
    // bytes would remain after "abc". The empty text must leave an empty file, not remove it.
    const Case cases[] = {
        {"new file", "", "No.,Plate\r\n"},
        {"short over long", std::string(4096, 'o'), "abc"},
        {"empty text over content", "old content", ""},
        {"CR LF and accents, no BOM", "x", "Matrícula,Año\r\n1,ÑANDÚ\r\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Removing a file that is not there is no error, so the first round needs no special case.
        fs::remove(at("out.csv"));
        if (!testCase.before.empty()) spit(at("out.csv"), testCase.before);
        auto outcome = writeFileText(at("out.csv"), testCase.text);
        ASSERT_TRUE(outcome.ok()) << outcome.error;
        EXPECT_EQ(slurp(at("out.csv")), testCase.text);
        EXPECT_THAT(namesIn(folder), ::testing::ElementsAre("out.csv"));  // no temporary left
    }
}

TEST_F(FileCommandsTest, WritesNonAsciiAndRelativePaths) {
    fs::create_directories(folder / "Exportación");
    ASSERT_TRUE(writeFileText(at("Exportación/lpr ñ.csv"), "1\r\n").ok());
    EXPECT_EQ(slurp(folder / "Exportación" / "lpr ñ.csv"), "1\r\n");

    fs::path previous = fs::current_path();
    fs::current_path(folder);
    auto outcome = writeFileText("Exportación/relativo.csv", "2\r\n");
    fs::current_path(previous);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    // Read through the full path, because the working directory has already been changed back.
    EXPECT_EQ(slurp(folder / "Exportación" / "relativo.csv"), "2\r\n");
}

TEST_F(FileCommandsTest, NewFilesGetTheUsualPermissionsAndOldFilesKeepTheirs) {
    // Fixes the mask so the result does not depend on who runs the tests: 0666 without the bits of
    // 022 is 0644.
    mode_t mask = ::umask(022);
    ASSERT_TRUE(writeFileText(at("new.csv"), "n").ok());
    spit(at("kept.csv"), "old");
    // This is 0640, chosen to differ from the 0644 a new file gets here, so a save that replaced
    // the file without copying its mode would be noticed.
    fs::permissions(at("kept.csv"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileText(at("kept.csv"), "new").ok());
    ::umask(mask);
    EXPECT_EQ(fs::status(at("new.csv")).permissions(), static_cast<fs::perms>(0644));
    EXPECT_EQ(fs::status(at("kept.csv")).permissions(), static_cast<fs::perms>(0640));
}

TEST_F(FileCommandsTest, WritesThroughASymbolicLinkToTheFileItNames) {
    fs::create_directory(folder / "real");
    spit(folder / "real" / "target.csv", "old");
    // The link's target is relative and resolves from the folder that holds the link, not from the
    // working directory.
    fs::create_symlink("real/target.csv", folder / "link.csv");
    ASSERT_TRUE(writeFileText(at("link.csv"), "new").ok());
    // Renaming a new file onto the link's own path would turn it into a regular file; the link has
    // to survive and the file behind it has to change.
    EXPECT_TRUE(fs::is_symlink(folder / "link.csv"));
    EXPECT_EQ(slurp(folder / "real" / "target.csv"), "new");
    EXPECT_THAT(namesIn(folder / "real"), ::testing::ElementsAre("target.csv"));
}

TEST_F(FileCommandsTest, WriteFailuresCarryTheSystemTextAndTouchNothing) {
    fs::create_directory(folder / "sub");
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {at("sub"), "No se pudo guardar el archivo: Is a directory (os error 21)"},
        {at("missing-folder/out.csv"), "No se pudo guardar el archivo: No such file or directory (os error 2)"},
        {at("out.csv") + std::string(1, '\0'), "No se pudo guardar el archivo: paths passed to the system cannot contain NULs"},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(writeFileText(testCase.path, "text").error, testCase.expected);
    }
    // The path ending in a NUL would name "out.csv" if cut there, so the lone "sub" also shows
    // that no such file was created.
    EXPECT_THAT(namesIn(folder), ::testing::ElementsAre("sub"));
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

TEST_F(FileCommandsTest, ReadOnlyFileIsRefusedAndLeftAsItWas) {
    spit(at("locked.csv"), "old content");
    // The folder itself stays writable, so a save by renaming a new file over this one would be
    // allowed by the system. The refusal has to come from the file's own mode.
    fs::permissions(at("locked.csv"), static_cast<fs::perms>(0444));
    std::string text = saveAsOrdinaryUser([&] { return writeFileText(at("locked.csv"), "new").error; });
    EXPECT_EQ(text, "No se pudo guardar el archivo: Permission denied (os error 13)");
    EXPECT_EQ(slurp(at("locked.csv")), "old content");
    EXPECT_EQ(fs::status(at("locked.csv")).permissions(), static_cast<fs::perms>(0444));
    EXPECT_THAT(namesIn(folder), ::testing::ElementsAre("locked.csv"));
}

TEST_F(FileCommandsTest, FolderWithoutWritePermissionRefusesNewFiles) {
    fs::create_directory(folder / "closed");
    spit(folder / "closed" / "open.csv", "old");
    // Writable by everyone, because the unprivileged child does not own a file made by root.
    fs::permissions(folder / "closed" / "open.csv", static_cast<fs::perms>(0666));
    // Closed last: once the folder is 0555, an ordinary user could not create open.csv in it.
    fs::permissions(folder / "closed", static_cast<fs::perms>(0555));
    std::string created = saveAsOrdinaryUser([&] { return writeFileText(at("closed/new.csv"), "x").error; });
    EXPECT_EQ(created, "No se pudo guardar el archivo: Permission denied (os error 13)");
    // A writable file in that folder is still written, in place.
    std::string replaced = saveAsOrdinaryUser([&] { return writeFileText(at("closed/open.csv"), "new").error; });
    EXPECT_EQ(replaced, "");
    EXPECT_EQ(slurp(folder / "closed" / "open.csv"), "new");
    EXPECT_THAT(namesIn(folder / "closed"), ::testing::ElementsAre("open.csv"));
}

// A full disk: a small tmpfs where the system allows mounting one, else a
// file-size limit, which fails the same write the same way for our purpose.
TEST_F(FileCommandsTest, FailedSaveOnAFullDiskKeepsTheOldFile) {
    // 256 KiB exceeds both limits used below, the 64 KiB file system and the 32 KiB file-size
    // limit, so the save fails on either path.
    const std::string text(256 * 1024, 'n');
    fs::create_directory(folder / "small");
    bool mounted = ::mount("tmpfs", at("small").c_str(), "tmpfs", 0, "size=64k") == 0;
    std::string target = at("small/out.csv");
    // Written after the mount, which would otherwise hide the file. Its 13 bytes fit under both
    // limits.
    spit(target, "old content\r\n");

    FileOutcome<Nothing> outcome;
    if (mounted) {
        outcome = writeFileText(target, text);
    } else {
        // The default action of this signal ends the process. Ignored, it lets the write fail with
        // error 27 instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Just the soft limit goes down. The hard limit stays, so an ordinary process may raise
        // the soft one again right after the save.
        limited.rlim_cur = 32 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        outcome = writeFileText(target, text);
        ::setrlimit(RLIMIT_FSIZE, &previous);
    }
    EXPECT_EQ(outcome.error, mounted ? "No se pudo guardar el archivo: No space left on device (os error 28)"
                                     : "No se pudo guardar el archivo: File too large (os error 27)");
    EXPECT_EQ(slurp(target), "old content\r\n");
    // The partly written data must be cleaned up too, not left beside the old file.
    EXPECT_THAT(namesIn(folder / "small"), ::testing::ElementsAre("out.csv"));
    // A folder that is still a mount point cannot be removed, so this comes before TearDown
    // deletes the tree.
    if (mounted) ::umount(at("small").c_str());
}

TEST_F(FileCommandsTest, DeviceTargetsAreWrittenInPlace) {
    // A device is written as it is, never replaced by a file; /dev/full
    // takes no bytes and answers with its own error.
    if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "/dev/full is not the device here";
    EXPECT_EQ(writeFileText("/dev/full", "x").error, "No se pudo guardar el archivo: No space left on device (os error 28)");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    // A temporary file for this target would lie in /dev under a name starting with ".full.", so
    // its absence shows none was left there.
    EXPECT_THAT(namesIn("/dev"), ::testing::Not(::testing::Contains(::testing::StartsWith(".full."))));
}

TEST(DescribeSystemError, EndsWithTheCode) {
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(describeSystemError(2), "No such file or directory (os error 2)");
    // An unknown number still gives a usable text in place of an empty one.
    EXPECT_THAT(describeSystemError(9999), StartsWith("Unknown error 9999"));
}

}  // namespace
}  // namespace lpr::host
