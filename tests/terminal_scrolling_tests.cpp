// Which rows the terminal host lets the terminal scroll: the block that moved,
// found between two text screens made by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/row_shift.h"

namespace {

using hosts::FindRowShift;
using hosts::RowShift;

// 80x25 text memory whose rows show the given texts (blank past the end), in
// attribute 07h, with a frame of '|' in attribute 01h in columns 0 and 79.
std::vector<std::uint8_t> Screen(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> memory(4000);
  for (int r = 0; r < 25; ++r) {
    const std::string text = r < static_cast<int>(rows.size()) ? rows[r] : "";
    for (int c = 0; c < 80; ++c) {
      const bool frame = c == 0 || c == 79;
      const std::size_t i = static_cast<std::size_t>(c - 1);
      memory[160 * r + 2 * c] = frame ? '|' : i < text.size() ? text[i] : ' ';
      memory[160 * r + 2 * c + 1] = frame ? 0x01 : 0x07;
    }
  }
  return memory;
}

// Lines of words that differ from line to line in almost every column.
std::string Line(int n) {
  static const char* const Words[] = {"amber", "by",   "cold", "drift",  "e",   "frost",
                                      "glow",  "hymn", "in",   "jagged", "kelp"};
  std::string line;
  for (unsigned i = 0; line.size() < 70; ++i) {
    unsigned h = static_cast<unsigned>(n) * 0x9E3779B1u ^ i * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    line += std::string(Words[h % 11]) + " ";
  }
  return line;
}

// Rows 1 to 21 show lines first..first+20; the others a title and a bar.
std::vector<std::string> Page(int first) {
  std::vector<std::string> rows{"TITLE"};
  for (int n = first; n < first + 21; ++n) rows.push_back(Line(n));
  rows.push_back("");
  rows.push_back("bar " + std::to_string(first));
  return rows;
}

TEST(TerminalScrolling, FindsTheBlockOfRowsThatMoved) {
  struct Case {
    const char* what;
    std::vector<std::string> shown, wanted;
    std::optional<RowShift> shift;
  } cases[] = {
      {"nothing changed", Page(10), Page(10), std::nullopt},
      {"one line down the text", Page(10), Page(11), RowShift{1, 21, 1}},
      {"one line up the text", Page(11), Page(10), RowShift{1, 21, -1}},
      {"five lines down", Page(10), Page(15), RowShift{1, 21, 5}},
      {"three lines up", Page(13), Page(10), RowShift{1, 21, -3}},
      {"twelve lines down", Page(10), Page(22), RowShift{1, 21, 12}},
      {"a page down: nothing in common", Page(10), Page(31), std::nullopt},
      {"a new screen", Page(10), std::vector<std::string>(25, "something else entirely"),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> shown = Screen(c.shown), wanted = Screen(c.wanted);
    EXPECT_EQ(FindRowShift(shown.data(), wanted.data(), 80), c.shift);
  }
}

TEST(TerminalScrolling, TakesNoShiftThatGainsTooLittle) {
  // Only row 5 moved to row 4: most of its 78 cells put right, and row 5 comes in
  // blank.
  std::vector<std::string> before = Page(10), after = Page(10);
  after[4] = before[5];
  after[5] = "";
  const std::vector<std::uint8_t> shown = Screen(before), wanted = Screen(after);
  EXPECT_EQ(FindRowShift(shown.data(), wanted.data(), 40), (RowShift{4, 5, 1}));
  EXPECT_EQ(FindRowShift(shown.data(), wanted.data(), 200), std::nullopt);
}

TEST(TerminalScrolling, KeepsToTheColumnsThatMovedWhereTheTerminalCan) {
  // The frame's side cells differ from row to row: a scroll of the whole width would
  // move them too.
  auto textured = [](std::vector<std::uint8_t> memory) {
    for (int r = 0; r < 25; ++r) {
      memory[160 * r] = static_cast<std::uint8_t>("|:."[r % 3]);
      memory[160 * r + 2 * 79] = static_cast<std::uint8_t>(".|:"[r % 3]);
    }
    return memory;
  };
  // Text in every column between them, and the same blank columns 71 to 78 in every
  // row, which gain nothing from moving.
  auto full = [](int first) {
    std::vector<std::string> rows = Page(first);
    for (int r = 1; r <= 21; ++r) rows[r] = (Line(first + r - 1) + Line(first + r)).substr(0, 78);
    return rows;
  };
  auto unframed = [](int first) {
    std::vector<std::uint8_t> memory = Screen(Page(first));
    for (int r = 1; r <= 21; ++r) {
      const std::string line = Line(first + r - 1) + Line(first + r);
      for (int c = 0; c < 80; ++c) memory[160 * r + 2 * c] = static_cast<std::uint8_t>(line[c]);
    }
    return memory;
  };
  auto short_lines = [](int first) {
    std::vector<std::string> rows = Page(first);
    for (int r = 1; r <= 21; ++r) rows[r] = rows[r].substr(0, 70);
    return rows;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> shown, wanted;
    bool within_columns;
    RowShift shift;
  } cases[] = {
      {"text in every column: the whole width", unframed(10), unframed(11), true,
       RowShift{1, 21, 1}},
      {"a textured frame stays", textured(Screen(full(10))), textured(Screen(full(11))), true,
       RowShift{1, 21, 1, 1, 78}},
      {"and so do the blank columns", textured(Screen(short_lines(10))),
       textured(Screen(short_lines(13))), true, RowShift{1, 21, 3, 1, 70}},
      {"a terminal without margins moves the whole width", textured(Screen(full(12))),
       textured(Screen(full(10))), false, RowShift{1, 21, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindRowShift(c.shown.data(), c.wanted.data(), 80, c.within_columns), c.shift);
  }
}

}  // namespace
