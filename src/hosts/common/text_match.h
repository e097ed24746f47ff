// Literal search over a text as the pager shows it: each byte is its code page 437
// glyph read as Unicode, a TAB is blank, and a CR with the byte after it ends a line.
// The search ignores case unless the pattern holds a capital letter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hosts {

// A match: its line (from 0), the byte of the line it starts at, and its length in
// bytes, which is its length in glyphs.
struct TextMatch {
  std::uint16_t line;
  std::uint16_t column;
  std::uint16_t length;
  bool operator==(const TextMatch&) const = default;
};

// The small letter of a capital, for the letters code page 437 shows (Latin, its
// accented letters, Greek); any other character as it is.
char32_t FoldCase(char32_t ch);

// Whether the pattern holds a capital letter, and so is matched with its case.
bool HasCapital(std::u32string_view pattern);

// Every match of `pattern` in the text `bytes` (without the line count in front), in
// reading order; matches do not overlap and never run across a line end. An empty
// pattern matches nothing.
std::vector<TextMatch> FindMatches(const std::uint8_t* bytes, std::size_t size,
                                   std::u32string_view pattern);

// The glyphs of a line's bytes, as the search reads them.
std::u32string LineGlyphs(const std::uint8_t* bytes, std::size_t size);

}  // namespace hosts
