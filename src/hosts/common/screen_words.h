// What the screen means, in words: the menu's selection, the lines of a paged text
// as they come into view, the briefing, the game's events and its end. Every host
// that speaks for the picture (the plain terminal, speech in the window, the page's
// live region) says these same lines; each is UTF-8 with no control character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader_view/reader_view.h"

namespace hosts {

// The reader as a host sees it at one moment.
struct ReaderMoment {
  view::ReaderView reader;
  const std::uint8_t* text_screen = nullptr;  // the 80x25 cells, character then attribute
  bool reader_keys = true;                    // the pager's letters work (not --exact-keys)
  bool tell_keys = true;                      // each screen's keys are told on its first visit
};

// Whether a typed character asks where the ships are: W, in play. That key is the
// host's and never reaches the game.
bool AsksWhere(const view::ReaderView& reader, std::uint8_t character);

class ScreenWords {
 public:
  // The lines that tell what changed since the moment before: nothing while the
  // screen means what it meant. With `asked` (a key went to the program since then)
  // a moment that changed nothing says where the reader is again, so that no key
  // goes unanswered (but in play, where most keys change nothing that is said).
  std::vector<std::string> Follow(const ReaderMoment& now, bool asked = false);

  // Where the reader is: the item, the lines in view, the briefing's keys, or in play
  // the ships' rough places.
  std::vector<std::string> Where(const ReaderMoment& now) const;

 private:
  struct Line {
    std::size_t start;  // offset in the buffer of its first byte shown
    std::size_t end;    // offset of its CR, or where the window's text ends
  };
  void EnterScreen(const ReaderMoment& now, std::vector<std::string>* out);
  void FollowPager(const ReaderMoment& now, bool fresh, std::vector<std::string>* out);
  void FollowGame(const ReaderMoment& now, bool fresh, std::vector<std::string>* out);

  bool started_ = false;
  view::ReaderView last_{};
  // The paged text: the lines of the last page said, each by its extent.
  std::vector<Line> page_;
  bool keys_told_[5] = {};  // the keys of each screen are told on its first visit
};

// The menu's line: "Articles, 3 of 7: Mode 13h Magic".
std::string MenuLine(const view::MenuSelection& menu);

// The title of an item as the menu shows it; empty for a blank slot.
std::string ItemTitle(int category, int item);
std::string CategoryName(int category);

// Rough place of a point of the 320x200 picture: "top left", "centre", "right", ...
std::string RoughPlace(int row, int column);

}  // namespace hosts
