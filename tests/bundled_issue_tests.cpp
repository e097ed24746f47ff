// The bundled issue: one shipped file per titled menu item, each exactly its UTF-8
// source in code page 437 with CR LF, within the reader's limit, and opening in the
// pager; between them they show what the pager can do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "data/cp437.h"
#include "support/headless.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
// Built from the source directory fixed at compile time, so the tests find the issue whatever the
// working directory is.
const fs::path Issue = fs::path(KESH_SOURCE_DIR) / "issue";

bool IsBlankSlot(int c, int i) {
  return c == 3 && (i == 3 || i == 4);
}

std::string Shipped(int c, int i) {
  return tools::ReadTextFile(
      (Issue / ("article." + std::to_string(c) + "_" + std::to_string(i))).string());
}

std::string Source(int c, int i) {
  return tools::ReadTextFile(
      (Issue / "source" / ("article." + std::to_string(c) + "_" + std::to_string(i) + ".txt"))
          .string());
}

TEST(BundledIssue, EveryTitledSlotHasAnArticleAndTheBlankSlotsNone) {
  for (int c = 1; c <= 5; ++c) {
    for (int i = 1; i <= 7; ++i) {
      // The comparison works both ways: a missing article fails, and so does a file placed in a
      // blank slot.
      const fs::path file = Issue / ("article." + std::to_string(c) + "_" + std::to_string(i));
      EXPECT_EQ(fs::exists(file), !IsBlankSlot(c, i)) << file;
    }
  }
}

TEST(BundledIssue, ShippedFilesAreTheirSourcesAndRoundTrip) {
  for (int c = 1; c <= 5; ++c) {
    for (int i = 1; i <= 7; ++i) {
      if (IsBlankSlot(c, i)) continue;
      const std::string source = Source(c, i), shipped = Shipped(c, i);
      std::string error;
      const std::vector<std::uint8_t> converted = tools::ToDosText(source, &error);
      // A conversion error ends the test here, because the comparisons below would mean nothing
      // without a complete result.
      ASSERT_EQ(error, "") << c << "." << i;
      EXPECT_EQ(std::string(converted.begin(), converted.end()), shipped)
          << "article." << c << "_" << i << " is stale: run `make issue`";
      EXPECT_LE(shipped.size(), 65520u);
      // Back from code page 437: the same text with LF line ends.
      std::string back;
      for (std::size_t k = 0; k < shipped.size(); ++k) {
        const unsigned char b = static_cast<unsigned char>(shipped[k]);
        // Only a CR directly before an LF is dropped, which turns CR LF into LF. A CR standing
        // alone falls through to the table like any other character.
        if (b == 0x0D && k + 1 < shipped.size() && shipped[k + 1] == '\n') continue;
        // LF and Tab are kept as control bytes. The other bytes go through the table and may
        // become several UTF-8 bytes.
        back += b == 0x0A || b == 0x09 ? std::string(1, static_cast<char>(b))
                                       : tools::EncodeUtf8(kesh::data::Cp437ToUnicode[b]);
      }
      EXPECT_EQ(back, source) << c << "." << i;
      // The reader counts CRs, so a last line without its line end would be missing from the
      // count.
      EXPECT_EQ(shipped.substr(shipped.size() - 2), "\r\n") << c << "." << i;
    }
  }
}

TEST(BundledIssue, ShowsWhatThePagerDoes) {
  // The minimum starts far above any expected line count, so the first article replaces it.
  std::size_t words = 0, longest_lines = 0, largest = 0, fewest_lines = 1000000;
  bool width78 = false, width79 = false, tab = false, box = false, shade = false, block = false;
  for (int c = 1; c <= 5; ++c) {
    for (int i = 1; i <= 7; ++i) {
      if (IsBlankSlot(c, i)) continue;
      const std::string text = Shipped(c, i);
      // Words are counted in the UTF-8 source, while lines, widths and character classes come from
      // the shipped bytes, where one byte is one character.
      std::istringstream in(Source(c, i));
      std::string word;
      while (in >> word) ++words;
      const std::size_t lines =
          static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
      longest_lines = std::max(longest_lines, lines);
      fewest_lines = std::min(fewest_lines, lines);
      largest = std::max(largest, text.size());
      std::size_t column = 0;
      // column counts the bytes since the last CR, and a width is judged only when the next CR
      // arrives. The LF behind it isn't counted, so each line starts from 0; a tab counts as one.
      for (char ch : text) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b == '\r') {
          width78 |= column == 78;
          width79 |= column == 79;
          column = 0;
          continue;
        }
        if (b != '\n') ++column;
        tab |= b == 0x09;
        // The three classes are neighbouring ranges of code page 437: shades 0xB0 to 0xB2, box
        // lines from 0xB3 to 0xDA, and blocks 0xDB to 0xDF.
        box |= (b >= 0xB3 && b <= 0xDA && b != 0xDB);
        shade |= b >= 0xB0 && b <= 0xB2;
        block |= b >= 0xDB && b <= 0xDF;
      }
    }
  }
  // These limits hold for the issue taken together: one long article and one short one are enough,
  // and each feature may come from a different file.
  EXPECT_GE(words, 25000u);
  EXPECT_GE(longest_lines, 300u);
  EXPECT_GE(largest, 60000u);
  EXPECT_LE(fewest_lines, 20u);
  EXPECT_TRUE(width78 && width79) << "lines of exactly 78 and 79 characters";
  EXPECT_TRUE(tab && box && shade && block);
}

TEST(BundledIssue, EveryArticleOpensInThePager) {
  testing_support::RunOptions options;
  options.directory = Issue.string();
  for (int c = 1; c <= 5; ++c) {
    for (int i = 1; i <= 7; ++i) {
      if (IsBlankSlot(c, i)) continue;
      std::string keys;
      // The menu starts on category 1, item 1, so c - 1 steps right and i - 1 steps down reach the
      // article. Blank slots count as steps: article 3_5 needs four downs.
      for (int k = 1; k < c; ++k) keys += "right ";
      for (int k = 1; k < i; ++k) keys += "down ";
      auto run = testing_support::RunScript(keys + "enter snap:open end snap:end esc esc", options);
      const std::string text = Shipped(c, i);
      EXPECT_EQ(run["open"].json["where"], "pager") << c << "." << i;
      // Comparing with the file's own CR count also shows that the keys led to an article of the
      // right length.
      EXPECT_EQ(run["open"].json["pager"]["LineCount"], std::count(text.begin(), text.end(), '\r'))
          << c << "." << i;
      EXPECT_EQ(run.status, 0);
    }
  }
}

}  // namespace
