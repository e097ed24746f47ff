// The make codes of PC scan code set 1, each named once: what the keyboard sends for
// a key going down, and the same with ReleaseBit for it going up. The keys after an
// E0h prefix (the grey cursor block, the keypad's Enter and /, the right Ctrl and Alt)
// send the code of the key they double, as the reader compares them; the keypad's 7,
// 8, 9, 4, 6, 1, 2, 3, 0 and . are Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins
// and Del.
#pragma once

#include <cstdint>

namespace machine::scan {

// The main block, row by row.
constexpr std::uint8_t Esc = 0x01;
constexpr std::uint8_t Digit1 = 0x02, Digit2 = 0x03, Digit3 = 0x04, Digit4 = 0x05, Digit5 = 0x06,
                       Digit6 = 0x07, Digit7 = 0x08, Digit8 = 0x09, Digit9 = 0x0A, Digit0 = 0x0B;
constexpr std::uint8_t Minus = 0x0C, Equals = 0x0D, Backspace = 0x0E, Tab = 0x0F;
constexpr std::uint8_t Q = 0x10, W = 0x11, E = 0x12, R = 0x13, T = 0x14, Y = 0x15, U = 0x16,
                       I = 0x17, O = 0x18, P = 0x19;
constexpr std::uint8_t LeftBracket = 0x1A, RightBracket = 0x1B, Enter = 0x1C, Ctrl = 0x1D;
constexpr std::uint8_t A = 0x1E, S = 0x1F, D = 0x20, F = 0x21, G = 0x22, H = 0x23, J = 0x24,
                       K = 0x25, L = 0x26;
constexpr std::uint8_t Semicolon = 0x27, Apostrophe = 0x28, Grave = 0x29, LeftShift = 0x2A,
                       Backslash = 0x2B;
constexpr std::uint8_t Z = 0x2C, X = 0x2D, C = 0x2E, V = 0x2F, B = 0x30, N = 0x31, M = 0x32;
constexpr std::uint8_t Comma = 0x33, Period = 0x34, Slash = 0x35, RightShift = 0x36;
constexpr std::uint8_t KeypadStar = 0x37, Alt = 0x38, Space = 0x39, CapsLock = 0x3A;
// F1 to F10 follow one another; F11 and F12 came later.
constexpr std::uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41,
                       F8 = 0x42, F9 = 0x43, F10 = 0x44;
constexpr std::uint8_t NumLock = 0x45, ScrollLock = 0x46;
// The keypad.
constexpr std::uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, KeypadMinus = 0x4A, Left = 0x4B,
                       Keypad5 = 0x4C, Right = 0x4D, KeypadPlus = 0x4E, End = 0x4F, Down = 0x50,
                       PgDn = 0x51, Ins = 0x52, Del = 0x53;
// The key beside the left Shift on keyboards of 102 keys.
constexpr std::uint8_t Key102 = 0x56;
constexpr std::uint8_t F11 = 0x57, F12 = 0x58;

constexpr std::uint8_t ReleaseBit = 0x80;

// F1 to F12 by number.
constexpr std::uint8_t FunctionKey(int n) {
  return static_cast<std::uint8_t>(n <= 10 ? F1 + n - 1 : F11 + n - 11);
}

}  // namespace machine::scan
