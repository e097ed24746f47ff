// The terminal's input as it comes, bytes, turned into what the key decoder reads:
// the key sequences of the terminal's description as their key, the mouse's
// reports, and otherwise the tokens of the terminal's syntax (characters, controls,
// escape sequences); strings the terminal sends are never any of these. A sequence
// that may still go on is held until more bytes come or the wait for them is over,
// as Esc alone is told from the start of a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_tokens.h"

namespace hosts {

// One input from the terminal.
struct TerminalInput {
  enum class Kind : std::uint8_t {
    Character,  // `token` is text or a control
    Key,        // a key of the terminal's description, `code` its place among them
    Mouse,      // a mouse report
    Sequence,   // `token` is an escape sequence the description does not name
  };
  Kind kind = Kind::Character;
  std::uint32_t code = 0;
  Token token;  // its views last until the next input is read
};

// A key's sequence in the terminal's description, and the name of the capability
// that gives it ("kcuu1", "kUP5").
struct KeySequence {
  std::string bytes;
  std::string name;
};

// A mouse report: the cell, 0-based, and which button went down or which way the
// wheel turned.
struct MouseReport {
  int row;
  int column;
  enum class What { Left, Middle, Right, WheelUp, WheelDown, Other } what;
};

class KeyReader {
 public:
  static constexpr int OpenStringWaits = 3;

  // Reads `sequences` as keys from now on, each as the key code of its place in the
  // list; a sequence that starts with a printable character (rather than a C0 or C1
  // control or DEL) is never one. None: no bytes are read as a key of the
  // description.
  void Recognise(std::vector<KeySequence> sequences);
  // Mouse reports start with `prefix`: "\x1b[<" for the reports with numbers
  // (SGR), another for the three bytes of the older ones; empty: none are read.
  void ReadMouse(std::string prefix);

  // Bytes that came, read after those still held.
  void Feed(std::string_view bytes);
  // Feeds what the terminal on `fd` has within `timeout_ms` (0: what it has now);
  // whether anything came.
  bool FeedFrom(int fd, int timeout_ms);
  // The next input from the terminal on `fd`, reading what it has now and waiting
  // `escape_delay_ms` for the rest of a start that may go on.
  std::optional<TerminalInput> NextFrom(int fd, int escape_delay_ms);
  // Bytes to read before those held.
  void Unread(std::string_view bytes);

  // The next input in the bytes held. A start that a longer sequence or character
  // may go on from waits for `more`, which brings whatever comes within the wait and
  // says whether anything did; when nothing did, the bytes are read as they stand.
  // A mouse report of no button going down (a release, a motion) is passed over, as
  // is every string; a string whose end has not come is held for it through
  // OpenStringWaits waits that found nothing, and dropped after the next.
  std::optional<TerminalInput> Next(const std::function<bool()>& more);

  // Whether nothing is held that could be read before more bytes come.
  bool Empty() const { return Held().empty(); }
  // Every byte held, as it came, given up to a reader of another kind.
  std::string ReleaseBytes();

  // The name of a key code's capability; empty for codes of no recognised sequence.
  std::string KeyName(std::uint32_t code) const;
  // The report of the last mouse input.
  const MouseReport& Mouse() const { return mouse_; }

 private:
  enum class Found { Input, Skipped, Partial };
  std::string_view Held() const { return std::string_view(held_).substr(at_); }
  void Drop(std::size_t bytes);
  // What the held bytes start with; with `final`, no more will come. Nothing when
  // they start no input of that kind.
  std::optional<Found> ReadOlderMouseReport(bool final, TerminalInput* input);
  std::optional<Found> ReadKey(bool final, TerminalInput* input);
  Found ReadToken(bool final, TerminalInput* input);
  Found ReadMouseReport(const Token& report, TerminalInput* input);

  std::vector<KeySequence> sequences_;
  std::string mouse_prefix_;
  std::string held_;
  std::size_t at_ = 0;
  std::string open_string_;  // a string whose end has not come yet
  int string_waits_ = 0;     // the waits it has been held through
  std::string last_;         // the bytes of the last token read
  MouseReport mouse_{0, 0, MouseReport::What::Other};
};

}  // namespace hosts
