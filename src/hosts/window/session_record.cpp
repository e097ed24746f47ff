/*
 * Keeps the keys and notes of a session in order and turns them into a script for the headless
 * host. Press, Release and Note append entries stamped with the refresh count; Script walks them,
 * writes the refreshes between two entries as frame tokens, and joins a matching press and release
 * into a single tap. KeyToken and BaseName spell the keys, and Writer breaks the lines.
 */
#include "hosts/window/session_record.h"

#include <cstdio>

#include "hosts/headless/script.h"
#include "machine/host.h"

namespace hosts {
namespace {

struct NamedKey {
  std::uint8_t make_code;
  const char* name;
};

constexpr NamedKey NamedKeys[] = {
    {0x01, "Esc"},  {0x1C, "Enter"}, {0x39, "Space"}, {0x0F, "Tab"},   {0x0E, "Backspace"},
    {0x48, "Up"},   {0x50, "Down"},  {0x4B, "Left"},  {0x4D, "Right"}, {0x49, "PgUp"},
    {0x51, "PgDn"}, {0x47, "Home"},  {0x4F, "End"},   {0x52, "Ins"},   {0x53, "Del"},
    {0x3B, "F1"},   {0x3C, "F2"},    {0x3D, "F3"},    {0x3E, "F4"},    {0x3F, "F5"},
    {0x40, "F6"},   {0x41, "F7"},    {0x42, "F8"},    {0x43, "F9"},    {0x44, "F10"},
    {0x57, "F11"},  {0x58, "F12"},   {0x4C, "KP5"},
};

// Named keys come first, then letters and the digit row by their unshifted character; the rest
// fall back to the code itself, such as "0x0C".
std::string BaseName(std::uint8_t make_code) {
  for (const NamedKey& key : NamedKeys) {
    if (key.make_code == make_code) return key.name;
  }
  const std::uint8_t plain = machine::BiosCharacter(make_code, machine::Shift::None);
  if (plain >= 'a' && plain <= 'z') return std::string(1, static_cast<char>(plain - 'a' + 'A'));
  if (make_code >= 0x02 && make_code <= 0x0B) return std::string(1, static_cast<char>(plain));
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", make_code);
  return hex;
}

// Lines of a dozen tokens or so, so that the file reads.
class Writer {
 public:
  void Token(const std::string& token) {
    if (on_line_ == TokensPerLine) EndLine();
    text_ += on_line_ ? " " : "";
    text_ += token;
    ++on_line_;
  }
  void Frames(std::uint64_t count) {
    // A long gap becomes several tokens, each at most the largest count allowed; a count of zero
    // writes nothing.
    while (count > 0) {
      const std::uint64_t n = count < MaxFramesPerToken ? count : MaxFramesPerToken;
      Token("frames:" + std::to_string(n));
      count -= n;
    }
  }
  void Comment(const std::string& text) {
    // A comment has to start its own line, or it would be read as part of the tokens before it.
    EndLine();
    text_ += "# " + text + "\n";
  }
  std::string Finish() {
    EndLine();
    return std::move(text_);
  }

 private:
  static constexpr int TokensPerLine = 12;
  void EndLine() {
    if (on_line_ != 0) text_ += "\n";
    on_line_ = 0;
  }
  std::string text_;
  int on_line_ = 0;
};

}  // namespace

// Tries the shift states in order and takes the first whose BIOS character matches, so a key that
// gives the same character with and without Shift gets no prefix. When none matches, the bare name
// is used.
std::string KeyToken(std::uint8_t make_code, std::uint8_t character) {
  using machine::Shift;
  const std::string name = BaseName(make_code);
  for (auto [prefix, shift] : {std::pair{"", Shift::None}, std::pair{"shift+", Shift::Shift},
                               std::pair{"ctrl+", Shift::Ctrl}, std::pair{"alt+", Shift::Alt}}) {
    if (machine::BiosCharacter(make_code, shift) == character) return prefix + name;
  }
  return name;
}

void SessionRecord::Press(std::uint8_t make_code, std::uint8_t character, std::uint64_t refreshes,
                          std::uint64_t wait) {
  entries_.push_back({Entry::Kind::Press, make_code, character, refreshes, wait, {}});
}

void SessionRecord::Release(std::uint8_t make_code, std::uint64_t refreshes, std::uint64_t wait) {
  entries_.push_back({Entry::Kind::Release, make_code, 0, refreshes, wait, {}});
}

void SessionRecord::Note(const std::string& text, std::uint64_t refreshes) {
  entries_.push_back({Entry::Kind::Note, 0, 0, refreshes, 0, text});
}

std::string SessionRecord::Script(std::uint64_t final_refreshes) const {
  Writer out;
  out.Comment("A kesh window session; replay it with: kesh --headless --script FILE");
  std::uint64_t refreshes = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    // The counts are unsigned, so entries must be added with refreshes that never go down; a
    // smaller one would wrap to a huge gap.
    out.Frames(entry.refreshes - refreshes);
    refreshes = entry.refreshes;
    switch (entry.kind) {
      case Entry::Kind::Note:
        out.Comment(entry.text);
        break;
      case Entry::Kind::Press: {
        // A press and its release in one wait, with no refresh between, are a tap:
        // the headless host applies both halves of a tap in the same wait.
        const bool tap = i + 1 < entries_.size() && entries_[i + 1].kind == Entry::Kind::Release &&
                         entries_[i + 1].make_code == entry.make_code &&
                         entries_[i + 1].wait == entry.wait &&
                         entries_[i + 1].refreshes == entry.refreshes;
        const std::string key = KeyToken(entry.make_code, entry.character);
        if (tap) {
          out.Token(key);
          // The release is already part of the tap, so the loop skips it.
          ++i;
        } else {
          out.Token("down:" + key);
        }
        break;
      }
      case Entry::Kind::Release:
        // A release holds no character, so it is written without a shift prefix: "down:shift+A" is
        // ended by "up:A".
        out.Token("up:" + BaseName(entry.make_code));
        break;
    }
  }
  // Frames after the last entry, so that the replay runs as long as the session; final_refreshes
  // must not be below that entry's count.
  out.Frames(final_refreshes - refreshes);
  return out.Finish();
}

}  // namespace hosts
