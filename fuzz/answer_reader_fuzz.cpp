// Arbitrary bytes from a lying or slow terminal through the reader of its answers,
// at once and in pieces.
//
// The pieces change nothing it finds; what it keeps as typed keys is only bytes
// that came, in their order; every figure it believes stays within
// the bound of the numbers read; and its device attribute answers are no more than
// the answers that came.
//
// Input: the first byte says where the bytes after it are cut in two.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/terminal/terminal_abilities.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "answer_reader_fuzz: %s\n", what);
    std::abort();
  }
}

bool Same(const hosts::TerminalAbilities& a, const hosts::TerminalAbilities& b) {
  return a.keyboard_protocol == b.keyboard_protocol && a.kitty_graphics == b.kitty_graphics &&
         a.sixel == b.sixel && a.colour_registers == b.colour_registers &&
         a.sixel_width == b.sixel_width && a.sixel_height == b.sixel_height && a.cell == b.cell &&
         a.side_margins == b.side_margins && a.version == b.version && a.typeahead == b.typeahead;
}

// Whether `part` is `whole` with bytes left out, the rest in order.
bool Within(const std::string& part, const std::string& whole) {
  std::size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

bool Bounded(int value) {
  return value >= 0 && value <= hosts::Token::NumberCeiling;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = data[0] < bytes.size() ? data[0] : bytes.size();
  hosts::AnswerReader whole;
  whole.Feed(bytes);
  hosts::AnswerReader pieces;
  pieces.Feed(std::string_view(bytes).substr(0, cut));
  pieces.Feed(std::string_view(bytes).substr(cut));
  const hosts::TerminalAbilities& found = whole.abilities();
  Check(Same(found, pieces.abilities()), "the pieces changed what was found");
  Check(whole.attribute_answers() == pieces.attribute_answers(), "the pieces changed the answers");
  Check(whole.InSequence() == pieces.InSequence(), "the pieces changed where the bytes end");
  Check(Within(found.typeahead, bytes), "typed keys that never came");
  Check(Bounded(found.colour_registers) && Bounded(found.sixel_width) &&
            Bounded(found.sixel_height) && Bounded(found.cell.width) && Bounded(found.cell.height),
        "a figure past the bound");
  Check(found.version.size() <= bytes.size(), "a version longer than what came");
  std::size_t answers = 0;
  for (std::size_t at = bytes.find('c'); at != std::string::npos; at = bytes.find('c', at + 1))
    ++answers;
  Check(static_cast<std::size_t>(whole.attribute_answers()) <= answers,
        "more device attribute answers than came");
  return 0;
}
