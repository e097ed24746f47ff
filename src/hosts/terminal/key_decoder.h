// Terminal keys as PC keys: what the terminal sends, turned into the make codes of
// scan code set 1 and the characters the BIOS gives for them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "hosts/terminal/key_reader.h"

namespace hosts {

struct PcKey {
  std::uint8_t make_code;
  std::uint8_t character;
  bool operator==(const PcKey&) const = default;
};

// The name of the capability that gives a key code's key in the terminal's
// description ("kcuu1" for Up, "kUP5" for Ctrl+Up); empty for codes of no key.
using KeyNamer = std::function<std::string(std::uint32_t code)>;

// The key that one input stands for: Esc and a character at once are Alt with it.
// None for input that is no PC key (a character no US keyboard types, an unknown
// sequence, the terminal's answers) and for the mouse.
std::optional<PcKey> DecodeKey(const TerminalInput& input, const KeyNamer& name_of);

}  // namespace hosts
