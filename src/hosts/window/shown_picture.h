// The machine's picture as the window draws it: 32-bit pixels in the window's own
// format, and the rectangles that changed since the last look. The machine's memory
// is compared, not the picture: the 4000 bytes of text cells or the 64,000 bytes of
// the frame, so a look costs a few microseconds when nothing changed. A change of
// mode or palette changes everything.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/common/help_card.h"
#include "machine/display.h"
#include "machine/machine.h"

namespace hosts {

struct PixelRect {
  int x, y, width, height;
  bool operator==(const PixelRect&) const = default;
};

// Where red, green and blue sit in a 32-bit pixel, eight bits each, and the bits set
// in every pixel (an opaque alpha).
struct PixelFormat {
  int red_shift = 16, green_shift = 8, blue_shift = 0;
  std::uint32_t always = 0;
  bool operator==(const PixelFormat&) const = default;
  std::uint32_t Pixel(const std::uint8_t* rgb) const {
    return always | std::uint32_t{rgb[0]} << red_shift | std::uint32_t{rgb[1]} << green_shift |
           std::uint32_t{rgb[2]} << blue_shift;
  }
};

class ShownPicture {
 public:
  explicit ShownPicture(PixelFormat format = {});

  // Looks at the machine now and brings the pixels up to date. The changes are in
  // the picture's pixels, rectangles around what changed, none overlapping: shapes
  // apart on the same rows are apart in the changes.
  void Look();
  const std::vector<PixelRect>& Changes() const { return changes_; }
  // Whether the last look changed the picture's size or everything in it.
  bool ChangedWhole() const { return whole_; }

  // In text mode, the cells to show: the machine's text screen (the default) or a
  // host's copy of it drawn over.
  void ShowCells(const std::uint8_t* cells) { cells_ = cells; }

  // The next look changes everything, in this format.
  void SetFormat(PixelFormat format);
  // A card drawn over the middle of the picture from the next look on, until it is
  // taken off (null); the picture under it stays the machine's.
  void SetCard(const CardPicture* card);
  // Text in colours hard to tell apart is drawn lighter (--contrast).
  void SetContrast(bool raised) {
    contrast_ = raised;
    looked_ = false;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::uint32_t* Pixels() const { return pixels_.data(); }  // rows of Width()

 private:
  void LookAtText(bool whole);
  void LookAtFrame(bool whole);
  // Adds rows [top, bottom) over columns [left, right) to the changes, joining those
  // it meets or comes near on the same rows or the rows just above.
  void AddChange(int top, int bottom, int left, int right);
  // Joins changes that came to overlap.
  void SeparateChanges();
  void DrawCard();

  PixelFormat format_;
  const std::uint8_t* cells_ = machine::TextScreen;
  bool looked_ = false;
  bool whole_ = false;
  std::uint8_t mode_ = 0;
  int width_ = 0, height_ = 0;
  std::array<std::uint8_t, machine::TextScreenBytes> text_{};
  std::array<std::uint8_t, machine::PictureBytes> frame_{};
  std::array<std::uint8_t, machine::PaletteBytes> dac_{};
  std::array<std::uint32_t, 256> palette_{};
  std::unique_ptr<machine::Picture> rgb_;  // text mode as the VGA scans it out
  std::vector<std::uint32_t> pixels_;
  std::vector<PixelRect> changes_;
  const CardPicture* card_ = nullptr;
  bool contrast_ = false;
};

}  // namespace hosts
