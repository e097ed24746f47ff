// Headless scripts: the keys and refreshes that drive a run, parsed whole before it
// starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/session_script.h"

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

}  // namespace hosts
