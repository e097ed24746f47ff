// Turns src/data/palette.txt into the game's 768-byte Palette.
//
//   palette_tool SOURCE OUTPUT
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "tool_support.h"

// Reads "ramp" and "run" lines into a table of 256 colours, three bytes each, and writes it as a
// C++ array. Both kinds of line go through `assign`, the one place that stores a colour. Together
// with the final pass over `set`, it ensures that every entry is given exactly once.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: palette_tool SOURCE OUTPUT\n");
    return 2;
  }
  const std::string path = argv[1];
  std::uint8_t palette[768] = {};
  bool set[256] = {};
  // The checks come before the stores, and the range check before `set` is indexed, so callers can
  // pass numbers as read from the source.
  auto assign = [&](int entry, int r, int g, int b, int line_no) {
    if (entry < 0 || entry > 255)
      tools::Fail(path, line_no, "entry " + std::to_string(entry) + " out of range");
    if (set[entry]) tools::Fail(path, line_no, "entry " + std::to_string(entry) + " given twice");
    for (int v : {r, g, b}) {
      if (v < 0 || v > 63) tools::Fail(path, line_no, "components run from 0 to 63");
    }
    set[entry] = true;
    palette[3 * entry] = static_cast<std::uint8_t>(r);
    palette[3 * entry + 1] = static_cast<std::uint8_t>(g);
    palette[3 * entry + 2] = static_cast<std::uint8_t>(b);
  };
  try {
    std::vector<std::string> lines = tools::SplitLines(tools::ReadTextFile(path));
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const int line_no = static_cast<int>(n) + 1;
      if (lines[n].empty() || lines[n][0] == '#') continue;
      std::istringstream in(lines[n]);
      std::string word;
      in >> word;
      if (word == "ramp") {
        int ramp = -1;
        in >> ramp;
        bool red = false, green = false, blue = false;
        while (in >> word) {
          if (word == "red")
            red = true;
          else if (word == "green")
            green = true;
          else if (word == "blue")
            blue = true;
          else
            tools::Fail(path, line_no, "a ramp names red, green or blue");
        }
        if (ramp < 0 || ramp > 7) tools::Fail(path, line_no, "a ramp number runs from 0 to 7");
        // Each ramp fills 32 entries with odd levels from 1 to 63. For "ramp 2 red green", k = 5
        // sets entry 69 to 11, 11, 0.
        for (int k = 0; k < 32; ++k) {
          const int v = 2 * k + 1;
          assign(32 * ramp + k, red ? v : 0, green ? v : 0, blue ? v : 0, line_no);
        }
      } else if (word == "run") {
        int first = -1, last = -1, r = -1, g = -1, b = -1;
        in >> first >> last >> r >> g >> b;
        // The stream fails if a number is missing or malformed; a reversed range would otherwise
        // set nothing without notice.
        if (!in || first > last) tools::Fail(path, line_no, "expected 'run FIRST LAST R G B'");
        for (int e = first; e <= last; ++e) assign(e, r, g, b, line_no);
      } else {
        tools::Fail(path, line_no, "expected 'ramp' or 'run'");
      }
    }
    // Zero is a valid component, so a forgotten entry could not be told from black by its bytes;
    // `set` tells them apart.
    for (int e = 0; e < 256; ++e) {
      if (!set[e]) tools::Fail(path, 0, "entry " + std::to_string(e) + " is not given");
    }
    tools::WriteFileIfChanged(
        argv[2],
        tools::ByteTable("extern const std::uint8_t Palette[768];\nconst std::uint8_t Palette[768]",
                         palette, 768));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
  return 0;
}
