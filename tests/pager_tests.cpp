// The pager: its window, the render's rules for CR, TAB and the frame, the keys with
// their ignored cases, and the progress bar.
#include <gtest/gtest.h>

#include <cstring>

#include "data/screens.h"
#include "support/articles.h"
#include "support/headless.h"

namespace {

using testing_support::CrLfLines;
using testing_support::NumberedLines;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::Snapshot;
using testing_support::TempDir;

// Pages article 1.1 holding `text` with the keys, snapping after each key.
class Pager : public ::testing::Test {
 protected:
  // Enter opens article 1.1 because the menu starts on category 1, item 1. Snapshot k0 is the page
  // at entry and k1 onward follow the keys, so {"end", "up"} becomes "enter snap:k0 end snap:k1 up
  // snap:k2 esc snap:menu esc". The first Esc leaves the pager and the second the menu. A second
  // call in the same test overwrites the article file.
  RunResult Page(const std::string& text, const std::vector<std::string>& keys) {
    dir_.Write("article.1_1", text);
    std::string script = "enter snap:k0";
    for (std::size_t i = 0; i < keys.size(); ++i)
      script += " " + keys[i] + " snap:k" + std::to_string(i + 1);
    script += " esc snap:menu esc";
    RunOptions options;
    options.directory = dir_.path();
    return testing_support::RunScript(script, options);
  }

  // Counts the filled cells of the progress bar, 0 to 78, and fails on a cell that is neither
  // filled (0xB2 in 0x38) nor a white blank.
  static int BarCells(const Snapshot& s) {
    int cells = 0;
    for (int c = 1; c <= 78; ++c) {
      if (s.Char(23, c) == 0xB2) {
        EXPECT_EQ(s.Attr(23, c), 0x38);
        ++cells;
      } else {
        EXPECT_EQ(s.Char(23, c), ' ');
        EXPECT_EQ(s.Attr(23, c), 0x0F);
      }
    }
    return cells;
  }

  // The text row r of the window, trailing blanks removed.
  static std::string Row(const Snapshot& s, int r) {
    std::string text = s.Text(r, 1, 78);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an empty
    // string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // Use this on snapshots taken inside the pager: once it is closed json["pager"] is null and has
  // no line to convert.
  static int TopLine(const Snapshot& s) { return s.json["pager"]["TopLine"]; }
  static int BottomLine(const Snapshot& s) { return s.json["pager"]["BottomLine"]; }

  TempDir dir_;
};

TEST_F(Pager, WindowKeepsRowZeroAndTakesItsFrameFromTheMenuImage) {
  auto run = Page(NumberedLines(30), {});
  const Snapshot& s = run["k0"];
  EXPECT_EQ(s.json["where"], "pager");
  EXPECT_EQ(std::memcmp(s.screen.data(), kesh::MenuImage, 160), 0) << "row 0 is the menu's";
  for (int r = 1; r <= 21; ++r) {
    EXPECT_EQ(s.Char(r, 0), kesh::MenuImage[160 * r]);
    EXPECT_EQ(s.Char(r, 79), kesh::MenuImage[160 * r + 158]);
    for (int c = 1; c <= 78; ++c) ASSERT_EQ(s.Attr(r, c), 0x03) << r << "," << c;
  }
  // Rows 22 and 24 are compared separately because row 23 between them holds the progress bar, not
  // the image's category bar.
  EXPECT_EQ(std::memcmp(s.screen.data() + 3520, kesh::MenuImage + 3520, 160), 0) << "row 22";
  EXPECT_EQ(std::memcmp(s.screen.data() + 3840, kesh::MenuImage + 3840, 160), 0) << "row 24";
  EXPECT_EQ(Row(s, 1), "line 0");
  EXPECT_EQ(Row(s, 21), "line 20");
}

TEST_F(Pager, ProgressBarFollowsTheBottomLine) {
  struct Case {
    int lines;
    std::vector<std::string> keys;
    std::vector<int> cells;  // at entry, then after each key
  } cases[] = {
      {22, {"down"}, {76, 78}},
      {100, {"end", "up"}, {16, 78, 77}},
      {277, {"pgdn"}, {5, 11}},
      {3, {}, {78}},
      {0, {}, {78}},
  };
  // With 22 lines the first page stops one line short, at 76 cells, and Down brings in the last
  // line and fills all 78. Texts that fit the window, the empty one included, start with a full
  // bar.
  for (const Case& c : cases) {
    auto run = Page(NumberedLines(c.lines), c.keys);
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_EQ(BarCells(run["k" + std::to_string(i)]), c.cells[i])
          << c.lines << " lines, step " << i;
    }
  }
  // The first page ends at 21 lines and each Down adds one, so 29 of them reach 50 of 100 lines
  // and half the bar, 39 of 78 cells.
  std::vector<std::string> downs(29, "down");
  auto run = Page(NumberedLines(100), downs);
  EXPECT_EQ(BottomLine(run["k29"]), 50);
  EXPECT_EQ(BarCells(run["k29"]), 39);
}

TEST_F(Pager, LongLinesWrapAtTheFrame) {
  // The lengths lie just below, at and just above the 78 columns between the frame edges.
  const std::string l77(77, 'a'), l78(78, 'b'), l79(79, 'c');
  auto run = Page(CrLfLines({l77, "x", l78, "y", l79, "z"}), {});
  const Snapshot& s = run["k0"];
  EXPECT_EQ(Row(s, 1), l77);
  EXPECT_EQ(Row(s, 2), "x");
  EXPECT_EQ(Row(s, 3), l78);
  EXPECT_EQ(Row(s, 4), "") << "the CR after 78 characters blanks the whole next row";
  EXPECT_EQ(Row(s, 5), "y");
  // The 79th character wraps to row 7. The CR then ends a row that already holds text, so no blank
  // row comes before "z", unlike after the line of exactly 78.
  EXPECT_EQ(Row(s, 6), std::string(78, 'c'));
  EXPECT_EQ(Row(s, 7), "c");
  EXPECT_EQ(Row(s, 8), "z");
}

TEST_F(Pager, TabsAreEightBlanksThatWrapLikeCharacters) {
  // A TAB at column 75 fills 75-78 and 1-4 of the next row; at column 71 it ends at 78.
  auto run = Page(CrLfLines({std::string(74, 'a') + "\tX", std::string(70, 'b') + "\tY"}), {});
  const Snapshot& s = run["k0"];
  EXPECT_EQ(Row(s, 1), std::string(74, 'a'));
  // Four of the eight blanks fall on this row, which puts X in column 5.
  EXPECT_EQ(s.Text(2, 1, 5), "    X");
  EXPECT_EQ(Row(s, 3), std::string(70, 'b'));
  // This TAB ends exactly at column 78, so Y starts the next row with no blank before it.
  EXPECT_EQ(s.Text(4, 1, 1), "Y");
}

TEST_F(Pager, TheByteAfterACrIsNeverShown) {
  auto run = Page(std::string("one\rXtwo\r\r\nthree\r\n"), {});
  const Snapshot& s = run["k0"];
  // The X right after the CR is dropped just as an LF would be, so the row starts at "two".
  EXPECT_EQ(Row(s, 1), "one");
  EXPECT_EQ(Row(s, 2), "two");
  // CR CR LF: the first CR ends the row, the second is passed over, the LF shows.
  EXPECT_EQ(s.Char(3, 1), 0x0A);
  EXPECT_EQ(s.Text(3, 2, 5), "three");
  // LineCount counts every CR, also the one that was passed over: four here, though the text shows
  // on three rows.
  EXPECT_EQ(s.json["pager"]["LineCount"], 4);
}

TEST_F(Pager, LfOnlyTextIsOneLongWrappedLine) {
  auto run = Page("alpha\nbeta\n", {"down", "pgdn", "up", "pgup", "end"});
  const Snapshot& s = run["k0"];
  // Lines are counted by CR, so a text without one has a count of 0, and its LFs appear as
  // characters in the row.
  EXPECT_EQ(s.json["pager"]["LineCount"], 0);
  EXPECT_EQ(s.Text(1, 1, 11), "alpha\nbeta\n");
  EXPECT_EQ(BarCells(s), 78);
  // The first four keys are the moving ones, which do nothing on a text this short; the fifth is
  // End, which must give the same page again.
  for (int k = 1; k <= 4; ++k)
    EXPECT_EQ(run["k" + std::to_string(k)].screen, s.screen) << "key " << k;
  EXPECT_EQ(run["k5"].screen, s.screen);
}

TEST_F(Pager, ContinuingPgDnRunsAheadOfTheLinesShown) {
  // Lines 3 and 7 take two rows: the first page shows lines 0-18.
  auto run = Page(NumberedLines(100, {3, 7}), {"pgdn", "up"});
  EXPECT_EQ(Row(run["k0"], 21), "line 18");
  EXPECT_EQ(Row(run["k1"], 1), "line 19");
  EXPECT_EQ(BottomLine(run["k1"]), 42);
  EXPECT_EQ(TopLine(run["k1"]), 21);
  EXPECT_EQ(Row(run["k2"], 1), "line 20");
}

TEST_F(Pager, EndCannotShowLinesPushedOutByAWrappedLine) {
  auto run = Page(NumberedLines(40, {30}), {"end", "pgdn", "down"});
  const Snapshot& end = run["k1"];
  EXPECT_EQ(TopLine(end), 19);
  EXPECT_EQ(Row(end, 1), "line 19");
  EXPECT_EQ(Row(end, 21), "line 38");
  EXPECT_EQ(run["k2"].screen, end.screen);
  EXPECT_EQ(run["k3"].screen, end.screen);
}

TEST_F(Pager, PgUpStepsBackAPageButNotAboveLineZero) {
  // From line 43: 43 -> 22 -> 1 -> 0; Up at line 0 is ignored.
  std::vector<std::string> keys = {"pgdn", "pgdn", "pgdn", "pgup", "pgup", "pgup", "up"};
  auto run = Page(NumberedLines(200), keys);
  // Here the three PgUps land exactly on 0, since 63 is three pages of 21. The second run starts
  // from 43, so its last step, 1 - 21, has to stop at 0.
  const int expected[] = {0, 21, 42, 63, 42, 21, 0, 0};
  for (int k = 0; k <= 7; ++k)
    EXPECT_EQ(TopLine(run["k" + std::to_string(k)]), expected[k]) << "step " << k;

  auto steps = Page(NumberedLines(200), {"pgdn", "pgdn", "down", "pgup", "pgup", "pgup", "up"});
  EXPECT_EQ(TopLine(steps["k3"]), 43);
  EXPECT_EQ(TopLine(steps["k4"]), 22);
  EXPECT_EQ(TopLine(steps["k5"]), 1);
  EXPECT_EQ(TopLine(steps["k6"]), 0);
  EXPECT_EQ(steps["k7"].screen, steps["k6"].screen);
}

TEST_F(Pager, PgDnThatReachesTheLastPageGoesToItsFirstLine) {
  auto run = Page(NumberedLines(50), {"pgdn", "pgdn", "pgdn"});
  EXPECT_EQ(BottomLine(run["k1"]), 42);
  EXPECT_EQ(TopLine(run["k2"]), 29);
  EXPECT_EQ(Row(run["k2"], 1), "line 29");
  EXPECT_EQ(run["k3"].screen, run["k2"].screen);
}

TEST_F(Pager, ShortTextsIgnoreTheMovingKeysAndRedrawOnHomeAndEnd) {
  // 21 lines fill the window exactly and are the longest text of unwrapped lines that does not
  // scroll.
  auto run = Page(NumberedLines(21),
                  {"pgup", "up", "pgdn", "down", "home", "end", "enter", "f1", "space"});
  for (int k = 1; k <= 9; ++k)
    EXPECT_EQ(run["k" + std::to_string(k)].screen, run["k0"].screen) << k;
  EXPECT_EQ(BottomLine(run["k0"]), 21);
  EXPECT_EQ(BarCells(run["k0"]), 78);
}

TEST_F(Pager, AShortTextReadsAtMostItsBudget) {
  // 3 short lines: (3 - 0) * 80 - 1 = 239 bytes are read at most, the three CRs
  // among them (their LFs are passed over unread); the rest shows blanks.
  auto run = Page("a\r\nb\r\nc\r\n" + std::string(400, 'Z'), {});
  const Snapshot& s = run["k0"];
  // The 6 bytes taken off are the three letters and three CRs, which leaves 233 for the Z run.
  const int z_read = 239 - 6;
  // The 9 bytes of the three short lines include their LFs: these do not use up the budget but
  // still move the position on.
  EXPECT_EQ(s.json["pager"]["TextPos"], 2 + 9 + z_read);
  EXPECT_EQ(Row(s, 4), std::string(78, 'Z'));
  EXPECT_EQ(Row(s, 5), std::string(78, 'Z'));
  // Two full rows take 156 of the 233, so the third holds 77 and ends one column short of the
  // frame.
  EXPECT_EQ(Row(s, 6), std::string(z_read - 156, 'Z'));
  for (int r = 7; r <= 21; ++r) EXPECT_EQ(Row(s, r), "") << r;
}

TEST_F(Pager, PastTheTextTheWindowIsBlank) {
  // A long article first, then a short one: nothing of the long one shows.
  dir_.Write("article.1_2", NumberedLines(300));
  dir_.Write("article.1_1", "short\r\n");
  RunOptions options;
  options.directory = dir_.path();
  // Article 1.2 is opened first, so its 21 full rows have been on the screen before 1.1 is drawn
  // over them.
  auto both = testing_support::RunScript("down enter esc up enter snap:short esc esc", options);
  const Snapshot& s = both["short"];
  EXPECT_EQ(Row(s, 1), "short");
  for (int r = 2; r <= 21; ++r) EXPECT_EQ(Row(s, r), "") << r;
}

TEST_F(Pager, EscReturnsToTheSameMenu) {
  dir_.Write("article.2_3", NumberedLines(60));
  RunOptions options;
  options.directory = dir_.path();
  // The selection is moved to 2.3 before the visit, so a return to the menu's opening state would
  // not pass for the same menu.
  auto run = testing_support::RunScript(
      "v right down down snap:before enter pgdn down end esc snap:after esc", options);
  EXPECT_EQ(run["after"].json["where"], "menu");
  EXPECT_EQ(run["after"].json["menu"], run["before"].json["menu"]);
  EXPECT_EQ(run["after"].screen, run["before"].screen);
  EXPECT_EQ(run["after"].json["pager"], nullptr);
  EXPECT_EQ(run["after"].json["cursor_hidden"], true);
}

TEST_F(Pager, AVisitToThePagerDoesNotBreakTheSequence) {
  dir_.Write("article.1_1", NumberedLines(5));
  RunOptions options;
  options.directory = dir_.path();
  // The x is typed inside the pager. If it counted as a wrong letter, r u s would not complete the
  // v i begun in the menu and the run would not reach the briefing.
  auto run = testing_support::RunScript("v i enter pgdn x esc r u s snap:game v esc", options);
  EXPECT_EQ(run["game"].json["where"], "briefing");
}

}  // namespace
