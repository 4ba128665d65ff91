// The Windows file layer against a real (Wine) file system: whole reads,
// exact saves, the system's failure texts, and failed saves that leave the
// old file intact.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/data_folder.hpp"
#include "platform/failure_reason.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"
#include "tests/test_support.hpp"
#include "platform/windows_text.hpp"

namespace lpr::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using lpr::testing::readFileText;
using lpr::testing::writeFileText;

// The size is passed along so that zero bytes in the content do not cut the text short.
std::string textOf(const FileBytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// A path as the layer takes it: UTF-8.
std::string utf8(const fs::path& path) { return toUtf8(path.wstring()); }

// Directory iteration has no fixed order, so the names are sorted before they are compared. Tests
// compare the whole listing, which also reveals any temporary file that a save leaves behind.
std::vector<std::wstring> namesIn(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

// The system's own text, trimmed, then " (os error N)".
void expectSystemDescription(const FileError& error, int code) {
  EXPECT_EQ(error.code, code);
  // back() on an empty string is undefined, so this check has to stop the helper first. It returns
  // from the helper only; the calling test goes on.
  ASSERT_FALSE(error.text.empty());
  EXPECT_EQ(std::string(" \t\n\f\r").find(error.text.back()), std::string::npos) << error.text;
  EXPECT_EQ(error.describe(), error.text + " (os error " + std::to_string(code) + ")");
}

// Each test works in a folder named after itself, so tests do not see each other's files. The
// space and the ñ in the folder's name put every path built from it through the conversion between
// UTF-8 and UTF-16.
class WindowsFiles : public ::testing::Test {
 protected:
  fs::path folder;

  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / (L"lpr files ñ " + fs::path(test->name()).wstring());
    // A run that was cut short may have left its folder behind; the tests that list the folder
    // need it to start empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // Windows refuses to delete a read-only file, and one test leaves such a file, so the
    // attributes are reset before the folder is removed.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(folder);
  }
};

TEST_F(WindowsFiles, ReadsWholeFilesByteForByteUnderAnyName) {
  // The two-byte case gives its length because its first byte is zero. The long case ends in "end"
  // after 200000 equal bytes, so a read that stops early or loses its tail shows up.
  const struct {
    const wchar_t* name;
    std::string bytes;
  } cases[] = {
      {L"empty.xlsx", ""},
      {L"two.bin", std::string("\x00\xff", 2)},
      {L"plantilla ñandú €.xlsx", "PK\x03\x04 rest"},
      {L"车牌.csv", std::string(200000, 'x') + "end"},
  };
  for (const auto& c : cases) {
    writeFileText(folder / c.name, c.bytes);
    const auto read = readWholeFile(utf8(folder / c.name), ReadableKinds::regularFilesOnly);
    ASSERT_TRUE(read) << read.error().describe();
    EXPECT_EQ(textOf(read.value()), c.bytes);
    EXPECT_EQ(fileSize(utf8(folder / c.name)), c.bytes.size());
  }
}

TEST_F(WindowsFiles, ReadFailuresCarryTheSystemTextAndCode) {
  // Windows tells the two absences apart: a missing name in an existing folder gives
  // ERROR_FILE_NOT_FOUND, while a missing folder on the way gives ERROR_PATH_NOT_FOUND.
  const auto missing = readWholeFile(utf8(folder / "missing.xlsx"));
  ASSERT_FALSE(missing);
  expectSystemDescription(missing.error(), ERROR_FILE_NOT_FOUND);

  const auto inMissingFolder = readWholeFile(utf8(folder / "nowhere" / "a.csv"));
  ASSERT_FALSE(inMissingFolder);
  expectSystemDescription(inMissingFolder.error(), ERROR_PATH_NOT_FOUND);

  const auto aFolder = readWholeFile(utf8(folder));
  ASSERT_FALSE(aFolder);
  // For a folder only the presence of a system code is required, not which one.
  EXPECT_NE(aFolder.error().code, 0);

  // The length of 7 keeps the NUL inside the path. A system call that takes a terminated string
  // would see just "a", so such a path is refused with a text of its own, without an "(os error
  // N)" ending.
  const auto withNul = readWholeFile(std::string("a\0b.csv", 7));
  ASSERT_FALSE(withNul);
  EXPECT_EQ(withNul.error().describe(), kNulInPathText);
}

TEST_F(WindowsFiles, SavesExactlyTheTextOverWhateverWasThere) {
  const fs::path target = folder / L"salida ç.csv";
  // The old content is far longer than the new, so any tail left from it would make the comparison
  // fail.
  writeFileText(target, std::string(5000, 'o'));
  const std::string text = "No.,Plate No.\r\n1,ÑÁ\r\n";
  ASSERT_TRUE(saveFile(utf8(target), text));
  EXPECT_EQ(readFileText(target), text);
  // Saving an empty text must leave an empty file, neither deleting the file nor keeping the old
  // text.
  ASSERT_TRUE(saveFile(utf8(target), ""));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(readFileText(target), "");
  EXPECT_EQ(namesIn(folder), std::vector<std::wstring>{L"salida ç.csv"});
}

// The recovery store's checks, as far as this system shows them: the
// user's own folder and files are the user's, a folder is no regular file
// and a file no folder, a private save replaces a file whole, and a read
// past its limit is refused from the size.
TEST_F(WindowsFiles, TheUsersOwnFolderAndFilesPassTheOwnerChecks) {
  const fs::path copy = folder / L"copia ñ.txt";
  ASSERT_TRUE(savePrivateFile(utf8(copy), "first"));
  ASSERT_TRUE(savePrivateFile(utf8(copy), "second"));
  EXPECT_EQ(readFileText(copy), "second");
  EXPECT_EQ(namesIn(folder), std::vector<std::wstring>{L"copia ñ.txt"});
  // "second" has 6 bytes. A folder and a missing file both give no size, so a caller cannot tell
  // these cases apart from this result alone.
  EXPECT_EQ(ownRegularFileSize(utf8(copy)), 6u);
  EXPECT_EQ(ownRegularFileSize(utf8(folder)), std::nullopt);
  EXPECT_EQ(ownRegularFileSize(utf8(folder / L"missing.txt")), std::nullopt);
  // The answer has two levels: a path that can be examined yields true or false, and one that
  // cannot yields an error. The regular file below gives false, while the missing path gives an
  // error.
  const auto isPrivate = isPrivateFolder(utf8(folder));
  ASSERT_TRUE(isPrivate) << isPrivate.error().describe();
  EXPECT_TRUE(isPrivate.value());
  EXPECT_FALSE(isPrivateFolder(utf8(copy)).value());
  EXPECT_FALSE(isPrivateFolder(utf8(folder / L"missing")));
  // The limit is one byte below the file's 6 bytes.
  EXPECT_EQ(readWholeFile(utf8(copy), ReadableKinds::regularFilesOnly, 5).error().describe(),
            "the file is larger than the 5 bytes a file may have to be read");
}

// A file or folder given to another owner (LocalSystem) fails the owner
// checks, where this system lets an owner be given.
TEST_F(WindowsFiles, AnotherOwnersFileOrFolderFailsTheOwnerChecks) {
  const fs::path file = folder / L"ajeno.txt";
  const fs::path subfolder = folder / L"ajena";
  writeFileText(file, "planted");
  fs::create_directory(subfolder);
  PSID system = nullptr;
  // The call allocates the SID, which has to be released with LocalFree on each way out after this
  // point, including the skip inside the loop.
  ASSERT_TRUE(ConvertStringSidToSidW(L"S-1-5-18", &system));
  for (const fs::path& path : {file, subfolder}) {
    // SetNamedSecurityInfoW takes a pointer to non-const text, so the name is copied into a string
    // that can be passed that way.
    std::wstring name = path.wstring();
    const DWORD given = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, system, nullptr,
                                              nullptr, nullptr);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The owner is read back because a success code from the call above does not prove that the
    // owner changed.
    const bool read = GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                            nullptr, nullptr, &descriptor) == ERROR_SUCCESS;
    // owner points into descriptor, so the comparison must come before the descriptor is freed.
    const bool changed = given == ERROR_SUCCESS && read && EqualSid(owner, system);
    LocalFree(descriptor);
    // Wine answers that it gave the owner, yet keeps the old one.
    if (!changed) {
      // GTEST_SKIP returns from the test, so the SID is released first.
      LocalFree(system);
      GTEST_SKIP() << "this system gives no file another owner";
    }
  }
  LocalFree(system);
  EXPECT_EQ(ownRegularFileSize(utf8(file)), std::nullopt);
  EXPECT_FALSE(isPrivateFolder(utf8(subfolder)).value());
  // The lock request itself must fail here; a result that merely says the lock is not held would
  // not pass.
  EXPECT_FALSE(lockFile(utf8(file)));
}

// A link is never followed: not as a copy, not as a lock, and a private
// save replaces the link, leaving the file it names.
TEST_F(WindowsFiles, LinksAreNeitherFollowedNorWrittenThrough) {
  const fs::path target = folder / L"important.xlsx";
  const fs::path link = folder / L"copia.txt";
  // This link names a file that does not exist. Opening it for creation while following the link
  // would create that file, which the check after the loop would notice.
  const fs::path dangling = folder / L"copia.lock";
  writeFileText(target, "the user's workbook");
  const auto isLink = [](const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, so without the first comparison a missing path
    // would pass for a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  };
  // Wine answers that it made the links, yet makes none.
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), 0) ||
      !CreateSymbolicLinkW(dangling.c_str(), (folder / L"created-through-the-link").c_str(), 0) || !isLink(link) ||
      !isLink(dangling)) {
    GTEST_SKIP() << "no symbolic links can be made here";
  }
  EXPECT_EQ(ownRegularFileSize(utf8(link)), std::nullopt);
  for (const fs::path& path : {link, dangling}) {
    auto lock = lockFile(utf8(path));
    // Both a failed request and a lock that is not held are accepted; what must not happen is
    // holding a lock through the link.
    EXPECT_FALSE(lock && lock.value().held()) << path;
  }
  EXPECT_FALSE(fs::exists(folder / L"created-through-the-link"));
  ASSERT_TRUE(savePrivateFile(utf8(link), "copy"));
  // The name must now belong to an ordinary file with the new text, while the workbook behind the
  // old link keeps its own.
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(readFileText(link), "copy");
  EXPECT_EQ(readFileText(target), "the user's workbook");
}

TEST_F(WindowsFiles, RelativePathsAreTakenFromTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is put back before the assertions,
  // which could leave the test early. Windows also refuses to remove a folder that is some
  // process's current one, which would make TearDown fail.
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  const auto saved = saveFile("relativa ü.csv", "a\r\n");
  const auto read = readWholeFile("relativa ü.csv");
  fs::current_path(before);
  ASSERT_TRUE(saved) << saved.error().describe();
  ASSERT_TRUE(read) << read.error().describe();
  EXPECT_EQ(textOf(read.value()), "a\r\n");
  EXPECT_EQ(readFileText(folder / L"relativa ü.csv"), "a\r\n");
}

TEST_F(WindowsFiles, UnreplaceableTargetsAreRefusedAndLeftWhole) {
  const fs::path readOnly = folder / "read-only.csv";
  writeFileText(readOnly, "old\r\n");
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  const fs::path aFolder = folder / "folder.csv";
  fs::create_directory(aFolder);

  // The targets are a read-only file, a folder with a file's name, and a file whose parent folder
  // is missing.
  for (const fs::path& target : {readOnly, aFolder, folder / "nowhere" / "new.csv"}) {
    const auto saved = saveFile(utf8(target), "new text\r\n");
    ASSERT_FALSE(saved) << utf8(target);
    EXPECT_NE(saved.error().code, 0);
    // Passing the error's own code checks only the form of the text and its ending, since the code
    // may differ between the three targets.
    expectSystemDescription(saved.error(), saved.error().code);
  }
  EXPECT_EQ(readFileText(readOnly), "old\r\n");
  EXPECT_TRUE(fs::is_empty(aFolder));
  EXPECT_EQ(namesIn(folder), (std::vector<std::wstring>{L"folder.csv", L"read-only.csv"}));
}

TEST_F(WindowsFiles, FailedProducerKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const fs::path target = folder / "keep.csv";
  writeFileText(target, "old\r\n");
  // The producer writes part of the text and then reports failure by returning false. That part
  // must not reach the target or stay in another file.
  const auto saved = saveFile(utf8(target), [](const ContentWriter& write) {
    write("half of the new text");
    return false;
  });
  ASSERT_FALSE(saved);
  EXPECT_EQ(readFileText(target), "old\r\n");
  EXPECT_EQ(namesIn(folder), std::vector<std::wstring>{L"keep.csv"});
}

TEST_F(WindowsFiles, FileWithSeveralNamesStaysTheSameFile) {
  const fs::path first = folder / "first.csv";
  const fs::path second = folder / "second.csv";
  writeFileText(first, "old text that is longer\r\n");
  // Both names now lead to one file. Swapping in a new file under the first name would leave the
  // old text under the second, so reading the new text through both shows that the content was
  // changed in place. The old text is longer, so a missing truncation would show too.
  if (!CreateHardLinkW(second.c_str(), first.c_str(), nullptr)) GTEST_SKIP() << "no hard links here";
  ASSERT_TRUE(saveFile(utf8(first), "new\r\n"));
  EXPECT_EQ(readFileText(first), "new\r\n");
  EXPECT_EQ(readFileText(second), "new\r\n");
  EXPECT_TRUE(isSameFile(utf8(first), utf8(second)));
  EXPECT_EQ(namesIn(folder), (std::vector<std::wstring>{L"first.csv", L"second.csv"}));
}

TEST_F(WindowsFiles, DevicesAreWrittenInPlaceAndRefusedAsWholeFiles) {
  // NUL accepts writes and discards them, so there is nothing to read back; only the success of
  // the save can be checked.
  EXPECT_TRUE(saveFile("NUL", "discarded"));
  const auto read = readWholeFile("NUL", ReadableKinds::regularFilesOnly);
  ASSERT_FALSE(read);
  EXPECT_THAT(read.error().describe(), HasSubstr("device"));
}

// The other side of the next test, run as a process of its own: it opens
// LPR_HOLD_FILE without sharing it, as a spreadsheet program holds an open
// file, signals LPR_HOLD_EVENT "held" and keeps the file until "release".
TEST(WindowsFileHolder, HoldsAFileWithoutSharingIt) {
  wchar_t path[MAX_PATH * 4];
  wchar_t event[128];
  // In an ordinary run these variables are not set, so the test skips itself and does not wait for
  // a partner.
  if (GetEnvironmentVariableW(L"LPR_HOLD_FILE", path, MAX_PATH * 4) == 0 ||
      GetEnvironmentVariableW(L"LPR_HOLD_EVENT", event, 128) == 0) {
    GTEST_SKIP() << "only run by SaveOfAFileAnotherProgramHoldsSaysSo";
  }
  // A share mode of 0 makes other attempts to open the file fail with a sharing violation until
  // this handle is closed.
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The events are opened by name and not created here: the other process makes them before it
  // starts this one.
  HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(event) + L" held").c_str());
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, (std::wstring(event) + L" release").c_str());
  ASSERT_TRUE(held != nullptr && release != nullptr);
  SetEvent(held);
  // The limit of 60 seconds lets this process end even if the release signal does not come.
  WaitForSingleObject(release, 60000);
  CloseHandle(file);
}

// While another process holds the CSV open without sharing it, a save fails
// with the reason the user knows, and the file keeps its text.
TEST_F(WindowsFiles, SaveOfAFileAnotherProgramHoldsSaysSo) {
  const fs::path target = folder / L"Exportación.csv";
  writeFileText(target, "old\r\n");
  // The process id in the name keeps two test runs at the same time from signalling each other's
  // events.
  const std::wstring event = L"lpr-hold-" + std::to_wstring(GetCurrentProcessId());
  // Both events are manual-reset and start unsignalled, so a signal sent before the other side
  // begins to wait is not lost.
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, (event + L" held").c_str());
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, (event + L" release").c_str());
  ASSERT_TRUE(held != nullptr && release != nullptr);
  // The holder inherits the environment, so the variables must be set before CreateProcessW. They
  // are cleared right after it, so that the holder test skips itself if it runs later in this
  // process.
  SetEnvironmentVariableW(L"LPR_HOLD_FILE", target.c_str());
  SetEnvironmentVariableW(L"LPR_HOLD_EVENT", event.c_str());
  wchar_t self[MAX_PATH * 4];
  ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH * 4), 0u);
  // The program's path is quoted because it may contain spaces. The command is kept in a
  // modifiable string because CreateProcessW may write to that buffer.
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=WindowsFileHolder.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION holder{};
  const bool started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &holder);
  SetEnvironmentVariableW(L"LPR_HOLD_FILE", nullptr);
  SetEnvironmentVariableW(L"LPR_HOLD_EVENT", nullptr);
  ASSERT_TRUE(started);
  // Waiting on the process as well ends the wait at once if the holder exits early. Index 0 is the
  // "held" event, so only WAIT_OBJECT_0 means that the file is open over there.
  HANDLE waits[] = {held, holder.hProcess};
  ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, 60000), WAIT_OBJECT_0) << "the holder did not open the file";

  const auto saved = saveFile(utf8(target), "new\r\n");
  // The holder is released and waited for before any assertion on the save. An early return would
  // leave it holding the file, and then neither the reads below nor TearDown could get at it.
  SetEvent(release);
  WaitForSingleObject(holder.hProcess, 60000);
  for (HANDLE handle : {held, release, holder.hProcess, holder.hThread}) CloseHandle(handle);

  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, ERROR_SHARING_VIOLATION);
  EXPECT_EQ(saveFailureReason(saved.error()), kFileInUseReason);
  EXPECT_EQ(readFileText(target), "old\r\n");
  EXPECT_EQ(namesIn(folder), std::vector<std::wstring>{L"Exportación.csv"});
}

TEST(WindowsFailureReason, CommonCausesAreNamedAndOthersDescribed) {
  // A lock violation gets the same reason as the sharing violation in the test above, and two
  // different codes stand for a full disk. A code without a reason of its own falls back to the
  // system's description.
  EXPECT_EQ(saveFailureReason(systemError(ERROR_LOCK_VIOLATION)), kFileInUseReason);
  EXPECT_EQ(saveFailureReason(systemError(ERROR_DISK_FULL)), kDiskFullReason);
  EXPECT_EQ(saveFailureReason(systemError(ERROR_HANDLE_DISK_FULL)), kDiskFullReason);
  EXPECT_EQ(saveFailureReason(systemError(ERROR_ACCESS_DENIED)), kNoPermissionReason);
  const FileError missing = systemError(ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(saveFailureReason(missing), missing.describe());
}

TEST(WindowsSystemError, TextsEndWithTheCodeOrSayThatThereIsNone) {
  const FileError denied = systemError(ERROR_ACCESS_DENIED);
  expectSystemDescription(denied, ERROR_ACCESS_DENIED);
  // Not only the end is trimmed: no line break may remain inside the text either.
  EXPECT_EQ(denied.text.find_first_of("\r\n"), std::string::npos);
  // 0x3FFFFFFF is 1073741823, a code for which the system has no message. FormatMessageW then
  // fails with its own error, and the description reports that error while still ending in the
  // code first asked about.
  const FileError unknown = systemError(0x3FFFFFFF);
  EXPECT_EQ(unknown.describe(), "OS Error 1073741823 (FormatMessageW() returned error " +
                                    std::to_string(ERROR_MR_MID_NOT_FOUND) + ") (os error 1073741823)");
}

}  // namespace
}  // namespace lpr::platform
