// The terminal host's work for one key, without the terminal: finding the rows that
// moved and the bytes that bring the terminal's cells up to a pager's screen, with
// xterm-256color's strings, on a terminal with and without left and right margins.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/cell_writer.h"
#include "hosts/terminal/row_shift.h"
#include "support/xterm_strings.h"

namespace {

using testing_support::Xterm;

// A pager's screen from line `first`: a frame whose side cells differ from row to
// row, and prose-like text in rows 1 to 21.
std::vector<std::uint8_t> Page(int first) {
  static const std::uint8_t Sides[] = {0xB3, '|', 0xFA, ' ', 0xF9};
  std::vector<std::uint8_t> screen(4000);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const int line = first + r - 1;
      const bool side = c == 0 || c == 79, text = r >= 1 && r <= 21 && !side;
      const unsigned h = static_cast<unsigned>(line * 131 + c * 7);
      screen[160 * r + 2 * c] = side   ? Sides[(r * 3 + c) % 5]
                                : text ? static_cast<std::uint8_t>(h % 6 == 0 ? ' ' : 'a' + h % 26)
                                       : ' ';
      screen[160 * r + 2 * c + 1] = side ? static_cast<std::uint8_t>(1 + 8 * (r % 2)) : 0x03;
    }
  }
  return screen;
}

void Put(hosts::CellWriter& writer, const std::vector<std::uint8_t>& screen) {
  static std::vector<hosts::Look> looks = [] {
    std::vector<hosts::Look> all(256);
    for (int a = 0; a < 256; ++a) all[a] = hosts::Look{a & 15, a >> 4, false, false};
    return all;
  }();
  for (int r = 0; r < 25; ++r) {
    char32_t glyphs[80];
    const hosts::Look* row_looks[80];
    for (int c = 0; c < 80; ++c) {
      glyphs[c] = screen[160 * r + 2 * c];
      row_looks[c] = &looks[screen[160 * r + 2 * c + 1]];
    }
    writer.PutRow(r, 0, glyphs, row_looks, 80);
  }
}

// One line down as the host makes it: the shift, the scroll, the cells.
void LineDown(benchmark::State& state, hosts::SideMargins margins) {
  hosts::CellWriter writer(Xterm(margins));
  writer.Cleared(25, 80);
  std::vector<std::uint8_t> shown = Page(0);
  Put(writer, shown);
  writer.Drain();
  std::size_t bytes = 0;
  int first = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> wanted = Page(++first);
    const bool within = writer.CanScrollColumns();
    if (const auto shift = hosts::FindRowShift(shown.data(), wanted.data(), 80, within)) {
      if (within) {
        writer.Scroll(shift->top, shift->bottom, shift->left, shift->right, shift->count);
      } else {
        writer.Scroll(shift->top, shift->bottom, shift->count);
      }
    }
    Put(writer, wanted);
    bytes += writer.Drain().size();
    shown = wanted;
  }
  state.counters["bytes_per_key"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void BM_LineDownWithoutMargins(benchmark::State& state) {
  LineDown(state, hosts::SideMargins::None);
}
void BM_LineDownWithMargins(benchmark::State& state) {
  LineDown(state, hosts::SideMargins::Off);
}

// A whole screen on a cleared terminal, as at the start.
void BM_FirstScreen(benchmark::State& state) {
  const std::vector<std::uint8_t> screen = Page(0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    hosts::CellWriter writer(Xterm(hosts::SideMargins::None));
    writer.Cleared(25, 80);
    Put(writer, screen);
    bytes += writer.Drain().size();
  }
  state.counters["bytes_per_screen"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_LineDownWithoutMargins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineDownWithMargins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
