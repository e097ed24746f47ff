/*
 * Turns script text into key, frame and snapshot tokens. Script::Parse walks the whole text once,
 * checking each word with ParseToken and keeping only the first snapshot label. The resulting
 * Script then walks the same text again through Advance, using the same NextWord and ParseToken,
 * so both passes see identical tokens while only one is held in memory at a time.
 */
#include "hosts/headless/script.h"

#include <cctype>

#include "hosts/common/key_names.h"
#include "hosts/common/printable.h"

namespace hosts {
namespace {

bool IsSpace(char c) {
  // The cast matters: a negative char passed to isspace() is undefined behaviour, and script text
  // may hold bytes above 127.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Whether `word` starts with the lower-case `prefix`, in any case; the prefix is then
// taken off it.
bool TakePrefix(std::string_view* word, std::string_view prefix) {
  // substr() cuts at the end of a short word, so "up" against "down:" differs in length and fails
  // without reading past the end.
  if (!SameLetters(word->substr(0, prefix.size()), prefix)) return false;
  word->remove_prefix(prefix.size());
  return true;
}

// The next word at or after `*at`, past white space and comments; false when none is
// left.
bool NextWord(std::string_view text, std::size_t* at, std::string_view* word) {
  std::size_t i = *at;
  while (i < text.size()) {
    if (IsSpace(text[i])) {
      ++i;
      continue;
    }
    // A '#' also ends a word it touches: "a#b" gives the word "a", and the rest of the line is a
    // comment. The search stops on the newline, which is then skipped as white space.
    if (text[i] == '#') {
      i = text.find('\n', i);
      if (i == std::string_view::npos) break;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsSpace(text[end]) && text[end] != '#') ++end;
    *word = text.substr(i, end - i);
    *at = end;
    return true;
  }
  *at = text.size();
  return false;
}

bool ParseFrames(std::string_view digits, std::uint32_t* frames) {
  // Eight digits reach 99999999 at most, which fits in 32 bits, so the sum cannot overflow before
  // the range check. Leading zeros count towards the eight.
  if (digits.empty() || digits.size() > 8) return false;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value < 1 || value > MaxFramesPerToken) return false;
  *frames = value;
  return true;
}

bool ValidLabel(std::string_view label) {
  if (label.empty()) return false;
  for (char c : label) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

// One word as a token; false with the reason when it is malformed.
bool ParseToken(std::string_view word, ScriptToken* token, const char** why) {
  *token = ScriptToken{};
  std::string_view rest = word;
  if (TakePrefix(&rest, "frames:")) {
    token->kind = ScriptToken::Kind::Frames;
    *why = "frames take a count from 1 to 10000000";
    return ParseFrames(rest, &token->frames);
  }
  if (TakePrefix(&rest, "snap:")) {
    token->kind = ScriptToken::Kind::Snap;
    if (!ValidLabel(rest)) {
      *why = "a snapshot label is letters, digits, '-' and '_'";
      return false;
    }
    if (rest.size() > MaxLabelCharacters) {
      *why = "a snapshot label is at most 100 characters long";
      return false;
    }
    // Compared without regard to case, so "snap:FINAL" is refused too; on a file system that
    // ignores case it would collide with the closing snapshot.
    if (SameLetters(rest, FinalLabel)) {
      *why = "the label 'final' is kept for the snapshot that ends the run";
      return false;
    }
    token->label = rest;
    return true;
  }
  // A word with neither prefix stays a Tap, the default kind: "down:x" presses x, "up:x" releases
  // it and plain "x" does both.
  if (TakePrefix(&rest, "down:")) {
    token->kind = ScriptToken::Kind::Press;
  } else if (TakePrefix(&rest, "up:")) {
    token->kind = ScriptToken::Kind::Release;
  }
  *why = "unknown key";
  return ParseKeyName(std::string(rest), &token->make_code, &token->character);
}

}  // namespace

std::optional<Script> Script::Parse(std::string text, ScriptError* error) {
  error->message.clear();
  if (text.size() > MaxScriptBytes) {
    error->message = "the script is larger than " + std::to_string(MaxScriptBytes >> 20) + " MiB";
    return std::nullopt;
  }
  std::string first_snap_label;
  std::size_t at = 0;
  std::size_t position = 0;
  std::string_view word;
  ScriptToken token;
  while (NextWord(text, &at, &word)) {
    // Positions count from 1 and cover words only, not comments.
    ++position;
    const char* why = "";
    if (!ParseToken(word, &token, &why)) {
      error->message = "token " + std::to_string(position) + " '" + Printable(word) + "': " + why;
      return std::nullopt;
    }
    // An empty string can stand for "none yet" because ValidLabel refuses empty labels.
    if (token.kind == ScriptToken::Kind::Snap && first_snap_label.empty())
      first_snap_label = token.label;
  }
  // The text is moved only now, since the words above are views into it.
  Script script(std::move(text));
  script.first_snap_label_ = std::move(first_snap_label);
  return script;
}

Script::Script(std::string text) : text_(std::move(text)) {
  // Loads the first token, so Peek() is valid at once; a script without words is done from the
  // start.
  Advance();
}

void Script::Advance() {
  std::string_view word;
  // The place is kept as an offset, not a view, so it stays right when the Script is moved along
  // with its text.
  if (!NextWord(text_, &next_word_, &word)) {
    done_ = true;
    return;
  }
  const char* why = "";
  ParseToken(word, &token_, &why);  // Parse has found every token sound
}

}  // namespace hosts
