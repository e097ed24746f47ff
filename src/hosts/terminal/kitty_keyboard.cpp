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
    {57344, scan::Esc},
    {57345, scan::Enter},
    {57346, scan::Tab},
    {57347, scan::Backspace},
    {57348, scan::Ins},
    {57349, scan::Del},
    {57350, scan::Left},
    {57351, scan::Right},
    {57352, scan::Up},
    {57353, scan::Down},
    {57354, scan::PgUp},
    {57355, scan::PgDn},
    {57356, scan::Home},
    {57357, scan::End},
    {57358, scan::CapsLock},
    {57359, scan::ScrollLock},
    {57360, scan::NumLock},
    {57364, scan::F1},
    {57365, scan::F2},
    {57366, scan::F3},
    {57367, scan::F4},
    {57368, scan::F5},
    {57369, scan::F6},
    {57370, scan::F7},
    {57371, scan::F8},
    {57372, scan::F9},
    {57373, scan::F10},
    {57374, scan::F11},
    {57375, scan::F12},
    // The keypad, with Num Lock on: 0 to 9, then . / * - + and Enter.
    {57399, scan::Ins},
    {57400, scan::End},
    {57401, scan::Down},
    {57402, scan::PgDn},
    {57403, scan::Left},
    {57404, scan::Keypad5},
    {57405, scan::Right},
    {57406, scan::Home},
    {57407, scan::Up},
    {57408, scan::PgUp},
    {57409, scan::Del},
    {57410, scan::Slash},
    {57411, scan::KeypadStar},
    {57412, scan::KeypadMinus},
    {57413, scan::KeypadPlus},
    {57414, scan::Enter},
    // The keypad with Num Lock off: its cursor keys, Insert, Delete and Begin (5).
    {57417, scan::Left},
    {57418, scan::Right},
    {57419, scan::Up},
    {57420, scan::Down},
    {57421, scan::PgUp},
    {57422, scan::PgDn},
    {57423, scan::Home},
    {57424, scan::End},
    {57425, scan::Ins},
    {57426, scan::Del},
    {57427, scan::Keypad5},
    // Shift, Ctrl and Alt on the left, then on the right, and AltGr.
    {57441, scan::LeftShift},
    {57442, scan::Ctrl},
    {57443, scan::Alt},
    {57447, scan::RightShift},
    {57448, scan::Ctrl},
    {57449, scan::Alt},
    {57453, scan::Alt},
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
  return (make_code >= scan::Q && make_code <= scan::P) ||
         (make_code >= scan::A && make_code <= scan::L) ||
         (make_code >= scan::Z && make_code <= scan::M);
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
  if (IsKeypad(number) && make != scan::KeypadMinus && make != scan::KeypadPlus &&
      make != scan::KeypadStar && make != scan::Enter) {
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
  if (make == scan::Z && (modifiers & CtrlBit) && !(modifiers & AltBit)) {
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
