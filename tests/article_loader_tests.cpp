// The loader: file names, line counts, the 65,520-byte limit, what a failed load
// leaves, and files that must not open. Each input is then paged without harm.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "dispatch/program.h"
#include "machine/host.h"
#include "machine/testing.h"
#include "reader_state/menu_state.h"
#include "support/articles.h"
#include "support/headless.h"
#include "viewer/article_loader.h"
#include "viewer/text_buffer.h"

namespace {

using testing_support::RunOptions;
using testing_support::TempDir;

// Calls the loader directly, in a folder of its own, with the menu on a given item.
class Loader : public ::testing::Test {
 protected:
  // The loader is tested on relative file names, so the current directory is moved into the
  // temporary folder after the program's own setup. The old path is saved first because TearDown
  // must go back to it before dir_ is destroyed.
  void SetUp() override {
    machine::PowerOn();
    kesh::LoadProgram();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Selects the article through the menu state, since LoadArticle takes no arguments. Both numbers
  // count from 1, while CurrentItem is indexed from 0: Load(3, 4) stores 4 in CurrentItem[2].
  bool Load(int category, int item) {
    kesh::MenuState.CurrentCategory = static_cast<std::uint8_t>(category);
    kesh::MenuState.CurrentItem[category - 1] = static_cast<std::uint8_t>(item);
    return kesh::LoadArticle();
  }
  static int Lines() { return kesh::StoredLineCount(kesh::ArticleBuffer); }
  // Copies n bytes from just behind the two count bytes. The caller must give n because the buffer
  // has no terminator; a zero byte within the range is kept.
  static std::string Text(std::size_t n) {
    return std::string(reinterpret_cast<char*>(kesh::ArticleBuffer + 2), n);
  }

  TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(Loader, ProgramLoadClearsTheBufferALongArticleFilled) {
  // A file of full capacity leaves nonzero bytes right up to the last text byte, so a partial
  // clear would be seen.
  dir_.Write("article.1_1", std::string(kesh::ArticleCapacity, 'x'));
  ASSERT_TRUE(Load(1, 1));
  kesh::LoadProgram();
  EXPECT_TRUE(std::all_of(std::begin(kesh::ArticleBuffer), std::end(kesh::ArticleBuffer),
                          [](std::uint8_t byte) { return byte == 0; }));
}

TEST_F(Loader, NamesTheFileAfterTheCurrentItem) {
  for (int c = 1; c <= 5; ++c) {
    for (int i = 1; i <= 7; ++i) {
      // These two slots are refused even when their files exist, which leaves 33 names to try.
      if (c == 3 && (i == 3 || i == 4)) continue;
      const std::string name = "article." + std::to_string(c) + "_" + std::to_string(i);
      // Each file holds its own name, so the text check proves that this file was opened and not
      // merely that the name was built correctly.
      dir_.Write(name, name + "\r\n");
      ASSERT_TRUE(Load(c, i)) << name;
      EXPECT_STREQ(kesh::ArticleFileName, name.c_str());
      EXPECT_EQ(Text(name.size()), name);
    }
  }
}

TEST_F(Loader, CountsEveryCrAndNothingElse) {
  struct Case {
    const char* name;
    std::string bytes;
    int lines;
  } cases[] = {
      {"empty", "", 0},
      {"no CR", "just words", 0},
      {"LF only", "a\nb\nc\n", 0},
      {"CR CR LF", "a\r\r\nb\r\n", 3},
      {"CR last", "a\r\nb\r", 2},
      {"last line unended", "a\r\nb\r\nno end", 2},
      {"bare CRs", "\r\r\r\r", 4},
  };
  // The text is compared as well as the count, so a loader that normalised line ends or appended a
  // missing CR would fail here.
  for (const Case& c : cases) {
    dir_.Write("article.1_1", c.bytes);
    ASSERT_TRUE(Load(1, 1)) << c.name;
    EXPECT_EQ(Lines(), c.lines) << c.name;
    EXPECT_EQ(Text(c.bytes.size()), c.bytes) << c.name;
  }
}

TEST_F(Loader, ReadsAtMost65520Bytes) {
  for (std::size_t size : {65519u, 65520u, 65521u, 70000u}) {
    std::string bytes(size, 'x');
    // A CR at offsets 0, 100, 200 and so on makes the count the kept size divided by 100, rounded
    // up. For 70,000 bytes it must be 656, the CRs up to offset 65,500, and not the 700 in the
    // file.
    for (std::size_t i = 0; i < size; i += 100) bytes[i] = '\r';
    dir_.Write("article.1_1", bytes);
    ASSERT_TRUE(Load(1, 1)) << size;
    const std::size_t kept = std::min<std::size_t>(size, 65520);
    EXPECT_EQ(Lines(), static_cast<int>((kept + 99) / 100)) << size;
    // The end is an offset into the buffer, so it includes the two count bytes: 65,522 for any
    // file at or over the limit. This is what tells 65,521 bytes from 65,520, as both give 656
    // lines.
    EXPECT_EQ(kesh::ArticleTextEnd, 2 + kept);
    EXPECT_EQ(Text(kept), bytes.substr(0, kept));
  }
}

TEST_F(Loader, ShortArticleLeavesTheLongerOnesBytesBehindIt) {
  dir_.Write("article.1_1", testing_support::NumberedLines(300));
  dir_.Write("article.1_2", "one\r\ntwo\r\nsix\r\n");
  ASSERT_TRUE(Load(1, 1));
  const std::string long_text = Text(3000);
  ASSERT_TRUE(Load(1, 2));
  EXPECT_EQ(Lines(), 3);
  EXPECT_EQ(Text(15), "one\r\ntwo\r\nsix\r\n");
  // From text byte 15 on, the longer article is still there. Code that reads the buffer must
  // therefore stop at ArticleTextEnd and can't look for cleared bytes.
  EXPECT_EQ(Text(3000).substr(15), long_text.substr(15));
  // Loading again must start the count afresh: 3, not 6, and none of the CRs left over from the
  // longer article.
  ASSERT_TRUE(Load(1, 2));
  EXPECT_EQ(Lines(), 3);
}

TEST_F(Loader, FailuresLeaveTheBufferExactlyAsItWas) {
  dir_.Write("article.1_1", "kept\r\n");
  dir_.Write("article.3_3", "never opened\r\n");
  dir_.Write("article.3_4", "never opened\r\n");
  dir_.Write("article.2_2", "unreadable\r\n");
  std::filesystem::create_directory(dir_.path() + "/article.2_3");
  // An ordinary open of a FIFO for reading waits until a writer appears. Nothing writes here, so
  // the load must also return without blocking.
  ASSERT_EQ(::mkfifo((dir_.path() + "/article.2_4").c_str(), 0600), 0);
  ASSERT_TRUE(Load(1, 1));
  // The snapshot takes in the count bytes and everything behind the text, so even a stray write
  // past the article's end is caught.
  std::vector<std::uint8_t> before(kesh::ArticleBuffer,
                                   kesh::ArticleBuffer + sizeof kesh::ArticleBuffer);
  const std::size_t end_before = kesh::ArticleTextEnd;

  struct Case {
    const char* name;
    int category, item;
  } cases[] = {{"blank slot 3", 3, 3},
               {"blank slot 4", 3, 4},
               {"missing", 5, 7},
               {"directory", 2, 3},
               {"fifo", 2, 4}};
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.category, c.item)) << c.name;
    EXPECT_EQ(std::memcmp(before.data(), kesh::ArticleBuffer, before.size()), 0) << c.name;
    EXPECT_EQ(kesh::ArticleTextEnd, end_before) << c.name;
  }
  // The file itself is good and only one read is made to fail. The second load of the same item
  // shows that the failure doesn't persist.
  machine::FailNextReadForTesting();
  EXPECT_FALSE(Load(2, 2)) << "read error";
  EXPECT_EQ(std::memcmp(before.data(), kesh::ArticleBuffer, before.size()), 0);
  EXPECT_TRUE(Load(2, 2)) << "a later load succeeds as usual";
}

// Whatever the file holds, it pages without a crash, a hang or a write outside the
// screen, and the menu comes back with the selection as it was.
TEST(LoaderAndPager, BadInputPagesSafely) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(1996);
  std::string binary(5000, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  // The escape string passes its length, 16, because it ends in a zero byte that construction from
  // a plain C string would drop.
  const std::string cases[] = {
      "",
      std::string(3000, 'w'),
      "lf\nonly\n",
      "a\r\r\nb",
      "end\r",
      std::string(65520, 'q'),
      std::string(65520, '\r'),
      std::string(70000, '\r'),
      binary,
      std::string("\x1B[2J\x1B]0;title\x07\xFF\x00", 16),
  };
  for (const std::string& bytes : cases) {
    TempDir dir;
    dir.Write("article.2_1", bytes);
    RunOptions options;
    options.directory = dir.path();
    // One step right from the starting selection reaches article.2_1. The menu is captured before
    // Enter and again after the first Esc, so the two snapshots can be compared whole; the second
    // Esc ends the run.
    auto run = testing_support::RunScript(
        "right snap:menu enter snap:open end snap:end pgup up up home pgdn down pgdn snap:moved "
        "esc snap:back esc",
        options);
    ASSERT_EQ(run.status, 0) << bytes.size();
    EXPECT_EQ(run["open"].json["where"], "pager");
    EXPECT_EQ(run["back"].screen, run["menu"].screen);
    EXPECT_EQ(run["back"].json["menu"], run["menu"].json["menu"]);
  }
}

TEST(LoaderAndPager, EveryLineOfTheLongestTextCanBeReached) {
  TempDir dir;
  dir.Write("article.1_1", std::string(65520, '\r'));
  RunOptions options;
  options.directory = dir.path();
  auto run =
      testing_support::RunScript("enter end snap:end pgup snap:pgup up snap:up esc esc", options);
  // The last page starts 21 lines before the end, at 65,520 - 21 = 65,499, and Page Up takes off
  // another 21. These values lie close to the 16-bit limit of 65,535, where signed or overflowing
  // arithmetic would go wrong.
  EXPECT_EQ(run["end"].json["pager"]["LineCount"], 65520);
  EXPECT_EQ(run["end"].json["pager"]["TopLine"], 65499);
  // A CR's partner byte is passed over, so 21 rows of bare CRs would need 42 more
  // bytes than the last page holds: the render stops at the text's last byte.
  EXPECT_EQ(run["end"].json["pager"]["TextPos"], 65522);
  EXPECT_EQ(run["pgup"].json["pager"]["TopLine"], 65478);
  EXPECT_EQ(run["up"].json["pager"]["TopLine"], 65477);
}

}  // namespace
