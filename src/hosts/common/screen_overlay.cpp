/*
 * Composes the copy of the text screen that a host draws, and picks the line of words that goes
 * with it. OverlayScreen copies first, then swaps colours, then writes the bottom row, so a bottom
 * text covers any highlight on that row.
 */
#include "hosts/common/screen_overlay.h"

#include <cstring>
#include <string>

#include "data/cp437.h"
#include "data/menu_shape.h"
#include "text/utf8.h"

namespace hosts {
namespace {

constexpr int BottomRow = kesh::ScreenRows - 1;
constexpr std::uint8_t BottomAttribute = 0x70;  // black on grey, as a status line

}  // namespace

bool OverlayScreen(const std::uint8_t* screen, const std::vector<CellSpan>& highlight,
                   std::string_view bottom, std::uint8_t* out) {
  std::memcpy(out, screen, machine::TextScreenBytes);
  bool changed = false;
  for (const CellSpan& span : highlight) {
    for (int c = span.column; c < span.column + span.count; ++c) {
      // A span may reach past the screen's edges; its outside cells are skipped one by one, which
      // keeps the write inside the buffer.
      if (span.row < 0 || span.row >= kesh::ScreenRows || c < 0 || c >= kesh::ScreenColumns)
        continue;
      // A cell is two bytes, the character and then its attribute; swapping the halves turns 0x1F
      // into 0xF1.
      std::uint8_t& attribute = out[span.row * kesh::RowBytes + 2 * c + 1];
      attribute = static_cast<std::uint8_t>(((attribute & 0x0F) << 4) | ((attribute >> 4) & 0x0F));
      changed = true;
    }
  }
  if (!bottom.empty()) {
    const std::u32string text = kesh::utf8::Decode(bottom);
    // Runs over the full row, so a text too long is cut at the last column and a short one is
    // followed by blanks, with nothing of the old row left.
    for (int c = 0; c < kesh::ScreenColumns; ++c) {
      int glyph = ' ';
      if (static_cast<std::size_t>(c) < text.size()) {
        glyph = kesh::data::UnicodeToCp437(text[static_cast<std::size_t>(c)]);
        if (glyph < 0) glyph = '?';
      }
      out[BottomRow * kesh::RowBytes + 2 * c] = static_cast<std::uint8_t>(glyph);
      out[BottomRow * kesh::RowBytes + 2 * c + 1] = BottomAttribute;
    }
    changed = true;
  }
  return changed;
}

std::string FinderLine(const Finder& finder) {
  return finder.Prompting() ? finder.Prompt() : finder.Message();
}

std::string AidedHint(const Finder& finder, const view::ReaderView& reader, std::string_view hint) {
  if (const std::string prompt = finder.Prompt(); !prompt.empty()) return prompt;
  if (!finder.Message().empty()) return finder.Message();
  if (std::string offer = finder.OfferHint(reader); !offer.empty()) return offer;
  return std::string(hint);
}

}  // namespace hosts
