// Arbitrary bytes through the reader of the keyboard protocol's reports, at once and
// in pieces.
//
// The pieces change no event; every press is of a make code of set 1 with a
// character the BIOS gives for it under one of its shifts; a key is let go only
// after it went down, once; and letting go of all leaves none held.
//
// Input: the first byte says where the bytes after it are cut in two.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/terminal/kitty_keyboard.h"
#include "machine/host.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "kitty_keyboard_fuzz: %s\n", what);
    std::abort();
  }
}

bool BiosGives(std::uint8_t make_code, std::uint8_t character) {
  using machine::Shift;
  if (character == 0) return true;
  for (Shift shift : {Shift::None, Shift::Shift, Shift::Ctrl, Shift::Alt}) {
    if (machine::BiosCharacter(make_code, shift) == character) return true;
  }
  // The keypad's slash, which the BIOS tells from the main block's by its E0h prefix.
  return make_code == 0x35 && character == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = data[0] < bytes.size() ? data[0] : bytes.size();
  using Kind = hosts::KeyboardEvent::Kind;
  hosts::KeyboardReader whole;
  std::vector<hosts::KeyboardEvent> events;
  whole.Feed(bytes, &events);
  hosts::KeyboardReader pieces;
  std::vector<hosts::KeyboardEvent> in_pieces;
  pieces.Feed(std::string_view(bytes).substr(0, cut), &in_pieces);
  pieces.Feed(std::string_view(bytes).substr(cut), &in_pieces);
  Check(events == in_pieces, "the pieces changed the events");
  whole.ReleaseAll(&events);
  std::vector<std::uint8_t> held;
  for (const hosts::KeyboardEvent& event : events) {
    if (event.kind == Kind::Press) {
      Check(event.make_code >= 0x01 && event.make_code <= 0x58, "not a make code");
      Check(BiosGives(event.make_code, event.character), "a character the BIOS never gives");
      if (std::find(held.begin(), held.end(), event.make_code) == held.end())
        held.push_back(event.make_code);
    } else if (event.kind == Kind::Release) {
      const auto found = std::find(held.begin(), held.end(), event.make_code);
      Check(found != held.end(), "a release of a key that was not down");
      held.erase(found);
    }
  }
  Check(held.empty(), "a key still down after all were let go");
  return 0;
}
