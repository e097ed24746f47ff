// The characters the BIOS keyboard handler stores with each make code (US layout).
#include <initializer_list>

#include "machine/host.h"

namespace machine {
namespace {

constexpr std::uint8_t Esc = 0x1B, Bs = 0x08, Tab = 0x09, Cr = 0x0D;

// Make codes 00h to 58h. Keys without a character (shift keys, arrows, F-keys) hold 0.
constexpr std::uint8_t Plain[0x59] = {
    0,   Esc, '1', '2', '3', '4', '5', '6', '7',  '8', '9', '0',  '-', '=', Bs,  Tab,  // 00
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o',  'p', '[', ']',  Cr,  0,   'a', 's',  // 10
    'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0,   '\\', 'z', 'x', 'c', 'v',  // 20
    'b', 'n', 'm', ',', '.', '/', 0,   '*', 0,    ' ', 0,   0,    0,   0,   0,   0,    // 30
    0,   0,   0,   0,   0,   0,   0,   0,   0,    0,   '-', 0,    0,   0,   '+', 0,    // 40
    0,   0,   0,   0,   0,   0,   0,   0,   0,                                         // 50
};

// Indexed by make code as Plain is: 02h gives '!' here and '1' there. Tab's entry at 0Fh is 0, so
// Shift with Tab gives no character.
constexpr std::uint8_t Shifted[0x59] = {
    0, Esc, '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', Bs, 0,     // 00
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', Cr, 0, 'A', 'S',   // 10
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', '~', 0, '|', 'Z', 'X', 'C', 'V',  // 20
    'B', 'N', 'M', '<', '>', '?', 0, '*', 0, ' ', 0, 0, 0, 0, 0, 0,                // 30
    // Shift turns the keypad's cursor keys into digits.
    0, 0, 0, 0, 0, 0, 0, '7', '8', '9', '-', '4', '5', '6', '+', '1',  // 40
    '2', '3', '0', '.', 0, 0, 0, 0, 0,                                 // 50
};

// These rows hold fifteen entries, not sixteen, so the second starts at make code 0Fh. A letter
// gives the low five bits of its ASCII code: make 1Eh, 'a' or 61h, gives 01h.
constexpr std::uint8_t Controlled[0x59] = {
    0,    Esc,  0,    0,    0,    0,    0,    0x1E, 0,    0,    0,    0,    0x1F, 0,    0x7F,
    0,    0x11, 0x17, 0x05, 0x12, 0x14, 0x19, 0x15, 0x09, 0x0F, 0x10, 0x1B, 0x1D, 0x0A, 0,
    0x01, 0x13, 0x04, 0x06, 0x07, 0x08, 0x0A, 0x0B, 0x0C, 0,    0,    0,    0,    0x1C, 0x1A,
    0x18, 0x03, 0x16, 0x02, 0x0E, 0x0D, 0,    0,    0,    0,    0,    0,    ' ',  0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
};

// The keys of the main block that type characters, by row.
constexpr std::uint8_t PrintingKeys[] = {
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,  // 1 ... =
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,  // q ... ]
    0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,  // a ... `
    0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x39,  // \ ... / Space
};

}  // namespace

// Searches the tables backwards by asking BiosCharacter about each printing key. For 'A' the
// unshifted pass finds nothing, and the shifted one stops at make 1Eh. The outputs are written
// only on a match.
bool KeyTyping(std::uint8_t character, std::uint8_t* make_code, Shift* shift) {
  // Unshifted goes first because Space is in both tables, and it must come back without Shift.
  for (Shift held : {Shift::None, Shift::Shift}) {
    // The keypad is not in this list, so '-' comes back as make 0Ch rather than 4Ah, and '*' as
    // Shift with 09h rather than 37h.
    for (std::uint8_t make : PrintingKeys) {
      if (BiosCharacter(make, held) == character) {
        *make_code = make;
        *shift = held;
        return true;
      }
    }
  }
  // Reached for 0, for Enter, Tab, Backspace and Esc, and for codes past '~'.
  return false;
}

std::uint8_t BiosCharacter(std::uint8_t make_code, Shift shift) {
  // The three tables have the same size, so this one test guards them all; make codes from 59h up
  // give 0.
  if (make_code >= sizeof Plain) return 0;
  switch (shift) {
    case Shift::None:
      return Plain[make_code];
    case Shift::Shift:
      return Shifted[make_code];
    case Shift::Ctrl:
      return Controlled[make_code];
    case Shift::Alt:
      return 0;  // Alt combinations carry only their scan code
  }
  return 0;
}

}  // namespace machine
