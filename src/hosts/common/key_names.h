// The names of PC keys in headless scripts and recorded sessions, read in any case.
#pragma once

#include <cstdint>
#include <string>

namespace hosts {

// "esc", "F5", "shift+a", "0x2F"... as a make code and the BIOS character.
bool ParseKeyName(const std::string& name, std::uint8_t* make_code, std::uint8_t* character);

// The script's name for a make code: "Esc", "F5", "A", "7", "KP5", or "0x37".
std::string KeyName(std::uint8_t make_code);

// The name that gives back both the make code and the character when parsed:
// "Esc", "shift+A", "ctrl+C", "0x37".
std::string KeyToken(std::uint8_t make_code, std::uint8_t character);

}  // namespace hosts
