#include "hosts/common/text_match.h"

#include "data/cp437.h"

namespace hosts {
namespace {

constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::uint8_t Tab = 0x09;

char32_t Glyph(std::uint8_t byte) {
  if (byte == Tab || byte == 0) return U' ';
  return kesh::data::Cp437ToUnicode[byte];
}

bool SameGlyph(char32_t shown, char32_t wanted, bool with_case) {
  return with_case ? shown == wanted : FoldCase(shown) == FoldCase(wanted);
}

}  // namespace

char32_t FoldCase(char32_t ch) {
  if (ch >= U'A' && ch <= U'Z') return ch + 0x20;
  // Latin-1's capitals, but for the multiplication sign among them.
  if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return ch + 0x20;
  // Greek capitals; U+03A2 is no letter.
  if (ch >= 0x391 && ch <= 0x3A9 && ch != 0x3A2) return ch + 0x20;
  return ch;
}

bool HasCapital(std::u32string_view pattern) {
  for (char32_t ch : pattern) {
    if (FoldCase(ch) != ch) return true;
  }
  return false;
}

std::u32string LineGlyphs(const std::uint8_t* bytes, std::size_t size) {
  std::u32string glyphs(size, U' ');
  for (std::size_t i = 0; i < size; ++i) glyphs[i] = Glyph(bytes[i]);
  return glyphs;
}

std::vector<TextMatch> FindMatches(const std::uint8_t* bytes, std::size_t size,
                                   std::u32string_view pattern) {
  std::vector<TextMatch> matches;
  if (pattern.empty()) return matches;
  const bool with_case = HasCapital(pattern);
  // Line n starts two bytes after the n-th CR, as the pager counts lines; in a CR CR
  // LF the second CR is the first's LF, so the line it starts lies inside the one
  // before and is passed over.
  std::size_t line_start = 0, previous_end = 0, next_cr = 0;
  for (std::uint32_t line = 0; line <= UINT16_MAX && line_start <= size; ++line) {
    std::size_t line_end = line_start;
    while (line_end < size && bytes[line_end] != CarriageReturn) ++line_end;
    if (line == 0 || line_start > previous_end) {
      const std::size_t length = line_end - line_start;
      for (std::size_t at = 0; at + pattern.size() <= length;) {
        std::size_t k = 0;
        while (k < pattern.size() &&
               SameGlyph(Glyph(bytes[line_start + at + k]), pattern[k], with_case))
          ++k;
        if (k == pattern.size()) {
          matches.push_back({static_cast<std::uint16_t>(line), static_cast<std::uint16_t>(at),
                             static_cast<std::uint16_t>(pattern.size())});
          at += pattern.size();
        } else {
          ++at;
        }
      }
      previous_end = line_end;
    }
    // Line n + 1 starts two bytes after the text's next CR, which may lie before
    // this line's start.
    while (next_cr < size && bytes[next_cr] != CarriageReturn) ++next_cr;
    if (next_cr >= size) break;
    line_start = next_cr + 2;
    ++next_cr;
  }
  return matches;
}

}  // namespace hosts
