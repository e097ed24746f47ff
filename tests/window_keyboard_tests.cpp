// The window host's keyboard: SDL scancodes to PC scan code set 1, and the
// characters the BIOS stores with them.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <map>

#include "hosts/window/key_map.h"
#include "machine/host.h"

namespace {

using hosts::CharacterFor;
using hosts::MakeCode;

// Every key of a 102-key PC keyboard, by its place: make codes 01h to 58h, the E0h
// keys by the make code the BIOS reports for them.
const std::map<SDL_Scancode, std::uint8_t> PcKeyboard = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    // E0h: the keypad's Enter and slash, the right-hand Ctrl and Alt, the cursor block.
    {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_RCTRL, 0x1D},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_RALT, 0x38},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},
};

const SDL_Scancode CursorBlock[] = {
    SDL_SCANCODE_HOME,   SDL_SCANCODE_UP,     SDL_SCANCODE_PAGEUP, SDL_SCANCODE_LEFT,
    SDL_SCANCODE_RIGHT,  SDL_SCANCODE_END,    SDL_SCANCODE_DOWN,   SDL_SCANCODE_PAGEDOWN,
    SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE,
};

// The keypad's digits with Num Lock on, by make code.
const std::map<std::uint8_t, char> KeypadDigits = {
    {0x47, '7'}, {0x48, '8'}, {0x49, '9'}, {0x4B, '4'}, {0x4C, '5'}, {0x4D, '6'},
    {0x4F, '1'}, {0x50, '2'}, {0x51, '3'}, {0x52, '0'}, {0x53, '.'},
};

const char* QwertyLetters = "qwertyuiopasdfghjklzxcvbnm";
const SDL_Scancode LetterKeys[26] = {
    SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_Y,
    SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_A, SDL_SCANCODE_S,
    SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K,
    SDL_SCANCODE_L, SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_B,
    SDL_SCANCODE_N, SDL_SCANCODE_M,
};

bool IsCursorBlock(SDL_Scancode scancode) {
  for (SDL_Scancode key : CursorBlock) {
    if (key == scancode) return true;
  }
  return false;
}

// Every combination of Shift, Ctrl, Alt, Caps Lock and Num Lock.
std::vector<std::uint16_t> AllModifiers() {
  const std::uint16_t bits[] = {KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT, KMOD_CAPS, KMOD_NUM};
  std::vector<std::uint16_t> all;
  for (int mask = 0; mask < 32; ++mask) {
    std::uint16_t modifiers = 0;
    for (int b = 0; b < 5; ++b) {
      if (mask & (1 << b)) modifiers |= bits[b];
    }
    all.push_back(modifiers);
  }
  return all;
}

TEST(WindowKeyboard, EveryScancodeGivesThePcKeysMakeCodeOrNone) {
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const auto scancode = static_cast<SDL_Scancode>(code);
    const auto found = PcKeyboard.find(scancode);
    const std::uint8_t expected = found == PcKeyboard.end() ? 0 : found->second;
    EXPECT_EQ(MakeCode(scancode), expected) << SDL_GetScancodeName(scancode) << " (" << code << ")";
  }
}

TEST(WindowKeyboard, CharactersFollowTheShiftAndLockStatesAsTheBiosGivesThem) {
  using machine::BiosCharacter;
  using machine::Shift;
  for (const auto& [scancode, make] : PcKeyboard) {
    for (std::uint16_t modifiers : AllModifiers()) {
      const bool shift = modifiers & KMOD_SHIFT, ctrl = modifiers & KMOD_CTRL,
                 alt = modifiers & KMOD_ALT, caps = modifiers & KMOD_CAPS,
                 num = modifiers & KMOD_NUM;
      int expected;
      if (alt || IsCursorBlock(scancode)) {
        expected = 0;  // Alt combinations and the gray keys carry only their scan code
      } else if (ctrl) {
        expected = BiosCharacter(make, Shift::Ctrl);
      } else if (scancode == SDL_SCANCODE_KP_DIVIDE) {
        expected = '/';
      } else if (KeypadDigits.count(make)) {
        expected = shift != num ? KeypadDigits.at(make) : 0;
      } else {
        expected = BiosCharacter(make, shift ? Shift::Shift : Shift::None);
      }
      for (int i = 0; i < 26; ++i) {
        if (LetterKeys[i] == scancode && !alt && !ctrl) {
          expected = (shift != caps ? 'A' : 'a') + (QwertyLetters[i] - 'a');
        }
      }
      EXPECT_EQ(CharacterFor(scancode, modifiers), expected)
          << SDL_GetScancodeName(scancode) << " with modifiers " << modifiers;
    }
  }
}

}  // namespace
