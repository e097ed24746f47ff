// Headless scripts: the keys and refreshes that drive a run, parsed whole before it
// starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hosts {

struct ScriptToken {
  enum class Kind : std::uint8_t { Tap, Press, Release, Frames, Snap };
  Kind kind = Kind::Tap;
  std::uint8_t make_code = 0;  // keys
  std::uint8_t character = 0;  // what the BIOS gives for the key, shifts included
  std::uint32_t frames = 0;    // Frames
  std::string label;           // Snap
};

struct ScriptError {
  std::string message;  // names the token and its position
};

// Tokens are separated by white space; '#' starts a comment to the end of the line.
// Returns the tokens, or the first error.
std::vector<ScriptToken> ParseScript(const std::string& text, ScriptError* error);

// "esc", "F5", "shift+a", "0x2F"... as a make code and the BIOS character.
bool ParseKeyName(const std::string& name, std::uint8_t* make_code, std::uint8_t* character);

// The script's name for a make code: "Esc", "F5", "A", "7", "KP5", or "0x37".
std::string KeyName(std::uint8_t make_code);

// The name that gives back both the make code and the character when parsed:
// "Esc", "shift+A", "ctrl+C", "0x37".
std::string KeyToken(std::uint8_t make_code, std::uint8_t character);

constexpr std::uint32_t MaxFramesPerToken = 10000000;

}  // namespace hosts
