// Mode 13h's picture in a terminal that can show pictures. The terminal keeps what
// it was sent; each refresh sends only the areas that changed since, and none while
// the terminal has not yet taken in what it was sent, so a slow terminal or link
// skips refreshes instead of queueing them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/terminal/frame_window.h"
#include "hosts/terminal/picture_placement.h"
#include "hosts/terminal/terminal_abilities.h"
#include "machine/display.h"

namespace hosts {

class TerminalPicture {
 public:
  using Clock = std::chrono::steady_clock;
  using Writer = std::function<void(const std::string& bytes)>;

  // `answers`: the terminal answers device attribute queries, which pace the
  // updates; without, every refresh is sent.
  TerminalPicture(GraphicsProtocol protocol, bool answers, Clock::duration refresh_period,
                  Writer write);

  // Where the picture goes in a terminal of this many cells of this size.
  PicturePlacement Place(CellSize cell, int terminal_columns, int terminal_lines) const;

  // Brings the terminal up to `picture` (320x200) at `place`, in cells of `cell`;
  // whether anything was sent.
  bool Show(const machine::Picture& picture, const PicturePlacement& place, CellSize cell,
            Clock::time_point now);
  // The terminal has taken in one more update.
  void Answered(Clock::time_point now) { window_.Answered(now); }
  // Takes the picture off the screen, as when the display goes back to text. Sixel
  // pictures are part of the screen itself: the cells must then be drawn anew.
  void Remove();
  // The terminal lost the picture (it was cleared, or left for a while): the next
  // Show sends it whole.
  void Forget();

  bool Shown() const { return shown_; }
  // Whether the terminal answers the questions that pace the updates, and how many
  // answers are still to come.
  bool Answers() const { return answers_; }
  int Unanswered() const { return window_.InFlight(); }
  // The bytes that take the picture off, for a crash to write.
  std::string RemoveBytes() const;

 private:
  std::string Whole(const machine::Picture& picture, const PicturePlacement& place) const;
  std::string Changes(const machine::Picture& picture) const;

  GraphicsProtocol protocol_;
  bool answers_;
  FrameWindow window_;
  Writer write_;
  bool shown_ = false;
  PicturePlacement place_;
  CellSize cell_;
  std::vector<std::uint8_t> sent_;  // the picture the terminal has, 320x200 RGB
};

}  // namespace hosts
