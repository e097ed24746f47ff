/*
 * Makes the key card in two steps: one function picks the lines for a screen and the host's
 * options, and the other turns such lines into an RGB picture whose height follows from their
 * number. The first knows nothing of pixels and the second nothing of screens, so the lines are
 * all that passes between them. Neither keeps any state from one call to the next.
 */
#include "hosts/common/help_card.h"

#include "data/cp437.h"
#include "data/font.h"

namespace hosts {
namespace {

constexpr int GlyphWidth = 8, GlyphHeight = 16;
constexpr int Padding = 8, Border = 2;
constexpr std::uint8_t Text[3] = {0xFF, 0xFF, 0xFF};
constexpr std::uint8_t Ground[3] = {0x00, 0x00, 0xAA};
constexpr std::uint8_t Edge[3] = {0xAA, 0xAA, 0xAA};

}  // namespace

std::vector<std::u32string> HelpCard(view::Screen screen, HintStyle style, bool window_keys) {
  std::vector<std::u32string> lines;
  switch (screen) {
    case view::Screen::Menu:
      lines = {U"Keys at the menu",
               U"",
               U"← →         choose a category",
               U"↑ ↓         choose an item",
               U"Enter       read it",
               U"Esc         quit"};
      // Index 5 is the Esc line, so the click line goes in before it and Esc stays last of the
      // menu's own keys. A line added to the list above shifts that index.
      if (style.mouse) lines.insert(lines.begin() + 5, U"Click       a category, an item");
      break;
    case view::Screen::Pager:
    case view::Screen::Reward:
      lines = {U"Keys while reading", U""};
      if (style.reader_keys) {
        lines.insert(lines.end(), {U"↑ ↓ j k     a line", U"PgUp PgDn   a page",
                                   U"Space f b   a page", U"Home End    start, end",
                                   U"g < G >     start, end", U"Esc q       back to the menu"});
      } else {
        lines.insert(lines.end(), {U"↑ ↓         a line", U"PgUp PgDn   a page",
                                   U"Home End    start, end", U"Esc         back to the menu"});
      }
      if (style.mouse) lines.push_back(U"Wheel       three lines a notch");
      break;
    case view::Screen::Briefing:
      lines = {U"Keys at the briefing", U"", U"Any key     starts the game",
               U"V           goes back"};
      break;
    case view::Screen::Game:
      lines = {U"Keys in play",
               U"",
               U"Arrows      move (keypad too)",
               U"Home PgUp   diagonals",
               U"End PgDn    diagonals",
               U"Space       fire",
               U"Esc         leave the game"};
      break;
  }
  if (window_keys)
    lines.insert(lines.end(), {U"F11         full screen", U"F12         screenshot"});
  lines.insert(lines.end(), {U"", U"Any key closes this card"});
  return lines;
}

CardPicture DrawHelpCard(const std::vector<std::u32string>& lines) {
  CardPicture card;
  // The width is fixed: 2 * (2 + 8) + 36 * 8 = 308 pixels. The height grows by 16 a line, so ten
  // lines give 20 + 160 = 180.
  card.width = 2 * (Border + Padding) + CardColumns * GlyphWidth;
  card.height = 2 * (Border + Padding) + static_cast<int>(lines.size()) * GlyphHeight;
  card.rgb.resize(std::size_t(card.width) * card.height * 3);
  auto put = [&](int x, int y, const std::uint8_t* colour) {
    // There is no bounds check here: the loops below must keep x and y inside the card.
    std::uint8_t* at = &card.rgb[3 * (std::size_t(y) * card.width + x)];
    for (int k = 0; k < 3; ++k) at[k] = colour[k];
  };
  for (int y = 0; y < card.height; ++y) {
    for (int x = 0; x < card.width; ++x) {
      const bool edge =
          x < Border || y < Border || x >= card.width - Border || y >= card.height - Border;
      put(x, y, edge ? Edge : Ground);
    }
  }
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::u32string& text = lines[row];
    // Text past the last column is cut, not wrapped. Column 35 starts at pixel 10 + 35 * 8 = 290
    // and ends at 297, short of the right padding.
    for (std::size_t column = 0; column < text.size() && column < CardColumns; ++column) {
      const int code = kesh::data::UnicodeToCp437(text[column]);
      // A character with no CP437 code leaves its cell blank but still takes up its column, so the
      // text after it stays aligned.
      if (code < 0) continue;
      const std::uint8_t* glyph = kesh::data::VgaFont[code];
      const int left = Border + Padding + static_cast<int>(column) * GlyphWidth;
      const int top = Border + Padding + static_cast<int>(row) * GlyphHeight;
      // Each glyph byte is one row of eight pixels, the top bit leftmost: 0x81 lights x = 0 and x
      // = 7. Clear bits keep the ground already painted.
      for (int y = 0; y < GlyphHeight; ++y)
        for (int x = 0; x < GlyphWidth; ++x)
          if (glyph[y] & (0x80 >> x)) put(left + x, top + y, Text);
    }
  }
  return card;
}

}  // namespace hosts
