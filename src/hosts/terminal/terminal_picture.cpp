#include "hosts/terminal/terminal_picture.h"

#include <cstring>

#include "hosts/terminal/kitty_graphics.h"
#include "hosts/terminal/picture_changes.h"

namespace hosts {
namespace {

constexpr int Width = machine::GraphicsPictureWidth, Height = machine::GraphicsPictureHeight;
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
                           Clock::time_point now) {
  if (place.columns == 0) {
    Remove();
    return false;
  }
  const bool whole = !shown_ || !(place == place_);
  if (!whole && std::memcmp(sent_.data(), picture.rgb, Bytes) == 0) return false;
  if (answers_ && !window_.MaySend(now)) return false;
  std::string bytes;
  if (whole) {
    // Whatever the terminal may still keep under the number goes first.
    bytes += RemoveBytes();
    bytes += Whole(picture, place);
  } else {
    bytes += Changes(picture);
  }
  if (answers_) {
    bytes += Question;
    window_.Sent(now);
  }
  write_(bytes);
  std::memcpy(sent_.data(), picture.rgb, Bytes);
  place_ = place;
  shown_ = true;
  return true;
}

void TerminalPicture::Remove() {
  if (!shown_) return;
  write_(RemoveBytes());
  shown_ = false;
}

void TerminalPicture::Forget() {
  shown_ = false;
  window_.Forget();
}

std::string TerminalPicture::RemoveBytes() const {
  return KittyRemove();
}

std::string TerminalPicture::Whole(const machine::Picture& picture,
                                   const PicturePlacement& place) const {
  return KittyShow(picture.rgb, Width, Height, place);
}

std::string TerminalPicture::Changes(const machine::Picture& picture) const {
  std::string bytes;
  for (const Area& area : ChangedAreas(sent_.data(), picture.rgb, Width, Height))
    bytes += KittyReplace(picture.rgb, Width, area);
  return bytes;
}

}  // namespace hosts
