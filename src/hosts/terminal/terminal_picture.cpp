/*
 * Keeps one picture on the terminal up to date, by the kitty protocol or as sixels, sending as
 * little as it can. Show compares each new picture with the copy of the last one written: a first,
 * moved or rescaled picture goes out whole, otherwise only the changed areas do. Where the
 * terminal answers, a query behind each update lets the window hold back further ones.
 */
#include "hosts/terminal/terminal_picture.h"

#include <cstring>

#include "hosts/terminal/kitty_graphics.h"
#include "hosts/terminal/picture_changes.h"
#include "hosts/terminal/sixel_graphics.h"

namespace hosts {
namespace {

constexpr int Width = machine::GraphicsPictureWidth, Height = machine::GraphicsPictureHeight;
// Three bytes a pixel; Show reads this many from picture.rgb.
constexpr std::size_t Bytes = static_cast<std::size_t>(Width) * Height * 3;
// Primary device attributes: the question every update ends with.
constexpr const char* Question = "\x1b[c";

}  // namespace

TerminalPicture::TerminalPicture(GraphicsProtocol protocol, bool answers,
                                 Clock::duration refresh_period, Writer write)
    : protocol_(protocol),
      answers_(answers),
      window_(refresh_period),
      write_(std::move(write)),
      sent_(Bytes) {}

PicturePlacement TerminalPicture::Place(CellSize cell, int terminal_columns,
                                        int terminal_lines) const {
  return protocol_ == GraphicsProtocol::Kitty
             ? PlaceOnCells(cell, terminal_columns, terminal_lines)
             : PlaceInPixels(cell, terminal_columns, terminal_lines);
}

bool TerminalPicture::Show(const machine::Picture& picture, const PicturePlacement& place,
                           CellSize cell, Clock::time_point now) {
  if (place.columns == 0) {
    Remove();
    return false;
  }
  // The copy in sent_ counts only while shown_ is set, so this is settled before any comparison.
  const bool whole = !shown_ || !(place == place_) || !(cell == cell_);
  if (!whole && std::memcmp(sent_.data(), picture.rgb, Bytes) == 0) return false;
  // Nothing is recorded for a picture held back, so the next call still finds its changes against
  // what was really sent.
  if (answers_ && !window_.MaySend(now)) return false;
  std::string bytes;
  if (whole) {
    // Whatever the terminal may still keep under the number goes first.
    bytes += RemoveBytes();
    // Whole reads cell_ for sixels, so it is set before the call.
    cell_ = cell;
    bytes += Whole(picture, place);
  } else {
    bytes += Changes(picture);
  }
  if (answers_) {
    bytes += Question;
    window_.Sent(now);
  }
  write_(bytes);
  // Only now, since Changes needs the old picture to compare with.
  std::memcpy(sent_.data(), picture.rgb, Bytes);
  place_ = place;
  cell_ = cell;
  shown_ = true;
  return true;
}

void TerminalPicture::Remove() {
  if (!shown_) return;
  write_(RemoveBytes());
  shown_ = false;
}

void TerminalPicture::Forget() {
  // Writes nothing; the next Show sends the picture whole.
  shown_ = false;
  window_.Forget();
}

std::string TerminalPicture::RemoveBytes() const {
  return protocol_ == GraphicsProtocol::Kitty ? KittyRemove() : std::string();
}

std::string TerminalPicture::Whole(const machine::Picture& picture,
                                   const PicturePlacement& place) const {
  if (protocol_ == GraphicsProtocol::Kitty)
    return KittyShow(picture.rgb, Width, Height, place, Pictures(nullptr));
  return SixelCells(picture.rgb, Width, Height, place, cell_, {0, 0, place.columns, place.rows});
}

std::string TerminalPicture::Changes(const machine::Picture& picture) const {
  std::string bytes;
  const std::vector<Area> areas = ChangedAreas(sent_.data(), picture.rgb, Width, Height);
  if (protocol_ == GraphicsProtocol::Kitty) {
    const PicturesModule* packer = Pictures(nullptr);
    for (const Area& area : areas) bytes += KittyReplace(picture.rgb, Width, area, packer);
  } else {
    // Sixels are redrawn by whole cells, so changed areas are first turned into the cells to
    // redraw.
    for (const CellArea& cells : CellsToRedraw(areas, Width, Height, place_, cell_))
      bytes += SixelCells(picture.rgb, Width, Height, place_, cell_, cells);
  }
  return bytes;
}

}  // namespace hosts
