#include "shell/menu_screen.h"

#include <cstring>

#include "data/menu_shape.h"
#include "data/screens.h"
#include "machine/machine.h"
#include "reader_state/menu_state.h"

namespace kesh {
namespace {

constexpr int BarOffset = 22 * RowBytes;  // rows 22 to 24
constexpr int ItemAreaOffset = ItemAreaTopRow * RowBytes;
constexpr int ItemAreaBytes = ItemsPerCategory * RowBytes;
constexpr int CategoryRowOffset = CategoryRow * RowBytes;
constexpr std::uint8_t CategoryHighlight = 0x0B;  // light cyan
constexpr std::uint8_t ItemHighlightBase = 0x18;  // blue background, bright list colour

int StripColumn() {
  return StripColumns * (MenuState.CurrentCategory - 1);
}

}  // namespace

void RestoreBar() {
  std::memcpy(machine::TextScreen + BarOffset, BarBlock, sizeof BarBlock);
}

void HighlightCategory() {
  std::uint8_t* cell = machine::TextScreen + CategoryRowOffset + 2 * (StripColumn() + 1);
  for (int i = 0; i < CategoryNameCells; ++i) cell[2 * i + 1] = CategoryHighlight;
}

void ClearItemArea() {
  std::memcpy(machine::TextScreen + ItemAreaOffset, MenuImage + ItemAreaOffset, ItemAreaBytes);
}

void DrawItemList() {
  const int c = MenuState.CurrentCategory;
  const std::uint8_t* block =
      ItemListBlock[(c >= 1 && c < CategoryCount) ? c - 1 : CategoryCount - 1];
  std::uint8_t* strip = machine::TextScreen + ItemAreaOffset + 2 * StripColumn();
  for (int r = 0; r < ItemsPerCategory; ++r)
    std::memcpy(strip + r * RowBytes, block + r * RowBytes, 2 * StripColumns);
}

void HighlightItem() {
  const int c = MenuState.CurrentCategory;
  const int i = MenuState.CurrentItem[c - 1];
  std::uint8_t* cell =
      machine::TextScreen + ItemAreaOffset + (i - 1) * RowBytes + 2 * StripColumn();
  const std::uint8_t attribute = static_cast<std::uint8_t>(ItemHighlightBase + c);
  for (int k = 0; k < StripColumns; ++k) cell[2 * k + 1] = attribute;
}

}  // namespace kesh
