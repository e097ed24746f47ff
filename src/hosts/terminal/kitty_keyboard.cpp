#include "hosts/terminal/kitty_keyboard.h"

#include <algorithm>
#include <iterator>

#include "machine/host.h"

namespace hosts {
namespace {

using machine::Shift;
namespace scan = machine::scan;

// The protocol's modifier bits, after the 1 that its encoding adds.
constexpr int ShiftBit = 1, AltBit = 2, CtrlBit = 4, CapsLockBit = 64, NumLockBit = 128;
// Its event types.
constexpr int PressEvent = 1, RepeatEvent = 2, ReleaseEvent = 3;

// The keys that are no characters: the protocol's numbers for them (the private
// use area from 57344 on) and the make codes of the PC keys in their places.
struct FunctionalKey {
  int number;
  std::uint8_t make_code;
};
constexpr FunctionalKey FunctionalKeys[] = {
    {57344, 0x01},  // Escape
    {57345, 0x1C},  // Enter
    {57346, 0x0F},  // Tab
    {57347, 0x0E},  // Backspace
    {57348, 0x52},  // Insert
    {57349, 0x53},  // Delete
    {57350, 0x4B},  // Left
    {57351, 0x4D},  // Right
    {57352, 0x48},  // Up
    {57353, 0x50},  // Down
    {57354, 0x49},  // Page Up
    {57355, 0x51},  // Page Down
    {57356, 0x47},  // Home
    {57357, 0x4F},  // End
    {57358, 0x3A},  // Caps Lock
    {57359, 0x46},  // Scroll Lock
    {57360, 0x45},  // Num Lock
    {57364, 0x3B},  // F1 ... F10
    {57365, 0x3C}, {57366, 0x3D}, {57367, 0x3E}, {57368, 0x3F},
    {57369, 0x40}, {57370, 0x41}, {57371, 0x42}, {57372, 0x43},
    {57373, 0x44}, {57374, 0x57},  // F11, F12
    {57375, 0x58}, {57399, 0x52},  // keypad 0 ... 9
    {57400, 0x4F}, {57401, 0x50}, {57402, 0x51}, {57403, 0x4B},
    {57404, 0x4C}, {57405, 0x4D}, {57406, 0x47}, {57407, 0x48},
    {57408, 0x49}, {57409, 0x53},  // keypad . / * - + Enter
    {57410, 0x35}, {57411, 0x37}, {57412, 0x4A}, {57413, 0x4E},
    {57414, 0x1C}, {57417, 0x4B},  // the keypad's cursor keys, with Num Lock off
    {57418, 0x4D}, {57419, 0x48}, {57420, 0x50}, {57421, 0x49},
    {57422, 0x51}, {57423, 0x47}, {57424, 0x4F}, {57425, 0x52},
    {57426, 0x53}, {57427, 0x4C},                 // keypad 5 with Num Lock off
    {57441, 0x2A},                                // left Shift, Ctrl, Alt
    {57442, 0x1D}, {57443, 0x38}, {57447, 0x36},  // right Shift, Ctrl, Alt
    {57448, 0x1D}, {57449, 0x38}, {57453, 0x38},  // AltGr
};

// The older forms some keys keep: CSI number ~ and CSI 1 letter.
struct TildeKey {
  int number;
  int functional;
};
constexpr TildeKey TildeKeys[] = {
    {2, 57348},  {3, 57349},  {5, 57354},  {6, 57355},  {7, 57356},  {8, 57357},
    {11, 57364}, {12, 57365}, {13, 57366}, {14, 57367}, {15, 57368}, {17, 57369},
    {18, 57370}, {19, 57371}, {20, 57372}, {21, 57373}, {23, 57374}, {24, 57375},
};
struct LetterKey {
  char letter;
  int functional;
};
constexpr LetterKey LetterKeys[] = {
    {'A', 57352}, {'B', 57353}, {'C', 57351}, {'D', 57350}, {'E', 57427}, {'F', 57357},
    {'H', 57356}, {'P', 57364}, {'Q', 57365}, {'R', 57366}, {'S', 57367},
};

bool IsKeypad(int number) {
  return number >= 57399 && number <= 57427;
}
// The gray cursor block, which never types digits.
bool IsCursorBlock(int number) {
  return number >= 57348 && number <= 57357;
}
bool IsLetter(std::uint8_t make_code) {
  return (make_code >= 0x10 && make_code <= 0x19) || (make_code >= 0x1E && make_code <= 0x26) ||
         (make_code >= 0x2C && make_code <= 0x32);
}

// The make code of a key by the protocol's number for it: a character's code point
// (the character the key types unshifted) or a functional key's number.
std::uint8_t MakeCodeOf(int number) {
  switch (number) {
    case 27:
      return scan::Esc;
    case 13:
      return scan::Enter;
    case 9:
      return scan::Tab;
    case 127:
      return scan::Backspace;
    default:
      break;
  }
  if (number >= 0x20 && number < 0x7F) {
    std::uint8_t make = 0;
    Shift shift = Shift::None;
    if (machine::KeyTyping(static_cast<std::uint8_t>(number), &make, &shift)) return make;
    return 0;
  }
  for (const FunctionalKey& key : FunctionalKeys) {
    if (key.number == number) return key.make_code;
  }
  return 0;
}

// What the BIOS stores with the key, as the window's keyboard gives it.
std::uint8_t CharacterOf(int number, std::uint8_t make, int modifiers) {
  if (modifiers & AltBit) return machine::BiosCharacter(make, Shift::Alt);
  if (IsCursorBlock(number)) return 0;
  if (modifiers & CtrlBit) return machine::BiosCharacter(make, Shift::Ctrl);
  const bool shifted = (modifiers & ShiftBit) != 0;
  if (number == 57410) return '/';  // keypad /
  if (IsKeypad(number) && make != 0x4A && make != 0x4E && make != 0x37 && make != 0x1C) {
    const bool digits = shifted != ((modifiers & NumLockBit) != 0);
    return machine::BiosCharacter(make, digits ? Shift::Shift : Shift::None);
  }
  if (IsLetter(make)) {
    const bool capitals = shifted != ((modifiers & CapsLockBit) != 0);
    return machine::BiosCharacter(make, capitals ? Shift::Shift : Shift::None);
  }
  return machine::BiosCharacter(make, shifted ? Shift::Shift : Shift::None);
}

}  // namespace

std::string KeyboardProtocolOn() {
  return "\x1b[>15u\x1b[?1004h";
}

std::string KeyboardProtocolOff() {
  return "\x1b[?1004l\x1b[<u";
}

void KeyboardReader::Feed(std::string_view bytes, std::vector<KeyboardEvent>* events) {
  tokens_.Feed(bytes, [this, events](const Token& token) {
    if (token.kind == Token::Kind::Csi) {
      ReadSequence(token, events);
    } else if (token.kind == Token::Kind::Control && token.character == '\r') {
      Key(scan::Enter, '\r', PressEvent, events);
      Key(scan::Enter, 0, ReleaseEvent, events);
    } else if (token.kind == Token::Kind::Text && token.character < 0x7F) {
      // Text pasted in comes as it is: typed key by key.
      std::uint8_t make = 0;
      Shift shift = Shift::None;
      const auto character = static_cast<std::uint8_t>(token.character);
      if (machine::KeyTyping(character, &make, &shift)) {
        Key(make, character, PressEvent, events);
        Key(make, 0, ReleaseEvent, events);
      }
    }
    // Strings (a graphics answer or the like) and other escapes are no keys.
  });
}

void KeyboardReader::ReadSequence(const Token& sequence, std::vector<KeyboardEvent>* events) {
  const char final = sequence.final;
  if (sequence.marker == '?') {
    if (final == 'c') events->push_back({KeyboardEvent::Kind::Acknowledged});
    return;  // other answers (the keyboard flags) are no keys
  }
  if (sequence.marker != 0 || !sequence.intermediates.empty() || final == 0) return;
  if (sequence.parameters.empty() && final == 'O') {
    ReleaseAll(events);  // the terminal lost the focus
    return;
  }
  const int modifiers = sequence.Given(1) ? sequence.Parameter(1) - 1 : 0;
  const int event_type = sequence.Parameter(1, PressEvent, 1);
  int number = 0;
  if (final == 'u') {
    // The key of the base layout stands where the PC key stands, whatever the
    // layout in use makes of it.
    number = sequence.Parameter(0, sequence.Parameter(0), 2);
  } else if (final == '~') {
    for (const TildeKey& tilde : TildeKeys) {
      if (tilde.number == sequence.Parameter(0)) number = tilde.functional;
    }
  } else {
    for (const LetterKey& letter : LetterKeys) {
      if (letter.letter == final) number = letter.functional;
    }
  }
  if (number == 0 || modifiers < 0) return;
  const std::uint8_t make = MakeCodeOf(number);
  if (make == 0) return;
  // Ctrl+Z stops the program as it always has in a terminal.
  if (make == 0x2C && (modifiers & CtrlBit) && !(modifiers & AltBit)) {
    if (event_type == PressEvent) events->push_back({KeyboardEvent::Kind::Suspend});
    return;
  }
  Key(make, CharacterOf(number, make, modifiers), event_type, events);
}

void KeyboardReader::Key(std::uint8_t make_code, std::uint8_t character, int event_type,
                         std::vector<KeyboardEvent>* events) {
  auto held = std::find(held_.begin(), held_.end(), make_code);
  if (event_type == ReleaseEvent) {
    // Keys that went down before the protocol was on have no press to undo; of two
    // keys with one code (the two Ctrl keys), the first let go lets go of the code.
    if (held == held_.end()) return;
    held_.erase(held);
    events->push_back({KeyboardEvent::Kind::Release, make_code, 0});
    return;
  }
  if (event_type != PressEvent && event_type != RepeatEvent) return;
  if (held == held_.end()) held_.push_back(make_code);
  events->push_back({KeyboardEvent::Kind::Press, make_code, character});
}

void KeyboardReader::ReleaseAll(std::vector<KeyboardEvent>* events) {
  for (std::uint8_t make : held_) events->push_back({KeyboardEvent::Kind::Release, make, 0});
  held_.clear();
}

}  // namespace hosts
