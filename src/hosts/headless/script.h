// Headless scripts: the keys and refreshes that drive a run. The whole text is
// checked before the run starts; the run then takes its tokens from the text one at a
// time, so a script costs what its text costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/session_script.h"

namespace hosts {

// The largest script a run accepts, from a file, a pipe or --keys.
constexpr std::size_t MaxScriptBytes = std::size_t{64} << 20;

// The label of the snapshot every run with a snapshot folder ends with; a script
// cannot take it, in any case of its letters.
constexpr std::string_view FinalLabel = "final";

// The longest label a snapshot may have: its files' names stay short on any system.
constexpr std::size_t MaxLabelCharacters = 100;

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

class Script {
 public:
  // Tokens are separated by white space; '#' starts a comment to the end of the line.
  // Nothing when the text is larger than MaxScriptBytes or a token is malformed, with
  // `error` naming the first such token.
  static std::optional<Script> Parse(std::string text, ScriptError* error);

  // The token the run is at; null once every token has been taken.
  const ScriptToken* Peek() const { return done_ ? nullptr : &token_; }
  void Advance();

  // The label of the first snap: token, empty when the script takes no snapshots.
  const std::string& FirstSnapLabel() const { return first_snap_label_; }

 private:
  explicit Script(std::string text);

  std::string text_;
  std::size_t next_word_ = 0;  // where the word after the current token is looked for
  ScriptToken token_;
  bool done_ = false;
  std::string first_snap_label_;
};

}  // namespace hosts
