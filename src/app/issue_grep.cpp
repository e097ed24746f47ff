/*
 * Searches the articles for a pattern and reads back places in the form the search prints.
 * GrepIssue loads each article, collects its matches and turns those on one line into one output
 * line, which ShownLine converts from the article's bytes to UTF-8. ParsePlace takes off the one
 * that GrepIssue adds to the line number.
 */
#include "app/issue_grep.h"

#include <cstdint>
#include <vector>

#include "app/quoted.h"
#include "data/cp437.h"
#include "data/menu_shape.h"
#include "hosts/common/issue_search.h"
#include "text/utf8.h"

namespace app {
namespace {

constexpr const char* MatchColour = "\x1b[1;31m";
constexpr const char* PlainColour = "\x1b[m";

// The bytes of line `line` of the text: from two past its CR (or the start) to the
// next CR.
std::string ShownLine(const std::vector<std::uint8_t>& bytes, std::size_t start,
                      const std::vector<hosts::TextMatch>& on_line, bool colour) {
  // When a CR is the last byte, `start` lies past the end; neither loop runs and the line is
  // empty.
  std::size_t end = start;
  while (end < bytes.size() && bytes[end] != 0x0D) ++end;
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = start; i < end; ++i) {
    const std::size_t column = i - start;
    // Columns count bytes, so a match at column 4 with length 3 opens before byte 4 and closes
    // after byte 6. `next` moves on only at a close, which needs the matches in column order and
    // without overlap.
    if (colour && next < on_line.size() && column == on_line[next].column) out += MatchColour;
    if (bytes[i] == 0x09) {
      out += '\t';
    } else {
      kesh::data::AppendGlyph(bytes[i], &out);
    }
    if (colour && next < on_line.size() &&
        column + 1 == std::size_t{on_line[next].column} + on_line[next].length) {
      out += PlainColour;
      ++next;
    }
  }
  return out;
}

}  // namespace

bool GrepIssue(const std::string& pattern, const std::string& folder, bool colour,
               std::string* out) {
  const std::u32string wanted = kesh::utf8::Decode(pattern);
  bool any = false;
  std::vector<std::uint8_t> bytes;
  for (int c = 1; c <= kesh::CategoryCount; ++c) {
    for (int i = 1; i <= kesh::ItemsPerCategory; ++i) {
      // An article that does not load is skipped without a message.
      if (!hosts::ReadArticleFile(folder == "." ? "" : folder, c, i, &bytes)) continue;
      const std::vector<hosts::TextMatch> matches =
          hosts::FindMatches(bytes.data(), bytes.size(), wanted);
      // Line n starts two bytes after the n-th CR.
      std::vector<std::size_t> starts{0};
      for (std::size_t k = 0; k < bytes.size(); ++k)
        if (bytes[k] == 0x0D) starts.push_back(k + 2);
      // `n` ends one past the last match on the line of match `m`, so three matches on one line
      // print it once. This needs matches of a line to stand together.
      for (std::size_t m = 0; m < matches.size();) {
        std::size_t n = m;
        while (n < matches.size() && matches[n].line == matches[m].line) ++n;
        const std::vector<hosts::TextMatch> on_line(matches.begin() + static_cast<long>(m),
                                                    matches.begin() + static_cast<long>(n));
        *out += std::to_string(c) + "." + std::to_string(i) + ":" +
                std::to_string(matches[m].line + 1) + ": " +
                ShownLine(bytes, starts[matches[m].line], on_line, colour) + "\n";
        any = true;
        m = n;
      }
    }
  }
  return any;
}

bool ParsePlace(const std::string& text, int* category, int* item, int* line, std::string* error) {
  // "2.3" and "2.3:41" fit and "2.13" does not. "2.3:" passes too, and is refused below for its
  // empty line number.
  const bool shaped = text.size() >= 3 && text[1] == '.' && text[0] >= '1' &&
                      text[0] < '1' + kesh::CategoryCount && text[2] >= '1' &&
                      text[2] < '1' + kesh::ItemsPerCategory &&
                      (text.size() == 3 || text[3] == ':');
  if (!shaped) {
    *error = "no item " + Quoted(text) + " in the menu: a place is C.I or C.I:LINE, from 1.1 to " +
             std::to_string(kesh::CategoryCount) + "." + std::to_string(kesh::ItemsPerCategory);
    return false;
  }
  *category = text[0] - '0';
  *item = text[2] - '0';
  if (kesh::IsBlankSlot(*category, *item)) {
    *error = "item " + text.substr(0, 3) + " is a blank slot of the menu";
    return false;
  }
  *line = 0;
  if (text.size() == 3) return true;
  const std::string digits = text.substr(4);
  long value = 0;
  for (char ch : digits) {
    // The size is tested before a digit is added, so the value never exceeds 65536 * 10 + 9 and
    // cannot overflow.
    if (ch < '0' || ch > '9' || value > 65536) {
      value = -1;
      break;
    }
    value = value * 10 + (ch - '0');
  }
  // Counted from 0, the largest line becomes 65535, which still fits the 16 bits ParseOptions
  // stores it in.
  if (digits.empty() || value < 1 || value > 65536) {
    *error = "the line in " + Quoted(text) + " is no number from 1 to 65536";
    return false;
  }
  *line = static_cast<int>(value - 1);
  return true;
}

}  // namespace app
