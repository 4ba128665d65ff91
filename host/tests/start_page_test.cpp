// The start page the browser is opened on: a new file only the user can
// read, named without the secret it leads to, gone when it is removed or
// dropped; its text moves on to the address and lets nothing break out.
#include "host/browser/start_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lpr::host {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// The 64 letters after the # play the secret part; the first test searches the page's path for
// exactly this run.
const std::string kAddress = "http://127.0.0.1:4711/index.html#" + std::string(64, 'a');

class StartPageTest : public ::testing::Test {
 protected:
  // The process id keeps test runs going on side by side out of each other's folder. TearDown
  // removes the folder with whatever a failed test left in it.
  fs::path folder = fs::temp_directory_path() / ("lpr-start-page-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(folder); }
  void TearDown() override { fs::remove_all(folder); }
};

TEST_F(StartPageTest, IsANewFileOnlyTheUserCanReadThatLeadsToTheAddress) {
  std::optional<StartPage> page = StartPage::create(folder.string(), kAddress);
  ASSERT_TRUE(page);
  EXPECT_EQ(fs::path(page->path()).parent_path(), folder);
  EXPECT_THAT(fs::path(page->path()).filename().string(),
              MatchesRegex("quorel-lpr-" + std::to_string(::getpid()) + "-[0-9a-f]{16}\\.html"));
  EXPECT_THAT(page->path(), Not(HasSubstr(std::string(64, 'a'))));
  // lstat reports a symbolic link as the link itself, so a link in place of a real file would fail
  // the S_ISREG check.
  struct stat info {};
  ASSERT_EQ(::lstat(page->path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream in(page->path());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_THAT(text, HasSubstr("content=\"0;url=" + kAddress + "\""));
  EXPECT_THAT(text, HasSubstr("location.replace('" + kAddress + "')"));
  EXPECT_EQ(page->address(), "file://" + page->path());
}

TEST_F(StartPageTest, GoesWhenRemovedOrDroppedAndOnlyOnce) {
  std::optional<StartPage> first = StartPage::create(folder.string(), kAddress);
  ASSERT_TRUE(first);
  const std::string firstPath = first->path();
  // Moving out of the optional leaves it engaged, so the reset below runs the moved-from page's
  // destructor while the file must stay.
  StartPage moved = std::move(*first);
  first.reset();  // the moved-from page owns nothing
  EXPECT_TRUE(fs::exists(firstPath));
  moved.remove();
  EXPECT_FALSE(fs::exists(firstPath));
  moved.remove();

  // The path is copied out of the inner block, because the page itself ends there and its
  // destructor has to delete the file.
  std::string secondPath;
  {
    std::optional<StartPage> second = StartPage::create(folder.string(), kAddress);
    ASSERT_TRUE(second);
    secondPath = second->path();
  }
  EXPECT_FALSE(fs::exists(secondPath));
}

TEST_F(StartPageTest, IsNotMadeWhereTheFolderCannotTakeIt) {
  EXPECT_FALSE(StartPage::create((folder / "missing").string(), kAddress));
}

TEST(StartPageText, LetsNoAddressBreakOut) {
  // Six characters could end an attribute, a tag or a script string: ' " < > & and the backslash.
  // Each becomes one character reference, and the & of those references is not escaped again.
  const std::string text = startPageText("http://x/'\"<>&\\");
  EXPECT_THAT(text, HasSubstr("http://x/&#39;&quot;&lt;&gt;&amp;&#92;"));
  EXPECT_THAT(text, Not(HasSubstr("x/'")));
}

}  // namespace
}  // namespace lpr::host
