// Arbitrary terminal input through the terminal's key decoder, read the way the
// terminal host reads it: a first input, then whatever has already arrived.
//
// Every key decoded is a make code of set 1 with a character the BIOS gives for that
// key under one of its shifts, and no read gives more keys than the inputs it took.
//
// Input: a byte FFh starts a curses key code (the next byte, KEY_MIN upwards in
// steps of two, so codes past KEY_MAX name extended keys); FEh starts a wide
// character (the next two bytes); any other byte is that character.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "hosts/terminal/key_decoder.h"
#include "machine/host.h"

// Last: curses defines macros with common names.
#include <curses.h>

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "key_decoder_fuzz: %s\n", what);
    std::abort();
  }
}

// Names a terminal description may give its extended keys, known ones and not.
const char* const ExtendedNames[] = {
    "kUP5",           "kDN3",  "kLFT",  "kRIT7", "kHOM",  "kEND", "kPRV", "kNXT",
    "kIC3",           "kDC6",  "ka2",   "kb1",   "kb3",   "kc2",  "kp5",  "kpZRO",
    "kpDOT",          "kpADD", "kpSUB", "kpMUL", "kpDIV", "",     "kxIN", "kUP",
    "kUP99999999999", "k",     "kDN",   "kpCMA",
};

std::deque<hosts::TerminalInput> Inputs(const std::uint8_t* data, std::size_t size) {
  std::deque<hosts::TerminalInput> inputs;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {
      inputs.push_back({true, static_cast<std::uint32_t>(KEY_MIN + 2 * data[++i])});
    } else if (data[i] == 0xFE && i + 2 < size) {
      inputs.push_back({false, static_cast<std::uint32_t>(data[i + 1] << 8 | data[i + 2])});
      i += 2;
    } else {
      inputs.push_back({false, data[i]});
    }
  }
  return inputs;
}

bool BiosGives(const hosts::PcKey& key) {
  using machine::Shift;
  for (Shift shift : {Shift::None, Shift::Shift, Shift::Ctrl, Shift::Alt}) {
    if (machine::BiosCharacter(key.make_code, shift) == key.character) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::deque<hosts::TerminalInput> inputs = Inputs(data, size);
  std::size_t taken = 0;
  const hosts::PendingInput pending = [&]() -> std::optional<hosts::TerminalInput> {
    if (inputs.empty()) return std::nullopt;
    const hosts::TerminalInput next = inputs.front();
    inputs.pop_front();
    ++taken;
    return next;
  };
  const hosts::KeyNamer name_of = [](std::uint32_t code) -> std::string {
    Check(code > KEY_MAX, "a name asked for a code curses knows");
    return ExtendedNames[code % (sizeof ExtendedNames / sizeof ExtendedNames[0])];
  };
  while (!inputs.empty()) {
    const hosts::TerminalInput first = inputs.front();
    inputs.pop_front();
    taken = 1;
    for (const hosts::PcKey& key : hosts::DecodeKeys(first, pending, name_of)) {
      Check(key.make_code >= 0x01 && key.make_code <= 0x7F, "not a make code");
      Check(BiosGives(key), "a character the BIOS never gives for the key");
      Check(taken-- > 0, "more keys than inputs");
    }
  }
  return 0;
}
