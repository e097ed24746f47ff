/*
 * Turns SDL scancodes, which name a key by its place, into the PC's make codes and the characters
 * that go with them. One list of pairs is spread at compile time into a table indexed by scancode,
 * which MakeCode reads. CharacterFor starts from that make code, settles which single shift state
 * applies from the modifiers and locks, and leaves the character itself to BiosCharacter. Several
 * scancodes share a make code, so CharacterFor goes back to the scancode where the two keys must
 * differ.
 */
#include "hosts/window/key_map.h"

#include "machine/host.h"

namespace hosts {
namespace {

namespace scan = machine::scan;

struct KeyEntry {
  SDL_Scancode scancode;
  std::uint8_t make_code;
};

// Row by row as the keys sit on a PC keyboard.
constexpr KeyEntry Keys[] = {
    {SDL_SCANCODE_ESCAPE, scan::Esc},
    {SDL_SCANCODE_1, scan::Digit1},
    {SDL_SCANCODE_2, scan::Digit2},
    {SDL_SCANCODE_3, scan::Digit3},
    {SDL_SCANCODE_4, scan::Digit4},
    {SDL_SCANCODE_5, scan::Digit5},
    {SDL_SCANCODE_6, scan::Digit6},
    {SDL_SCANCODE_7, scan::Digit7},
    {SDL_SCANCODE_8, scan::Digit8},
    {SDL_SCANCODE_9, scan::Digit9},
    {SDL_SCANCODE_0, scan::Digit0},
    {SDL_SCANCODE_MINUS, scan::Minus},
    {SDL_SCANCODE_EQUALS, scan::Equals},
    {SDL_SCANCODE_BACKSPACE, scan::Backspace},
    {SDL_SCANCODE_TAB, scan::Tab},
    {SDL_SCANCODE_Q, scan::Q},
    {SDL_SCANCODE_W, scan::W},
    {SDL_SCANCODE_E, scan::E},
    {SDL_SCANCODE_R, scan::R},
    {SDL_SCANCODE_T, scan::T},
    {SDL_SCANCODE_Y, scan::Y},
    {SDL_SCANCODE_U, scan::U},
    {SDL_SCANCODE_I, scan::I},
    {SDL_SCANCODE_O, scan::O},
    {SDL_SCANCODE_P, scan::P},
    {SDL_SCANCODE_LEFTBRACKET, scan::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, scan::RightBracket},
    {SDL_SCANCODE_RETURN, scan::Enter},
    {SDL_SCANCODE_LCTRL, scan::Ctrl},
    {SDL_SCANCODE_A, scan::A},
    {SDL_SCANCODE_S, scan::S},
    {SDL_SCANCODE_D, scan::D},
    {SDL_SCANCODE_F, scan::F},
    {SDL_SCANCODE_G, scan::G},
    {SDL_SCANCODE_H, scan::H},
    {SDL_SCANCODE_J, scan::J},
    {SDL_SCANCODE_K, scan::K},
    {SDL_SCANCODE_L, scan::L},
    {SDL_SCANCODE_SEMICOLON, scan::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, scan::Apostrophe},
    {SDL_SCANCODE_GRAVE, scan::Grave},
    {SDL_SCANCODE_LSHIFT, scan::LeftShift},
    {SDL_SCANCODE_BACKSLASH, scan::Backslash},
    {SDL_SCANCODE_NONUSHASH, scan::Backslash},
    {SDL_SCANCODE_Z, scan::Z},
    {SDL_SCANCODE_X, scan::X},
    {SDL_SCANCODE_C, scan::C},
    {SDL_SCANCODE_V, scan::V},
    {SDL_SCANCODE_B, scan::B},
    {SDL_SCANCODE_N, scan::N},
    {SDL_SCANCODE_M, scan::M},
    {SDL_SCANCODE_COMMA, scan::Comma},
    {SDL_SCANCODE_PERIOD, scan::Period},
    {SDL_SCANCODE_SLASH, scan::Slash},
    {SDL_SCANCODE_RSHIFT, scan::RightShift},
    {SDL_SCANCODE_KP_MULTIPLY, scan::KeypadStar},
    {SDL_SCANCODE_LALT, scan::Alt},
    {SDL_SCANCODE_SPACE, scan::Space},
    {SDL_SCANCODE_CAPSLOCK, scan::CapsLock},
    {SDL_SCANCODE_F1, scan::F1},
    {SDL_SCANCODE_F2, scan::F2},
    {SDL_SCANCODE_F3, scan::F3},
    {SDL_SCANCODE_F4, scan::F4},
    {SDL_SCANCODE_F5, scan::F5},
    {SDL_SCANCODE_F6, scan::F6},
    {SDL_SCANCODE_F7, scan::F7},
    {SDL_SCANCODE_F8, scan::F8},
    {SDL_SCANCODE_F9, scan::F9},
    {SDL_SCANCODE_F10, scan::F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, scan::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, scan::ScrollLock},
    {SDL_SCANCODE_KP_7, scan::Home},
    {SDL_SCANCODE_KP_8, scan::Up},
    {SDL_SCANCODE_KP_9, scan::PgUp},
    {SDL_SCANCODE_KP_MINUS, scan::KeypadMinus},
    {SDL_SCANCODE_KP_4, scan::Left},
    {SDL_SCANCODE_KP_5, scan::Keypad5},
    {SDL_SCANCODE_KP_6, scan::Right},
    {SDL_SCANCODE_KP_PLUS, scan::KeypadPlus},
    {SDL_SCANCODE_KP_1, scan::End},
    {SDL_SCANCODE_KP_2, scan::Down},
    {SDL_SCANCODE_KP_3, scan::PgDn},
    {SDL_SCANCODE_KP_0, scan::Ins},
    {SDL_SCANCODE_KP_PERIOD, scan::Del},
    {SDL_SCANCODE_NONUSBACKSLASH, scan::Key102},
    {SDL_SCANCODE_F11, scan::F11},
    {SDL_SCANCODE_F12, scan::F12},
    // The E0h keys.
    {SDL_SCANCODE_KP_ENTER, scan::Enter},
    {SDL_SCANCODE_RCTRL, scan::Ctrl},
    {SDL_SCANCODE_KP_DIVIDE, scan::Slash},
    {SDL_SCANCODE_RALT, scan::Alt},
    {SDL_SCANCODE_HOME, scan::Home},
    {SDL_SCANCODE_UP, scan::Up},
    {SDL_SCANCODE_PAGEUP, scan::PgUp},
    {SDL_SCANCODE_LEFT, scan::Left},
    {SDL_SCANCODE_RIGHT, scan::Right},
    {SDL_SCANCODE_END, scan::End},
    {SDL_SCANCODE_DOWN, scan::Down},
    {SDL_SCANCODE_PAGEDOWN, scan::PgDn},
    {SDL_SCANCODE_INSERT, scan::Ins},
    {SDL_SCANCODE_DELETE, scan::Del},
};

// Scancodes that Keys leaves out keep the 0 they start with, which the functions below take as "no
// such key". If a scancode were listed twice, the later entry would win.
struct MakeCodeTable {
  std::uint8_t codes[SDL_NUM_SCANCODES] = {};
  constexpr MakeCodeTable() {
    for (const KeyEntry& key : Keys) codes[key.scancode] = key.make_code;
  }
};
constexpr MakeCodeTable Table;

// Asked by scancode because the make code cannot tell: SDL_SCANCODE_HOME and SDL_SCANCODE_KP_7
// both become scan::Home.
bool IsCursorBlock(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
      return true;
    default:
      return false;
  }
}

// The keypad keys that are cursor keys or digits by Num Lock: 7 8 9, 4 5 6, 1 2 3, 0 .
bool IsKeypadDigit(std::uint8_t make_code) {
  // Relies on the keypad's make codes running without a gap from Home (47h) to Del (53h), where
  // only minus and plus are neither digits nor cursor keys.
  return make_code >= scan::Home && make_code <= scan::Del && make_code != scan::KeypadMinus &&
         make_code != scan::KeypadPlus;
}

// Make codes follow the rows of the keyboard, not the alphabet, so the letters are three separate
// runs: Q to P, A to L and Z to M. Punctuation lies between the runs and has to stay out, as Caps
// Lock does not act on it.
bool IsLetter(std::uint8_t make_code) {
  return (make_code >= scan::Q && make_code <= scan::P) ||
         (make_code >= scan::A && make_code <= scan::L) ||
         (make_code >= scan::Z && make_code <= scan::M);
}

}  // namespace

// Gives 0 for a key the PC keyboard lacks and for a scancode outside the table, which would
// otherwise index past its end.
std::uint8_t MakeCode(SDL_Scancode scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return Table.codes[scancode];
}

// The order of the tests is the rule here: Alt wins over everything, Ctrl over Shift and the
// locks. A result of 0 means the key has no character, though its make code may still be valid.
std::uint8_t CharacterFor(SDL_Scancode scancode, std::uint16_t modifiers) {
  const std::uint8_t make = MakeCode(scancode);
  if (make == 0) return 0;
  using machine::BiosCharacter;
  using machine::Shift;
  if (modifiers & KMOD_ALT) return BiosCharacter(make, Shift::Alt);
  // Without this, Num Lock would turn the Home key into a 7, as it has the make code of keypad 7.
  // Standing after Alt and before Ctrl, it lets Alt with a cursor key reach BiosCharacter, while
  // Ctrl with one gives 0.
  if (IsCursorBlock(scancode)) return 0;  // the gray keys are never digits
  if (modifiers & KMOD_CTRL) return BiosCharacter(make, Shift::Ctrl);
  const bool shifted = (modifiers & KMOD_SHIFT) != 0;
  // It shares its make code with the main slash key, where Shift would give a question mark; the
  // keypad's key gives a slash either way.
  if (scancode == SDL_SCANCODE_KP_DIVIDE) return '/';
  if (IsKeypadDigit(make)) {
    // Shift reverses Num Lock: either one alone gives the digit, both or neither the cursor key.
    // With Num Lock on, keypad 7 asks for Shift::Shift, and holding Shift as well asks for
    // Shift::None.
    const bool digits = shifted != ((modifiers & KMOD_NUM) != 0);
    return BiosCharacter(make, digits ? Shift::Shift : Shift::None);
  }
  if (IsLetter(make)) {
    // Caps Lock and Shift cancel out in the same way, so A with both on is a small a.
    const bool capitals = shifted != ((modifiers & KMOD_CAPS) != 0);
    return BiosCharacter(make, capitals ? Shift::Shift : Shift::None);
  }
  // Only Shift counts for what is left, such as the digit row: with Caps Lock on, the 1 key is
  // still a 1.
  return BiosCharacter(make, shifted ? Shift::Shift : Shift::None);
}

}  // namespace hosts
