// Where the reading left off: the state file's text, read back exactly or not at
// all, and the keeper that reads it at the start and writes it whole, which leaves
// alone any file it cannot read as its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hosts/common/resume_state.h"
#include "hosts/files/resume_file.h"
#include "support/articles.h"
#include "support/headless.h"

namespace {

using hosts::ItemPlace;
using hosts::ResumeState;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Binary mode keeps every byte as it stands, so two readings can be compared exactly. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ResumeState Example() {
  ResumeState state;
  state.folder = "/srv/issues/kesh 2";
  state.last = ItemPlace{2, 3};
  state.last_line = 40;
  state.stamps[{2, 3}] = {7640, 1798941186617619156};
  state.stamps[{1, 1}] = {4510, -5};
  state.marks[{2, 3}] = {{'a', 43}, {'Z', 0}};
  state.marks[{1, 1}] = {{'q', 65535}};
  return state;
}

// Writes a full state to text and parses it back, comparing the whole. The second parse shows that
// a folder alone is enough: last place, stamps and marks may all be absent.
TEST(ResumeText, ReadsBackWhatItWrote) {
  const ResumeState state = Example();
  ResumeState read;
  std::string why;
  ASSERT_TRUE(hosts::ParseResumeText(hosts::ResumeText(state), &read, &why)) << why;
  EXPECT_EQ(read, state);
  EXPECT_TRUE(
      hosts::ParseResumeText(hosts::ResumeText(ResumeState{"/x", {}, 0, {}, {}}), &read, &why));
}

TEST(ResumeText, ReadsNothingOfATextItDidNotWrite) {
  // The good text is needed for one case alone: dropping its last byte, so that only the end of
  // the last line is missing.
  const std::string good = hosts::ResumeText(Example());
  // Two lines that open most of the cases, so that what makes such a text fail is what is added
  // after them.
  const std::string head = "kesh reading place 1\nfolder /f\n";
  // The version is compared as a whole number: 10 is another version, though it begins with 1. The
  // numbers just past a limit matter most: 65536 is one more than a line can be, and
  // 9798941186617619156 would fit an unsigned 64-bit number but not a signed one, whose greatest
  // is 9223372036854775807.
  struct Case {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "is corrupt"},
      {"kesh reading place 2\nfolder /f\n", "is from another version"},
      {"kesh reading place 10\n", "is from another version"},
      {good.substr(0, good.size() - 1), "is corrupt"},  // cut short in its last line
      {"kesh reading place 1\n", "is corrupt"},         // no folder
      {head + "folder /g\n", "is corrupt"},
      {head + "last 2.3 40\n", "is corrupt"},  // a place without its article's stamp
      {head + "article 2.3 1 2\nlast 2.3 40\nlast 2.3 41\n", "is corrupt"},
      {head + "article 3.3 1 2\n", "is corrupt"},  // a blank slot
      {head + "article 6.1 1 2\n", "is corrupt"},
      {head + "article 2.3 1 2\nlast 2.3 65536\n", "is corrupt"},
      {head + "article 2.3 1 2\nlast 2.3 -1\n", "is corrupt"},
      {head + "article 2.3 x 2\n", "is corrupt"},
      {head + "article 2.3 1 9798941186617619156\n", "is corrupt"},  // past 64 bits
      {head + "article 2.3 1 2\nmark 2.3 1 4\n", "is corrupt"},
      {head + "article 2.3 1 2\nmark 2.3 ab 4\n", "is corrupt"},
      {head + "article 2.3 1 2\nmark 2.3 a 4\nmark 2.3 a 5\n", "is corrupt"},
      {head + "article 2.3 1 2\n\n", "is corrupt"},
      {head + "hello\n", "is corrupt"},
      {std::string("\x00\x01\x02", 3), "is corrupt"},
  };
  for (const Case& c : cases) {
    ResumeState read;
    std::string why;
    EXPECT_FALSE(hosts::ParseResumeText(c.text, &read, &why)) << c.text;
    // The reason is checked as well as the refusal, because a file from another version must not
    // be reported as a corrupt one.
    EXPECT_EQ(why, c.why) << c.text;
  }
}

// The name starts with the folder's last part, for a person looking through the state folder, but
// depends on the whole path: two folders both called issue get different names, and the same
// folder gets the same name on each call.
TEST(ResumeText, NamesAFileForEachFolderAndFindsTheStateFolder) {
  const std::string a = hosts::ResumeFileName("/home/ann/issue");
  EXPECT_EQ(a.rfind("issue-", 0), 0u) << a;
  EXPECT_NE(a, hosts::ResumeFileName("/home/bob/issue"));
  EXPECT_EQ(a, hosts::ResumeFileName("/home/ann/issue"));
  // A path can hold characters that would split the file name or disturb a terminal when it is
  // printed; none of them may pass into the name.
  const std::string odd = hosts::ResumeFileName("/x/a b/../\n\x1b[31m");
  EXPECT_EQ(odd.find_first_of("/\n\x1b "), std::string::npos) << odd;
  // Many file systems allow a name of 255 bytes, so a folder's 300 must be cut; the limit held
  // here is 80.
  EXPECT_LE(hosts::ResumeFileName("/" + std::string(300, 'x')).size(), 80u);
  EXPECT_EQ(hosts::ResumeFolder("/s", "/h"), "/s/kesh");
  // A relative first path is passed over just as a null one is, and the home folder is used
  // instead. With neither there is no folder to name, and the result is empty.
  EXPECT_EQ(hosts::ResumeFolder("relative", "/h"), "/h/.local/state/kesh");
  EXPECT_EQ(hosts::ResumeFolder(nullptr, "/h"), "/h/.local/state/kesh");
  EXPECT_EQ(hosts::ResumeFolder(nullptr, nullptr), "");
}

// The keeper runs in an issue folder of its own, as the reader does.
class ResumeKeeper : public ::testing::Test {
 protected:
  // The working folder is saved before the body changes it. `real_` is the path with its links
  // resolved, and both the keeper and the file name are given it, so that `path_` is the file the
  // keeper uses. `folder_` is only named here, not made.
  ResumeKeeper() : previous_(fs::current_path()) {
    issue_.Write("article.2_3", testing_support::NumberedLines(100));
    real_ = fs::canonical(issue_.path()).string();
    fs::current_path(real_);
    folder_ = state_.path() + "/kesh";
    path_ = folder_ + "/" + hosts::ResumeFileName(real_);
  }
  // The working folder belongs to the whole process, so it is put back for the tests that follow.
  // This runs before the members are destroyed, while the issue folder still exists.
  ~ResumeKeeper() override { fs::current_path(previous_); }

  // The reader paging 2.3 at `top`, and back at the menu.
  static view::ReaderView Paging(std::uint16_t top) {
    view::ReaderView reader{};
    reader.screen = view::Screen::Pager;
    reader.menu.category = 2;
    for (auto& item : reader.menu.item) item = 1;
    reader.menu.item[1] = 3;
    // The view holds only a pointer, so the bytes must outlive this call, hence static. They are
    // the line count, low byte first: 100, as many lines as the article has.
    static const std::uint8_t text[2] = {100, 0};
    reader.pager.buffer = text;
    reader.pager.top_line = top;
    return reader;
  }
  // The selection is moved to item 1, so a run does not start on the article under test. The
  // buffer is cleared because no text is open at the menu.
  static view::ReaderView AtMenu() {
    view::ReaderView reader = Paging(0);
    reader.screen = view::Screen::Menu;
    reader.pager.buffer = nullptr;
    reader.menu.item[1] = 1;
    return reader;
  }
  static hosts::Finder NewFinder() {
    return hosts::Finder([](int, int, std::vector<std::uint8_t>*) { return false; });
  }

  // One run that reads 2.3 down to `top`; what it said at the end.
  std::string ReadTo(std::uint16_t top) {
    // Each run has its own keeper and finder, so only the state file can carry anything to the
    // next. Start comes first and Finish last; Finish returns what there is to tell the user,
    // empty when all went well.
    hosts::ResumeKeeper keeper(folder_, real_);
    hosts::Finder finder = NewFinder();
    keeper.Start(AtMenu(), &finder);
    keeper.Follow(Paging(top), finder);
    keeper.Follow(AtMenu(), finder);
    return keeper.Finish(finder);
  }

  // What the next run offers at the start: the hint, empty for nothing.
  std::string Offered() {
    hosts::ResumeKeeper keeper(folder_, real_);
    hosts::Finder finder = NewFinder();
    keeper.Start(AtMenu(), &finder);
    view::ReaderView there = AtMenu();
    // The hint is asked for with 2.3 selected, the article that ReadTo pages.
    there.menu.item[1] = 3;
    return finder.OfferHint(there);
  }

  TempDir issue_, state_;
  fs::path previous_;
  std::string real_, folder_, path_;
};

TEST_F(ResumeKeeper, TheNextRunOffersTheLastArticleAtItsLine) {
  EXPECT_EQ(Offered(), "");
  EXPECT_EQ(ReadTo(40), "");
  EXPECT_EQ(Offered(), "Enter: continue \"Mode 13h Magic\" at line 41");
  // The folder is the owner's alone.
  struct stat info;
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// The article gains a line between the runs, so it no longer matches the stamp kept with the
// place, and the old line number is not offered.
TEST_F(ResumeKeeper, AnArticleChangedSinceForgetsItsLine) {
  ReadTo(40);
  issue_.Write("article.2_3", testing_support::NumberedLines(101));
  EXPECT_EQ(Offered(), "");
}

TEST_F(ResumeKeeper, AFileItCannotReadAsItsOwnIsLeftAloneAndSaidOnceAtTheEnd) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* said;
  } cases[] = {
      {"corrupt", [](const std::string& p) { std::ofstream(p) << "rubbish\n"; }, "is corrupt"},
      {"another version",
       [](const std::string& p) { std::ofstream(p) << "kesh reading place 9\nwhatever\n"; },
       "is from another version"},
      {"too large",
       [](const std::string& p) {
         // The first line is a valid one, so it is the 71680 bytes after it that make the file too
         // large.
         std::ofstream(p) << "kesh reading place 1\n" << std::string(70 * 1024, '#') << "\n";
       },
       "is too large"},
      {"a link", [](const std::string& p) { fs::create_symlink("/etc/passwd", p); }, "is a link"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder"},
      {"another folder's",
       [](const std::string& p) {
         std::ofstream(p) << "kesh reading place 1\nfolder /elsewhere\n";
       },
       "belongs to another folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state folder is emptied for each case, or the link or folder made by one would stand in
    // the way of the next.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    c.make(path_);
    // The status of the path itself is asked for, not of what it points to; otherwise the link
    // would count as a regular file and its target would be read.
    const bool is_file = fs::is_regular_file(fs::symlink_status(path_));
    const std::string before = is_file ? ReadAll(path_) : "";
    // The reading goes on: nothing is offered, and the run ends as ever.
    EXPECT_EQ(Offered(), "");
    const std::string said = ReadTo(40);
    EXPECT_EQ(said, "kesh: where you left off is not kept: " + path_ + " " + c.said);
    EXPECT_EQ(said.find('\n'), std::string::npos);
    if (is_file) {
      EXPECT_EQ(ReadAll(path_), before);
    }
    // Replacing the path with a new file would also destroy a link or a folder, so its kind is
    // checked after the run.
    EXPECT_EQ(fs::is_symlink(path_), std::string(c.what) == "a link");
    EXPECT_EQ(fs::is_directory(fs::symlink_status(path_)), std::string(c.what) == "a folder");
  }
}

TEST_F(ResumeKeeper, AStateFolderThatCannotBeUsedIsSaidOnceAndNothingElseChanges) {
  // A file stands where the state folder would go: nothing can be read there.
  std::ofstream(folder_) << "in the way";
  EXPECT_EQ(ReadTo(40),
            "kesh: where you left off is not kept: " + path_ + " cannot be read: Not a directory");
  EXPECT_EQ(ReadAll(folder_), "in the way");
  EXPECT_EQ(Offered(), "");
  // A link to nowhere stands there: nothing can be written.
  fs::remove(folder_);
  // The link's target does not exist, so this run gets past the reading and fails at the writing,
  // with the other message. Only the start of it is compared, which leaves the system's reason
  // free.
  fs::create_symlink(state_.path() + "/nowhere", folder_);
  const std::string said = ReadTo(40);
  EXPECT_EQ(said.rfind("kesh: cannot keep where you left off: " + path_, 0), 0u) << said;
  EXPECT_EQ(said.find('\n'), std::string::npos);
  EXPECT_FALSE(fs::exists(state_.path() + "/nowhere"));
}

// The first keeper is finished and gone before the second starts. Marks are set after Start,
// handed over through Follow and written by Finish; in the second run Start alone must put them
// into the new finder.
TEST_F(ResumeKeeper, MarksAreKeptWithTheArticle) {
  {
    hosts::ResumeKeeper keeper(folder_, real_);
    hosts::Finder finder = NewFinder();
    keeper.Start(AtMenu(), &finder);
    finder.SetMarks({{ItemPlace{2, 3}, {{'a', 12}, {'b', 30}}}});
    keeper.Follow(Paging(5), finder);
    EXPECT_EQ(keeper.Finish(finder), "");
  }
  hosts::ResumeKeeper keeper(folder_, real_);
  hosts::Finder finder = NewFinder();
  keeper.Start(AtMenu(), &finder);
  const auto marks = finder.Marks();
  ASSERT_EQ(marks.count(ItemPlace{2, 3}), 1u);
  EXPECT_EQ(marks.at(ItemPlace{2, 3}).at('a'), 12);
  EXPECT_EQ(marks.at(ItemPlace{2, 3}).at('b'), 30);
}

TEST(ResumeHeadless, AHeadlessRunNeitherReadsNorWritesTheState) {
  TempDir state, issue;
  issue.Write("article.1_1", testing_support::NumberedLines(50));
  // The variable points the child process at an empty folder, so anything it wrote there would
  // show. It is removed again before the checks.
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  const auto again = testing_support::RunKesh(
      {"--headless", "--keys", "enter down down esc esc", issue.path()}, "", "");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(fs::is_empty(state.path()));
}

}  // namespace
