// Terminal keys as PC keys: what the terminal sends, turned into the make codes of
// scan code set 1 and the characters the BIOS gives for them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hosts {

// One input from the terminal: a character, or a key code, which stands for a key of
// the terminal's description or for a mouse report.
struct TerminalInput {
  bool key_code;
  std::uint32_t value;
};

struct PcKey {
  std::uint8_t make_code;
  std::uint8_t character;
  bool operator==(const PcKey&) const = default;
};

// The input that has already arrived after the one being decoded, one at a time;
// nothing once none is waiting.
using PendingInput = std::function<std::optional<TerminalInput>()>;

// The name of the capability that gives a key code's key in the terminal's
// description ("kcuu1" for Up, "kUP5" for Ctrl+Up); empty for codes of no key.
using KeyNamer = std::function<std::string(std::uint32_t code)>;

// Decodes the keys that `first` starts, taking the rest of an escape sequence, or
// the character after an Esc that marks Alt, from `pending`. Usually one key; none
// for input that is no PC key (a character no US keyboard types, an unknown
// sequence); two for an Esc and a key that came at once after it.
std::vector<PcKey> DecodeKeys(TerminalInput first, const PendingInput& pending,
                              const KeyNamer& name_of);

}  // namespace hosts
