// The keyboard of a terminal that reports every key as an escape code, with its
// presses, repeats and releases (the progressive keyboard protocol): the make and
// break codes of PC scan code set 1, as a PC keyboard sends them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_tokens.h"

namespace hosts {

// What turns the protocol on for this screen and what turns it off again: the flags
// pushed (all keys as escape codes, with event types and the key of the base
// layout), and reports of the terminal's focus, so that keys held when it goes are
// let go.
std::string KeyboardProtocolOn();
std::string KeyboardProtocolOff();

struct KeyboardEvent {
  enum class Kind : std::uint8_t {
    Press,         // make code and the BIOS character; a repeat is a press again
    Release,       // break code
    Suspend,       // Ctrl+Z, which the terminal no longer turns into a stop itself
    Acknowledged,  // the answer to a device attributes query
  };
  Kind kind;
  std::uint8_t make_code = 0;
  std::uint8_t character = 0;
  bool operator==(const KeyboardEvent&) const = default;
};

class KeyboardReader {
 public:
  // Reads what the terminal sent, in pieces as they come; a sequence cut in two is
  // finished by the next piece.
  void Feed(std::string_view bytes, std::vector<KeyboardEvent>* events);

  // Lets go of every key held, as when the terminal loses the focus.
  void ReleaseAll(std::vector<KeyboardEvent>* events);

 private:
  void ReadSequence(const Token& sequence, std::vector<KeyboardEvent>* events);
  void Key(std::uint8_t make_code, std::uint8_t character, int event_type,
           std::vector<KeyboardEvent>* events);

  TokenStream tokens_;
  std::vector<std::uint8_t> held_;  // make codes, in the order they went down
};

}  // namespace hosts
