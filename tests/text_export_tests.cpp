// --list and --cat: the issue as UTF-8 text, byte for byte what the pager shows, and
// refused wherever the reader refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "data/cp437.h"
#include "support/headless.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunKesh;
using testing_support::TempDir;

// Googletest builds a new fixture for each test, so every test starts with an issue folder of its
// own and sees no file another test wrote.
class TextExport : public ::testing::Test {
 protected:
  TempDir issue_;
};

// The expected glyphs are those of a code page 437 chart, written down here.
TEST_F(TextExport, CatShowsEveryByteAsThePagerDoes) {
  // `bytes` is a std::string so that a case can hold a NUL: given the length 3, "a\0b" keeps all
  // its bytes, where the bare literal would end after the a.
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"CR LF ends a line", "one\r\ntwo\r\n", "one\ntwo\n"},
      {"a TAB stays", "a\tb\r\n", "a\tb\n"},
      {"a NUL is a blank cell", std::string("a\0b", 3), "a b"},
      {"ESC and the CSI after it are glyphs", "\x1b[2J\x1b]0;x\x07", "←[2J←]0;x•"},
      {"control codes are their pictures", "\x01\x02\x03\x04\x05\x06\x08\x0b\x0c\x0e\x0f",
       "☺☻♥♦♣♠◘♂♀♫☼"},
      {"codes 10h to 1Fh", "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1c\x1d\x1e\x1f",
       "►◄↕‼¶§▬↨↑↓→∟↔▲▼"},
      {"a lone LF is its glyph", "a\nb", "a◙b"},
      {"the byte after a CR is its LF, whatever it is", "a\rxb\r\r\nc", "a\nb\n◙c"},
      {"a CR at the very end", "a\r", "a\n"},
      {"DEL and the upper half", "\x7f\x80\x9b\xb0\xb1\xb2\xdb\xe1\xe3\xf8\xfb\xfe\xff",
       "⌂Ç¢░▒▓█ßπ°√■\u00a0"},
  };
  // The CR case, traced: in "a\rxb\r\r\nc" the first CR ends "a" and takes the x with it, the
  // second ends "b" and takes the third CR, so the LF left over has no CR before it and shows as ◙
  // ahead of the c.
  for (const Case& c : cases) {
    // Item 2.3 lives in article.2_3, so each case replaces the file that the one before it left.
    issue_.Write("article.2_3", c.bytes);
    auto result = RunKesh({"--cat", "2.3", issue_.path()});
    EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
    EXPECT_EQ(result.out, c.text) << c.what;
    EXPECT_EQ(result.err, "") << c.what;
  }
}

TEST_F(TextExport, CatGivesTheLinesOfThePagersFirstPage) {
  const std::string bundled = std::string(KESH_SOURCE_DIR) + "/issue";
  // The keys must lead to the item given to --cat below: right goes from the first menu to the
  // second, and two downs reach its third item.
  auto page = testing_support::RunScript("right down down enter snap:page esc esc",
                                         {.vga = true, .directory = bundled});
  auto result = RunKesh({"--cat", "2.3", bundled});
  ASSERT_EQ(result.status, 0) << result.err;
  std::size_t at = 0;
  for (int row = 1; row <= 21; ++row) {
    const std::size_t end = result.out.find('\n', at);
    // The test has to stop here: with npos, `end + 1` would wrap to 0 and the search would start
    // again at the first line.
    ASSERT_NE(end, std::string::npos);
    std::string shown;
    for (int column = 1; column <= 78; ++column) {
      // The snapshot holds code page 437 bytes, so each is turned into UTF-8 before it can be
      // compared with what --cat wrote.
      shown += tools::EncodeUtf8(kesh::data::Cp437ToUnicode[page["page"].Char(row, column)]);
    }
    // Blanks are dropped from `shown` only down to this line's length in bytes, so blanks that end
    // the file's own line are still compared.
    std::string line = result.out.substr(at, end - at);
    // The pager fills the rest of a row with blanks.
    while (shown.size() > line.size() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(line, shown) << "row " << row;
    at = end + 1;
  }
}

// The file is 65526 bytes long: the first 65520 come out, the six of "beyond" do not, and the cut
// is no error, nor does it add a line end.
TEST_F(TextExport, CatStopsWhereTheLoaderStops) {
  issue_.Write("article.1_1", std::string(65520, 'x') + "beyond");
  auto result = RunKesh({"--cat", "1.1", issue_.path()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string(65520, 'x'));
}

TEST_F(TextExport, CatRefusesWhatTheReaderRefuses) {
  issue_.Write("article.1_1", "one\r\n");
  // Slot 3.3 has a file and 3.4 has none, yet both must get the same answer: the menu decides
  // before the folder is looked at.
  issue_.Write("article.3_3", "a blank slot's file\r\n");
  // A folder and a FIFO stand where articles belong. Opening a FIFO to read normally waits for a
  // writer, and none comes here, so a reader that opened it that way would hang instead of
  // refusing.
  fs::create_directory(issue_.path() + "/article.1_2");
  ::mkfifo((issue_.path() + "/article.1_3").c_str(), 0600);
  const std::string in = issue_.path() + "/";
  // An item must match as a whole: "1.10" is not 1.1 with something after it, and the ESC in
  // "1.1\x1b" is written out as four plain characters in the message.
  struct Case {
    std::string item;
    std::string line;
  } cases[] = {
      {"3.3", "item 3.3 is a blank slot of the menu"},
      {"3.4", "item 3.4 is a blank slot of the menu"},
      {"6.1", "no item '6.1' in the menu: items are 1.1 to 5.7"},
      {"1.8", "no item '1.8' in the menu: items are 1.1 to 5.7"},
      {"0.1", "no item '0.1' in the menu: items are 1.1 to 5.7"},
      {"1.10", "no item '1.10' in the menu: items are 1.1 to 5.7"},
      {"11", "no item '11' in the menu: items are 1.1 to 5.7"},
      {"1.1\x1b", "no item '1.1\\x1b' in the menu: items are 1.1 to 5.7"},
      {"1.2", "'" + in + "article.1_2' is not a regular file"},
      {"1.3", "'" + in + "article.1_3' is not a regular file"},
      {"1.4", "cannot open '" + in + "article.1_4': No such file or directory"},
  };
  for (const Case& c : cases) {
    auto result = RunKesh({"--cat", c.item, issue_.path()});
    // Status 1 is for an item that cannot be shown; a wrong command line gives 2, as
    // TakesNoOptionOfARun expects.
    EXPECT_EQ(result.status, 1) << c.item;
    EXPECT_EQ(result.err, "kesh: " + c.line + "\n");
    EXPECT_EQ(result.out, "") << c.item;
  }
}

TEST_F(TextExport, ListNamesEveryItemWithItsTitleAndSize) {
  issue_.Write("article.1_1", std::string(4510, 'e'));
  // An empty file is still there: it is listed with size 0, not as missing.
  issue_.Write("article.2_3", "");
  fs::create_directory(issue_.path() + "/article.5_7");
  ASSERT_EQ(::mkfifo((issue_.path() + "/article.4_1").c_str(), 0600), 0);
  auto result = RunKesh({"--list"}, issue_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines;
  std::string line;
  // Whatever follows the last LF stays in `line`, which is how the check after the loop can tell
  // an unended last line.
  for (char ch : result.out) {
    if (ch != '\n') {
      line += ch;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  EXPECT_EQ(line, "") << "the list ends with a line end";
  // Five menus of seven items, in order, so item m.n is at 7 * (m - 1) + (n - 1): 2.3 at 9, 5.7 at
  // 34. The indexing below relies on this count.
  ASSERT_EQ(lines.size(), 35u);
  // The titles as the bundled issue's menu shows them.
  EXPECT_EQ(lines[0], "1.1  Editorial        4510");
  EXPECT_EQ(lines[1], "1.2  The Staff        missing");
  EXPECT_EQ(lines[9], "2.3  Mode 13h Magic   0");
  // A blank slot keeps its line, with the number alone, so the items after it stay at their
  // places.
  EXPECT_EQ(lines[16], "3.3");
  EXPECT_EQ(lines[17], "3.4");
  EXPECT_EQ(lines[18], "3.5  Night Shift      missing");
  EXPECT_EQ(lines[21], "4.1  A Short History  not a file") << "a FIFO";
  EXPECT_EQ(lines[34], "5.7  Tiny Tools       not a file");
}

TEST_F(TextExport, TakesNoOptionOfARun) {
  // Item 1.1 can be read, so a refusal below comes from the options and not from the issue.
  issue_.Write("article.1_1", "one\r\n");
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--list", "--cat", "1.1"}, "options --list and --cat exclude each other"},
      {{"--list", "--headless"}, "option --list takes no other option, only a folder"},
      {{"--cat", "1.1", "--terminal"}, "option --cat takes no other option, only a folder"},
      {{"--cat", "1.1", "--no-vga"}, "option --cat takes no other option, only a folder"},
      {{"--list", "--record", "x"}, "option --list takes no other option, only a folder"},
      {{"--cat"}, "option --cat needs a value"},
  };
  for (const Case& c : cases) {
    auto result = RunKesh(c.args, issue_.path());
    EXPECT_EQ(result.status, 2) << c.line;
    EXPECT_EQ(result.err, std::string("kesh: ") + c.line + "\n");
  }
}

}  // namespace
