// The terminal's input as it comes, bytes, turned into what the key decoder reads:
// characters from their UTF-8, the key sequences of the terminal's description as
// their key, and the mouse's reports. A sequence that may still go on is held until
// more bytes come or the wait for them is over, as Esc alone is told from the start
// of a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace hosts {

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
  // The key code of the input that a mouse report makes.
  static constexpr std::uint32_t MouseCode = 0xFFFFFFFFu;

  // Reads `sequences` as keys from now on, each as the key code of its place in the
  // list; a sequence that starts with a printable character (rather than a C0 or C1
  // control or DEL) is never one. None: every byte is read as it is.
  void Learn(std::vector<KeySequence> sequences);
  // Mouse reports start with `prefix`: "\x1b[<" for the reports with numbers
  // (SGR), another for the three bytes of the older ones; empty: none are read.
  void ReadMouse(std::string prefix);

  // Bytes that came, read after those still held.
  void Take(std::string_view bytes);
  // Bytes to read before those held.
  void Unread(std::string_view bytes);

  // The next input in the bytes held. A start that a longer sequence or character
  // may go on from waits for `more`, which brings whatever comes within the wait and
  // says whether anything did; when nothing did, the bytes are read as they stand.
  // A mouse report of no button going down (a release, a motion) is passed over.
  std::optional<TerminalInput> Next(const std::function<bool()>& more);

  bool Empty() const { return Held().empty(); }

  // The name of a key code's capability; empty for codes of no learnt sequence.
  std::string KeyName(std::uint32_t code) const;
  // The report of the last mouse input.
  const MouseReport& Mouse() const { return mouse_; }

 private:
  // None: the held bytes start no input of that kind.
  enum class Found { None, Input, Skipped, Partial };
  std::string_view Held() const { return std::string_view(held_).substr(at_); }
  void Drop(std::size_t bytes);
  // What the held bytes start with; with `final`, no more will come.
  Found ReadMouseReport(bool final, std::optional<TerminalInput>* input);
  Found ReadKey(bool final, std::optional<TerminalInput>* input);
  Found ReadCharacter(bool final, std::optional<TerminalInput>* input);

  std::vector<KeySequence> sequences_;
  std::string mouse_prefix_;
  std::string held_;
  std::size_t at_ = 0;
  MouseReport mouse_{0, 0, MouseReport::What::Other};
};

}  // namespace hosts
