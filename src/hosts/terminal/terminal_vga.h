// What the terminal host adds in a terminal that can be a VGA: key presses and
// releases from the keyboard protocol, and mode 13h's picture. The keyboard protocol
// belongs to the screen it was turned on for, so it is turned off before the
// terminal is given back, however that happens, and on again when it returns.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/key_tap.h"
#include "hosts/terminal/kitty_keyboard.h"
#include "hosts/terminal/terminal_abilities.h"
#include "hosts/terminal/terminal_picture.h"
#include "machine/display.h"

namespace hosts {

class TerminalVga {
 public:
  using Clock = std::chrono::steady_clock;
  using Writer = std::function<void(const std::string& bytes)>;

  // `tty_fd` is asked for the terminal's size; `write` sends bytes to it as they are.
  TerminalVga(GraphicsProtocol protocol, const TerminalAbilities& abilities, int tty_fd,
              Clock::duration refresh_period, Writer write);

  // Turns the keyboard protocol on, if it is not: the first Present does, at the
  // start and back from a stop.
  void Begin();
  // Takes the picture off and turns the keyboard protocol off.
  void End();
  // What End writes, for a crash handler to write instead: the keyboard protocol
  // first, popped on the screen that it was pushed on.
  std::string EndBytes() const;

  // Whether the terminal answered for the keyboard protocol: without it (a picture
  // protocol asked for on the command line), keys come as they always have.
  bool KeyboardProtocol() const { return keyboard_protocol_; }

  // What the terminal sent; answers are taken here, keys kept for NextKey. In play,
  // where keys wait for refreshes, a press beyond a second's typing is dropped.
  void Feed(std::string_view bytes, Clock::time_point now, bool in_play = false);
  // The next key event (a press, a release, or Ctrl+Z's stop), oldest first. With
  // `whole_taps`, the release of a key pressed since the last NewRefresh waits for
  // the next one: a game that reads the keyboard once a refresh sees every tap,
  // however closely press and release came (a quick tap, a link that bunches); and
  // Esc goes first, the way out of play.
  bool NextKey(KeyboardEvent* event, bool whole_taps);
  void NewRefresh() { pressed_.clear(); }

  // Takes the picture off once the machine has left mode 13h; whether it did, and so
  // whether the text screen must be drawn anew over where it was.
  bool TakePictureOff();
  // Shows mode 13h's picture while the machine is in mode 13h.
  void Present(Clock::time_point now);
  // The terminal was cleared: the picture is sent whole at the next Present.
  void Forget() { picture_.Forget(); }

 private:
  void Settle(int answers);

  int tty_fd_;
  CellSize answered_cell_;
  Writer write_;
  bool keyboard_protocol_;
  KeyboardReader keyboard_;
  std::deque<KeyboardEvent> keys_;
  TypingLimit limit_;
  std::vector<std::uint8_t> pressed_;  // since NewRefresh
  TerminalPicture picture_;
  std::unique_ptr<machine::Picture> frame_;
  bool on_ = false;
};

}  // namespace hosts
