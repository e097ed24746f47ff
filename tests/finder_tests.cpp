// Search, marks and going to a line: matching the text as the pager shows it, the
// pager's keys that bring a line to the top, and the finder that a host puts in
// front of the reader, checked against the reader itself and a headless replay of
// the keys it typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/finder.h"
#include "hosts/common/line_keys.h"
#include "hosts/common/page_layout.h"
#include "hosts/common/text_match.h"
#include "machine/machine.h"
#include "support/aided_run.h"
#include "support/articles.h"
#include "support/headless.h"

namespace {

using hosts::TextMatch;
using testing_support::AidedRun;
namespace scan = machine::scan;

std::vector<TextMatch> Find(const std::string& text, const std::u32string& pattern) {
  return hosts::FindMatches(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                            pattern);
}

TEST(TextMatch, MatchesTheGlyphsThePagerShowsWithCaseOnlyForACapital) {
  struct Case {
    const char* why;
    std::string text;
    std::u32string pattern;
    std::vector<TextMatch> found;
  };
  const Case cases[] = {
      {"small letters match either case", "The cat\r\nthe CAT\r\n", U"cat", {{0, 4, 3}, {1, 4, 3}}},
      {"a capital asks for the case", "The cat\r\nthe CAT\r\n", U"CAT", {{1, 4, 3}}},
      {"a capital anywhere counts", "the Cat and the cat\r\n", U"tHe", {}},
      {"82h shows as e acute", "caf\x82 au lait\r\n", U"café", {{0, 0, 4}}},
      {"90h is its capital", "CAF\x90\r\n", U"café", {{0, 0, 4}}},
      {"an accented capital asks for the case", "caf\x82\r\n", U"CAFÉ", {}},
      {"Greek folds too (E2h is capital gamma)", "\xE2\r\n", U"γ", {{0, 0, 1}}},
      {"a TAB is blank", "a\tb\r\n", U"a b", {{0, 0, 3}}},
      {"no match runs over a line end", "ab\r\ncd\r\n", U"bc", {}},
      {"the byte after a CR is no part of a line", "ab\rXcd\r\n", U"Xc", {}},
      {"matches do not overlap", "aaaa\r\n", U"aa", {{0, 0, 2}, {0, 2, 2}}},
      {"an empty pattern finds nothing", "abc\r\n", U"", {}},
      {"bytes after the last CR are the last line", "a\r\nzed", U"zed", {{1, 0, 3}}},
      // x CR CR LF y: line 1 starts at the LF, line 2 (two past the second CR) at y,
      // inside line 1, and is passed over.
      {"lines are numbered as the pager counts CRs", "x\r\r\ny\r\nz\r\n", U"z", {{3, 0, 1}}},
      {"a line inside the one before is not searched twice", "x\r\r\ny\r\n", U"y", {{1, 1, 1}}},
      {"the symbols below 20h are their glyphs", "\x03 love\r\n", U"♥", {{0, 0, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.text, c.pattern), c.found) << c.why;
}

TEST(TextMatch, FoldsEveryCapitalCodePage437ShowsAndNothingElse) {
  // Pairs read off the code page's chart: the capital and its small letter.
  const std::pair<char32_t, char32_t> pairs[] = {
      {U'A', U'a'}, {U'Z', U'z'}, {U'Ç', U'ç'}, {U'Ä', U'ä'}, {U'Å', U'å'},
      {U'É', U'é'}, {U'Æ', U'æ'}, {U'Ö', U'ö'}, {U'Ü', U'ü'}, {U'Ñ', U'ñ'},
      {U'Γ', U'γ'}, {U'Σ', U'σ'}, {U'Φ', U'φ'}, {U'Θ', U'θ'}, {U'Ω', U'ω'},
  };
  for (auto [capital, small] : pairs) {
    EXPECT_EQ(hosts::FoldCase(capital), small);
    EXPECT_EQ(hosts::FoldCase(small), small);
    EXPECT_TRUE(hosts::HasCapital(std::u32string(1, capital)));
    EXPECT_FALSE(hosts::HasCapital(std::u32string(1, small)));
  }
  for (char32_t other : {U'×', U'ß', U'1', U'░', U'µ', U'π', U' '})
    EXPECT_EQ(hosts::FoldCase(other), other);
}

// The reader's pager as it is after `keys` in article 1.1.
struct PagerAt {
  view::ReaderView reader;
  std::vector<std::uint8_t> screen;
};

class LineKeys : public ::testing::Test {
 protected:
  testing_support::TempDir dir;

  PagerAt After(const std::vector<std::uint8_t>& keys) {
    AidedRun run;
    run.Press(scan::Enter);
    for (std::uint8_t key : keys) run.Press(key);
    run.Stop("at").Run(dir.path());
    return {run["at"].reader, run["at"].screen};
  }
};

TEST_F(LineKeys, BringEveryKindOfLineToTheTopFromAnyPlace) {
  // Lines 3, 7, 30 and 200 take two rows, so a PgDn runs ahead of its top line.
  dir.Write("article.1_1", testing_support::NumberedLines(500, {3, 7, 30, 200}));
  const std::vector<std::uint8_t> starts[] = {
      {}, {scan::PgDn, scan::PgDn}, {scan::End}, {scan::Down, scan::Down, scan::Down}};
  for (const std::vector<std::uint8_t>& start : starts) {
    const PagerAt from = After(start);
    for (int line : {0, 1, 20, 21, 42, 100, 203, 300, 478, 479, 499}) {
      std::vector<std::uint8_t> keys = start;
      const std::vector<std::uint8_t> way =
          hosts::KeysToLine(from.reader.pager, hosts::PageSettled(from.reader.pager),
                            static_cast<std::uint16_t>(line));
      keys.insert(keys.end(), way.begin(), way.end());
      const PagerAt there = After(keys);
      const int top = line < 479 ? line : 479;
      EXPECT_EQ(there.reader.pager.top_line, top) << "to " << line << " after " << start.size();
      EXPECT_TRUE(hosts::PageSettled(there.reader.pager)) << line;
      // The screen's first text row starts with that line.
      std::string row;
      for (int c = 1; c <= 9; ++c) row += static_cast<char>(there.screen[160 + 2 * c]);
      const std::string name = "line " + std::to_string(top);
      EXPECT_EQ(row.substr(0, name.size()), name) << line;
      EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(row[name.size()]))) << line;
    }
  }
}

TEST(LineKeysCount, AreTheFewestThePagersKeysAllow) {
  // Worked out by hand from the pager's key table on a text of 500 lines.
  struct Case {
    int top;
    bool settled;
    int line;
    std::size_t count;
    std::vector<std::uint8_t> keys;  // where only one way is that short
  };
  const Case cases[] = {
      {0, true, 0, 0, {}},
      {0, true, 1, 1, {scan::Down}},
      {0, true, 479, 1, {scan::End}},
      {0, true, 499, 1, {scan::End}},
      {0, true, 478, 2, {scan::End, scan::Up}},
      {100, true, 0, 1, {scan::Home}},
      // A PgDn short of the last page may show another line at the top, so a way
      // never ends with one: PgDn PgDn PgUp, or Down PgDn Up.
      {0, true, 21, 3, {}},
      {42, false, 42, 2, {}},
      {0, true, 105, 7, {}},
  };
  for (const Case& c : cases) {
    view::PagerLines pager{};
    pager.paging = true;
    pager.line_count = 500;
    pager.top_line = static_cast<std::uint16_t>(c.top);
    pager.bottom_line = static_cast<std::uint16_t>(c.top + 21);
    const auto keys = hosts::KeysToLine(pager, c.settled, static_cast<std::uint16_t>(c.line));
    EXPECT_EQ(keys.size(), c.count) << c.top << " to " << c.line;
    if (!c.keys.empty()) {
      EXPECT_EQ(keys, c.keys) << c.top << " to " << c.line;
    }
    if (!keys.empty()) {
      EXPECT_NE(keys.back(), scan::PgDn) << c.top << " to " << c.line;
    }
  }
}

TEST(LineKeysCount, AShortTextNeedsNoKeys) {
  for (int count : {0, 1, 20, 21}) {
    view::PagerLines pager{};
    pager.line_count = static_cast<std::uint16_t>(count);
    pager.bottom_line = static_cast<std::uint16_t>(count);
    EXPECT_TRUE(hosts::KeysToLine(pager, true, 15).empty()) << count;
    EXPECT_EQ(hosts::ReachableTop(static_cast<std::uint16_t>(count), 15), 0) << count;
  }
}

// An issue of three articles with a word in several places.
class Finder : public ::testing::Test {
 protected:
  Finder() {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) lines.push_back("line " + std::to_string(i));
    lines[5] = "the Palette is here";
    lines[120] = "a palette again";
    lines[180] = "PALETTE loud";
    dir.Write("article.1_1", testing_support::CrLfLines(lines));
    dir.Write("article.1_2", testing_support::CrLfLines({"nothing to see"}));
    std::vector<std::string> other = lines;
    other[5] = "line 5";
    other[120] = "line 120";
    other[180] = "line 180";
    other[41] = "mode 13h palette";
    dir.Write("article.2_3", testing_support::CrLfLines(other));
    dir.Write("article.4_1", testing_support::CrLfLines({"intro", "Mode 13h again"}));
  }

  hosts::Finder NewFinder() const {
    const std::string folder = dir.path();
    return hosts::Finder([folder](int c, int i, std::vector<std::uint8_t>* bytes) {
      return hosts::ReadArticleFile(folder, c, i, bytes);
    });
  }

  // The cells a highlight covers, as the screen's characters.
  static std::string Lit(const testing_support::AidedStop& stop) {
    std::string text;
    for (const hosts::CellSpan& span : stop.highlight)
      text += stop.Text(span.row, span.column, span.count);
    return text;
  }

  testing_support::TempDir dir;
};

TEST_F(Finder, SearchesForwardAndBackAndSaysWhereItIs) {
  hosts::Finder finder = NewFinder();
  AidedRun run;
  run.Press(scan::Enter).Type(U"/pal").Stop("typing").Type(U"ette\n").Stop("first");
  run.Type(U"n").Stop("second").Type(U"n").Stop("third").Type(U"n").Stop("wrapped");
  run.Type(U"N").Stop("back").Press(scan::Down).Stop("moved");
  run.Run(dir.path(), &finder);

  EXPECT_EQ(run["typing"].prompt, "/pal");
  struct Expected {
    const char* stop;
    std::string message;
    int top;
    int row, column;
    std::string lit;
  };
  const Expected expected[] = {
      // Line 5 is in view at the start: nothing moves.
      {"first", "1/3", 0, 6, 5, "Palette"},
      {"second", "2/3", 120, 1, 3, "palette"},
      // Line 180 lies in the last page, whose top is 179.
      {"third", "3/3", 179, 2, 1, "PALETTE"},
      {"wrapped", "1/3 · from the top again", 5, 1, 5, "Palette"},
      {"back", "3/3 · from the bottom again", 179, 2, 1, "PALETTE"},
  };
  for (const Expected& e : expected) {
    const auto& stop = run[e.stop];
    EXPECT_EQ(stop.prompt, "") << e.stop;
    EXPECT_EQ(stop.message, e.message) << e.stop;
    EXPECT_EQ(stop.reader.pager.top_line, e.top) << e.stop;
    ASSERT_EQ(stop.highlight.size(), 1u) << e.stop;
    EXPECT_EQ(stop.highlight[0].row, e.row) << e.stop;
    EXPECT_EQ(stop.highlight[0].column, e.column) << e.stop;
    EXPECT_EQ(Lit(stop), e.lit) << e.stop;
  }
  // The next key takes the highlight and the message away.
  EXPECT_TRUE(run["moved"].highlight.empty());
  EXPECT_EQ(run["moved"].message, "");
}

TEST_F(Finder, ACapitalMatchesCaseAndAMissLeavesTheWindowAlone) {
  hosts::Finder finder = NewFinder();
  AidedRun run;
  run.Press(scan::Enter).Press(scan::Down).Type(U"/PALETTE\n").Stop("loud");
  run.Type(U"/zebra\n").Stop("missed").Type(U"/pal\x1b").Stop("cancelled");
  run.Type(U"?\b").Stop("backspaced").Type(U"/é\b\bx").Stop("closed");
  run.Run(dir.path(), &finder);
  EXPECT_EQ(run["loud"].message, "1/1");
  EXPECT_EQ(run["loud"].reader.pager.top_line, 179);
  EXPECT_EQ(run["missed"].message, "not found");
  EXPECT_EQ(run["missed"].screen, run["loud"].screen);
  // Esc and a Backspace on an empty prompt close the prompt, not the article.
  for (const char* stop : {"cancelled", "backspaced"}) {
    EXPECT_EQ(run[stop].prompt, "") << stop;
    EXPECT_EQ(run[stop].reader.screen, view::Screen::Pager) << stop;
    EXPECT_EQ(run[stop].screen, run["loud"].screen) << stop;
  }
  // After the prompt closed, x went to the program, which ignores it.
  EXPECT_EQ(run["closed"].reader.screen, view::Screen::Pager);
}

TEST_F(Finder, MarksAndTheJumpBackWorkAsInLess) {
  hosts::Finder finder = NewFinder();
  AidedRun run;
  run.Press(scan::Enter);
  for (int i = 0; i < 10; ++i) run.Press(scan::Down);
  run.Type(U"ma").Press(scan::End).Stop("end").Type(U"'a").Stop("marked");
  run.Type(U"''").Stop("back").Type(U"''").Stop("forth").Type(U"'z").Stop("unmarked");
  run.Press(scan::Home).Type(U"''").Stop("after home");
  run.Run(dir.path(), &finder);
  EXPECT_EQ(run["end"].reader.pager.top_line, 179);
  EXPECT_EQ(run["marked"].reader.pager.top_line, 10);
  EXPECT_EQ(run["back"].reader.pager.top_line, 179);
  EXPECT_EQ(run["forth"].reader.pager.top_line, 10);
  EXPECT_EQ(run["unmarked"].reader.pager.top_line, 10);
  EXPECT_EQ(run["unmarked"].message, "no mark z");
  EXPECT_EQ(run["after home"].reader.pager.top_line, 10);
  const auto marks = finder.Marks();
  ASSERT_EQ(marks.count(hosts::ItemPlace{1, 1}), 1u);
  EXPECT_EQ(marks.at(hosts::ItemPlace{1, 1}).at('a'), 10);
}

TEST_F(Finder, SearchesTheIssueFromTheMenuAndGoesOnAcrossArticles) {
  hosts::Finder finder = NewFinder();
  AidedRun run;
  run.Type(U"/mode 13h\n").Stop("first").Type(U"n").Stop("next");
  run.Type(U"n").Stop("wrapped").Press(scan::Esc).Stop("menu");
  run.Run(dir.path(), &finder);
  const auto& first = run["first"];
  EXPECT_EQ(first.reader.screen, view::Screen::Pager);
  EXPECT_EQ(first.reader.menu.category, 2);
  EXPECT_EQ(first.reader.menu.item[1], 3);
  EXPECT_EQ(first.reader.pager.top_line, 41);
  EXPECT_EQ(first.message, "1/2 in 2.3");
  EXPECT_EQ(Lit(first), "mode 13h");
  const auto& next = run["next"];
  EXPECT_EQ(next.reader.menu.category, 4);
  EXPECT_EQ(next.reader.menu.item[3], 1);
  EXPECT_EQ(next.message, "2/2 in 4.1");
  EXPECT_EQ(Lit(next), "Mode 13h");
  EXPECT_EQ(run["wrapped"].reader.menu.category, 2);
  EXPECT_EQ(run["wrapped"].message, "1/2 in 2.3 · from the top again");
  EXPECT_EQ(run["menu"].reader.screen, view::Screen::Menu);
}

TEST_F(Finder, ASessionWithSearchesAndMarksReplaysHeadlessToTheSameScreen) {
  hosts::Finder finder = NewFinder();
  AidedRun run;
  run.Type(U"/palette\n").Type(U"nn").Type(U"ma").Press(scan::Home).Type(U"'a''N");
  run.Stop("end");
  run.Run(dir.path(), &finder);
  testing_support::RunOptions options;
  options.directory = dir.path();
  const auto replay = testing_support::RunScript(run.ProgramKeys() + "snap:end", options);
  EXPECT_EQ(replay["end"].screen, run["end"].screen) << run.ProgramKeys();
  EXPECT_EQ(replay["end"].json["pager"]["TopLine"], run["end"].reader.pager.top_line);
}

TEST_F(Finder, KeysItTypesNeverOverflowTheKeyQueue) {
  // The middle of a long article is far from either end: more keys than the BIOS
  // queue holds, given in bursts.
  dir.Write("article.1_1", testing_support::NumberedLines(3000));
  hosts::Finder finder = NewFinder();
  AidedRun run;
  run.Press(scan::Enter).Type(U"/line 1500\n").Stop("there");
  run.Run(dir.path(), &finder);
  EXPECT_EQ(run["there"].reader.pager.top_line, 1500);
  EXPECT_EQ(run["there"].message, "1/1");
}

}  // namespace
