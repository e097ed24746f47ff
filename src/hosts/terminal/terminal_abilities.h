// What a terminal can do beyond what its description says, as it answers when asked
// at start: the keyboard protocol that reports key releases, and a way to show
// pictures (a terminal that has both can be a VGA; every other one stays a text
// display); left and right margins, and its name and version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/terminal/terminal_tokens.h"

namespace hosts {

// --terminal-graphics: ask the terminal (auto), never use pictures (off), or use one
// protocol without asking whether the terminal has it.
enum class GraphicsRequest : std::uint8_t { Auto, Off, Kitty, Sixel };

enum class GraphicsProtocol : std::uint8_t { None, Kitty, Sixel };

struct CellSize {
  int width = 0, height = 0;  // pixels; 0 when the terminal did not say
  bool operator==(const CellSize&) const = default;
};

// Left and right margins (DEC's mode 69): none, or there and switched on or off now.
enum class SideMargins : std::uint8_t { None, Off, On };

struct TerminalAbilities {
  bool keyboard_protocol = false;         // it answered the query for its keyboard flags
  bool kitty_graphics = false;            // it accepted the query image
  bool sixel = false;                     // its device attributes list sixel graphics
  int colour_registers = 0;               // sixel colour registers; 0 when it did not say
  int sixel_width = 0, sixel_height = 0;  // the largest sixel picture; 0 when not said
  CellSize cell;
  SideMargins side_margins = SideMargins::None;
  std::string version;  // its name and version as it reported them (XTVERSION)
  // Device attribute answers still to come when the wait ended: a terminal this slow
  // answers after the program has started, and those bytes are no keys.
  int answers_outstanding = 0;
  // What came that was no answer (keys typed meanwhile), in order.
  std::string typeahead;
};

// The picture protocol the host uses, or None for a text display: on request, or
// only for a terminal that has both the keyboard protocol and a picture protocol.
GraphicsProtocol ChooseGraphics(GraphicsRequest request, const TerminalAbilities& abilities);

// Reads a terminal's answers from its input, in pieces as they come.
class AnswerReader {
 public:
  void Feed(std::string_view bytes);
  const TerminalAbilities& abilities() const { return abilities_; }
  // Primary device attribute answers so far: every terminal answers that query, and
  // in order, so its answer shows that those asked before it have all come.
  int attribute_answers() const { return attribute_answers_; }
  // Whether the bytes so far end inside an escape sequence.
  bool InSequence() const { return tokens_.Unfinished(); }

 private:
  void ReadSequence(const Token& sequence);
  void ReadString(const Token& string);

  TerminalAbilities abilities_;
  int attribute_answers_ = 0;
  TokenStream tokens_;
};

// Whether the terminal that reported `version` repeats any glyph, not only ASCII
// ones, with REP: some repeat nothing after a character that took more than a byte.
bool RepeatsAnyGlyph(std::string_view version);

// The bytes of the queries. The keyboard, the margins and the version first, with
// the device attributes behind them; the picture queries only go to a terminal that
// answered that, so that no terminal that would show or misread them (a multiplexer
// takes the graphics query for a title) ever gets them.
std::string FirstQuery();
std::string PictureQuery(GraphicsRequest request, bool sixel);

}  // namespace hosts
