// Turns a .screen source (a grid of characters and a grid of attribute keys) into
// a 4000-byte ScreenImage table, and optionally row ranges of it into tables of
// their own.
//
//   screen_tool SOURCE OUTPUT NAME [PART:FIRST_ROW:LAST_ROW ...]
//
// The source has three sections, each closed by a line "end":
//   legend   lines "K HH what it is": attribute key K stands for attribute HH (hex)
//   chars    25 rows of "|" + 80 characters (UTF-8, code page 437 glyphs) + "|"
//   attrs    25 rows of "|" + 80 legend keys + "|"
// Lines starting with '#' are comments.
#include <cstdio>
#include <map>
#include <stdexcept>

#include "data/cp437.h"
#include "tool_support.h"

namespace {

// A cell takes two bytes, so Rows * Columns * 2 is the 4000 that main spells out in the table
// declaration; the two have to change together.
constexpr int Rows = 25, Columns = 80;

// Cursor over the source's lines, passed by reference from Build to the section readers so that
// each resumes where the previous one stopped. Take does no bounds check, so callers test Done
// first. The reference it returns stays valid as long as lines is not modified.
struct Source {
  std::string path;
  std::vector<std::string> lines;
  std::size_t next = 0;

  // Take has already advanced next, so this is the 1-based number of the line last taken: after
  // the first Take it is 1.
  int LineNumber() const { return static_cast<int>(next); }
  bool Done() const { return next >= lines.size(); }
  const std::string& Take() { return lines[next++]; }
};

std::vector<char32_t> Decode(Source& src, const std::string& line) {
  // DecodeUtf8 reports just a byte offset; catching its exception here adds the file and line.
  // Fail does not return, so no value is needed after the handler.
  try {
    return tools::DecodeUtf8(line);
  } catch (const std::exception& e) {
    tools::Fail(src.path, src.LineNumber(), e.what());
  }
}

// A grid row keeps its trailing blanks between the two bars, whatever an editor does.
std::vector<char32_t> GridRow(Source& src, const std::string& line) {
  std::vector<char32_t> cells = Decode(src, line);
  // The size test comes first because front and back are undefined on an empty vector. Width is
  // counted in code points, so a glyph of three UTF-8 bytes is still one cell.
  if (cells.size() < 2 || cells.front() != U'|' || cells.back() != U'|' ||
      cells.size() != Columns + 2) {
    tools::Fail(src.path, src.LineNumber(),
                "a grid row is '|', exactly 80 cells and '|'; this one has " +
                    std::to_string(static_cast<long>(cells.size()) - 2) + " cells");
  }
  return std::vector<char32_t>(cells.begin() + 1, cells.end() - 1);
}

std::vector<std::vector<char32_t>> Grid(Source& src) {
  std::vector<std::vector<char32_t>> rows;
  while (!src.Done()) {
    const std::string& line = src.Take();
    if (line == "end") break;
    if (!line.empty() && line[0] == '#') continue;
    // Blank lines are not skipped here as they are in the legend: one reaches GridRow and is
    // rejected.
    rows.push_back(GridRow(src, line));
  }
  if (rows.size() != Rows) {
    tools::Fail(src.path, src.LineNumber(),
                "a grid has 25 rows, this one " + std::to_string(rows.size()));
  }
  return rows;
}

std::map<char32_t, int> Legend(Source& src) {
  std::map<char32_t, int> legend;
  while (!src.Done()) {
    const std::string& line = src.Take();
    if (line == "end") return legend;
    if (line.empty() || line[0] == '#') continue;
    std::vector<char32_t> entry = Decode(src, line);
    int value = -1;
    // 'A 1F blue' gives key A and value 31. The 0x80 limits stop the narrowing to char from
    // turning another character into a digit: U+0141 would become 0x41, which is 'A'.
    if (entry.size() >= 4 && entry[1] == U' ' && entry[2] < 0x80 && entry[3] < 0x80) {
      char hex[2] = {static_cast<char>(entry[2]), static_cast<char>(entry[3])};
      value = tools::ParseHexByte(std::string_view(hex, 2));
    }
    if (value < 0) tools::Fail(src.path, src.LineNumber(), "a legend line is 'K HH description'");
    if (legend.count(entry[0]) != 0) tools::Fail(src.path, src.LineNumber(), "key defined twice");
    legend[entry[0]] = value;
  }
  tools::Fail(src.path, src.LineNumber(), "legend without 'end'");
}

// Fills the whole image, or leaves by Fail or an exception. Sections may come in any order because
// keys are looked up after the source has been read; a repeated section replaces the earlier one.
void Build(const std::string& path, std::uint8_t (&image)[Rows * Columns * 2]) {
  Source src{path, tools::SplitLines(tools::ReadTextFile(path))};
  std::map<char32_t, int> legend;
  std::vector<std::vector<char32_t>> chars, attrs;
  while (!src.Done()) {
    const std::string& line = src.Take();
    if (line.empty() || line[0] == '#') continue;
    if (line == "legend") {
      legend = Legend(src);
    } else if (line == "chars") {
      chars = Grid(src);
    } else if (line == "attrs") {
      attrs = Grid(src);
    } else {
      tools::Fail(path, src.LineNumber(), "expected 'legend', 'chars' or 'attrs'");
    }
  }
  // Grid returns 25 rows or exits, so an empty grid here means its section was absent. A legend
  // without entries is treated the same way.
  if (legend.empty() || chars.empty() || attrs.empty()) {
    tools::Fail(path, 0, "needs a legend, a chars grid and an attrs grid");
  }
  for (int r = 0; r < Rows; ++r) {
    for (int c = 0; c < Columns; ++c) {
      int code = kesh::data::UnicodeToCp437(chars[r][c]);
      if (code < 0) {
        tools::Fail(path, 0,
                    "row " + std::to_string(r) + " column " + std::to_string(c) + ": " +
                        tools::EncodeUtf8(chars[r][c]) + " is not in code page 437");
      }
      auto key = legend.find(attrs[r][c]);
      if (key == legend.end()) {
        tools::Fail(path, 0,
                    "row " + std::to_string(r) + " column " + std::to_string(c) +
                        ": attribute key '" + tools::EncodeUtf8(attrs[r][c]) +
                        "' not in the legend");
      }
      // Character byte first, attribute second, row after row: row 1, column 2 lands at (80 + 2) *
      // 2 = 164, with its attribute at 165.
      image[(r * Columns + c) * 2] = static_cast<std::uint8_t>(code);
      image[(r * Columns + c) * 2 + 1] = static_cast<std::uint8_t>(key->second);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: screen_tool SOURCE OUTPUT NAME [PART:FIRST_ROW:LAST_ROW ...]\n");
    return 2;
  }
  try {
    std::uint8_t image[Rows * Columns * 2];
    Build(argv[1], image);
    // A const at namespace scope has internal linkage in C++; the extern declaration before the
    // definition lets other translation units link to the table.
    std::string out = tools::ByteTable("extern const std::uint8_t " + std::string(argv[3]) +
                                           "[4000];\nconst std::uint8_t " + argv[3] + "[4000]",
                                       image, sizeof image);
    for (int i = 4; i < argc; ++i) {
      std::string part = argv[i];
      // In BAR:23:24 the colons are at 3 and 6, giving rows 23 and 24. Equal positions mean there
      // was a single colon.
      std::size_t a = part.find(':'), b = part.rfind(':');
      if (a == std::string::npos || a == b) tools::Fail(argv[1], 0, "bad part " + part);
      int first = std::stoi(part.substr(a + 1, b - a - 1)), last = std::stoi(part.substr(b + 1));
      if (first < 0 || last >= Rows || first > last) tools::Fail(argv[1], 0, "bad rows in " + part);
      std::string name = part.substr(0, a);
      // Both rows are inclusive, so 23 to 24 is 2 * 160 = 320 bytes, starting at offset 3680 of
      // the image.
      std::size_t bytes = static_cast<std::size_t>(last - first + 1) * Columns * 2;
      out +=
          tools::ByteTable("extern const std::uint8_t " + name + "[" + std::to_string(bytes) +
                               "];\nconst std::uint8_t " + name + "[" + std::to_string(bytes) + "]",
                           image + first * Columns * 2, bytes);
    }
    tools::WriteFileIfChanged(argv[2], out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
