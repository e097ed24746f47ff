// Where kesh finds the article files: the folder on the command line, else the
// current folder, else the issue beside the program; one line and status 1 when a
// folder cannot serve, before any screen is taken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/issue_folder.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunKesh;
using testing_support::TempDir;

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

// One line on standard error, and nothing on standard output.
void ExpectOneLine(const testing_support::ProcessResult& result, const std::string& line) {
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.err, "kesh: " + line + "\n");
  EXPECT_EQ(result.out, "");
}

// A three-line article 1.1 in a folder of its own.
class IssueFolder : public ::testing::Test {
 protected:
  void SetUp() override { issue_.Write("article.1_1", "one\r\ntwo\r\nthree\r\n"); }
  TempDir issue_, elsewhere_;
};

TEST_F(IssueFolder, TheNamedFolderIsRead) {
  auto result = RunKesh(
      {"--headless", "--keys", "enter snap:open esc esc", "--snap-dir", "snaps", issue_.path()},
      elsewhere_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  // The snapshot folder was named from where kesh started, not from the issue.
  const nlohmann::json snap = ReadJson(elsewhere_.path() + "/snaps/open.json");
  EXPECT_EQ(snap["where"], "pager");
  EXPECT_EQ(snap["pager"]["LineCount"], 3);
}

TEST_F(IssueFolder, ScriptAndSnapshotNamesAreTakenFromTheStartingFolder) {
  std::ofstream(elsewhere_.path() + "/open.keys") << "enter snap:open esc esc";
  auto result = RunKesh({"--headless", "--script=open.keys", "--snap-dir=out", issue_.path()},
                        elsewhere_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(elsewhere_.path() + "/out/open.json"));
  EXPECT_FALSE(fs::exists(issue_.path() + "/out"));
}

TEST_F(IssueFolder, TheCurrentFolderComesFirst) {
  auto result =
      RunKesh({"--headless", "--keys", "enter snap:open esc esc", "--snap-dir", elsewhere_.path()},
              issue_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadJson(elsewhere_.path() + "/open.json")["pager"]["LineCount"], 3);
}

TEST_F(IssueFolder, AFolderWithoutArticlesFallsBackToTheIssueBesideTheProgram) {
  // Run from its build folder, kesh reads the source tree's issue.
  auto result = RunKesh(
      {"--headless", "--keys", "enter snap:open esc esc", "--snap-dir", issue_.path() + "/snaps"},
      elsewhere_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  int lines = 0;
  std::ifstream article(std::string(KESH_SOURCE_DIR) + "/issue/article.1_1", std::ios::binary);
  for (char ch; article.get(ch);) lines += ch == '\r';
  EXPECT_EQ(ReadJson(issue_.path() + "/snaps/open.json")["pager"]["LineCount"], lines);
}

TEST_F(IssueFolder, OnlyTheNamesOfTheMenusItemsCount) {
  // A blank slot's name, a folder under an article's name and a name beyond the
  // menu are no article files.
  elsewhere_.Write("article.3_3", "blank slot\r\n");
  elsewhere_.Write("article.6_1", "beyond\r\n");
  elsewhere_.Write("article.1_8", "beyond\r\n");
  fs::create_directory(elsewhere_.path() + "/article.2_1");
  ExpectOneLine(RunKesh({"--list", elsewhere_.path()}),
                "no article files (article.1_1 to article.5_7) in '" + elsewhere_.path() + "'");
}

TEST_F(IssueFolder, FoldersThatCannotServeGiveOneLineAndStatusOne) {
  const std::string file = elsewhere_.Write("plain", "text");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{elsewhere_.path()},
       "no article files (article.1_1 to article.5_7) in '" + elsewhere_.path() + "'"},
      {{"--headless", "--keys", "esc", elsewhere_.path()},
       "no article files (article.1_1 to article.5_7) in '" + elsewhere_.path() + "'"},
      {{"--terminal", file}, "'" + file + "' is not a folder"},
      {{"--list", elsewhere_.path() + "/none"},
       "cannot open the folder '" + elsewhere_.path() + "/none': No such file or directory"},
      {{"--cat", "1.1", "--", "-x\x1b[2J"},
       "cannot open the folder '-x\\x1b[2J': No such file or directory"},
  };
  for (const Case& c : cases) ExpectOneLine(RunKesh(c.args, issue_.path()), c.line);
}

TEST_F(IssueFolder, AFolderThatCannotBeReadGivesOneLine) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  // Neither listed nor searched; listed but not searched.
  for (const mode_t mode : {0000, 0444}) {
    ::chmod(issue_.path().c_str(), mode);
    ExpectOneLine(RunKesh({"--list", issue_.path()}),
                  "cannot read the folder '" + issue_.path() + "': Permission denied");
  }
  ::chmod(issue_.path().c_str(), 0700);
}

// A folder that can be listed but not searched: each name in it is refused, as for
// anyone but root in a folder of mode 0444.
int Unsearchable(const char* path, struct stat* info) {
  if (std::string(path).find("/article.") != std::string::npos) {
    errno = EACCES;
    return -1;
  }
  return ::stat(path, info);
}

TEST_F(IssueFolder, AFolderThatCanBeListedButNotSearchedGivesItsReason) {
  std::string folder, error;
  EXPECT_FALSE(app::FindIssueFolder(issue_.path(), &folder, &error, Unsearchable));
  EXPECT_EQ(error, "cannot read the folder '" + issue_.path() + "': Permission denied");
  EXPECT_EQ(folder, "");
}

TEST_F(IssueFolder, OneFolderAtMost) {
  auto result = RunKesh({issue_.path(), elsewhere_.path()});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "kesh: unexpected argument '" + elsewhere_.path() + "'\n");
}

}  // namespace
