// Turns src/data/sprites.txt into the game's Sprite records.
//
//   sprite_tool SOURCE OUTPUT
#include <cstdio>
#include <map>
#include <stdexcept>

#include "tool_support.h"

namespace {

// Index for '+' cells within an inclusive range of columns, counted from the sprite's left edge.
// With base 20 the index falls as x grows: column 4 gives 16, column 5 gives 15.
struct PlusRule {
  int base;  // index = base - x, or x itself when `identity`
  bool identity;
  int first_column, last_column;
};

struct SpriteSource {
  std::string name;
  int width = 0, height = 0;
  std::map<char, int> letters;
  std::vector<PlusRule> plus;
  std::vector<std::string> rows;
  // Line of the 'sprite' header. Errors that Record finds are reported here, not at the row that
  // caused them.
  int line = 0;
};

int PlusIndex(const SpriteSource& s, int x, const std::string& path) {
  // Rules are tried in source order, so the first one covering x wins where ranges overlap.
  for (const PlusRule& rule : s.plus) {
    if (x >= rule.first_column && x <= rule.last_column) return rule.identity ? x : rule.base - x;
  }
  tools::Fail(path, s.line, s.name + ": no plus rule covers column " + std::to_string(x));
}

std::vector<std::uint8_t> Record(const SpriteSource& s, const std::string& path) {
  // Width, then height, each as 16 bits with the low byte first: a width of 300 becomes 2C 01. One
  // index byte per cell follows, so a record takes 4 + width * height bytes.
  std::vector<std::uint8_t> bytes = {
      static_cast<std::uint8_t>(s.width & 0xFF), static_cast<std::uint8_t>(s.width >> 8),
      static_cast<std::uint8_t>(s.height & 0xFF), static_cast<std::uint8_t>(s.height >> 8)};
  if (static_cast<int>(s.rows.size()) != s.height) {
    tools::Fail(
        path, s.line,
        s.name + ": " + std::to_string(s.rows.size()) + " rows, not " + std::to_string(s.height));
  }
  for (const std::string& row : s.rows) {
    if (static_cast<int>(row.size()) != s.width)
      tools::Fail(path, s.line,
                  s.name + ": a row is not " + std::to_string(s.width) + " wide: " + row);
    for (int x = 0; x < s.width; ++x) {
      const char c = row[x];
      int index;
      if (c == '.') {
        index = 0;
      } else if (c == '+') {
        index = PlusIndex(s, x, path);
      } else if (s.letters.count(c)) {
        index = s.letters.at(c);
      } else {
        tools::Fail(path, s.line, s.name + ": letter '" + std::string(1, c) + "' has no index");
      }
      // Index 0 is reserved for '.', so a letter mapped to 00 is refused, and so is a '+' in
      // column 0 under 'plus x'. The upper limit keeps the cast below from wrapping 256 to 0.
      if ((c != '.' && index == 0) || index < 0 || index > 255)
        tools::Fail(path, s.line, s.name + ": index out of range at column " + std::to_string(x));
      bytes.push_back(static_cast<std::uint8_t>(index));
    }
  }
  return bytes;
}

// A 'sprite' header appends an entry, and the lines after it apply to the last entry until the
// next header. Row counts and widths are left for Record to check.
std::vector<SpriteSource> Parse(const std::string& path) {
  std::vector<SpriteSource> sprites;
  std::vector<std::string> lines = tools::SplitLines(tools::ReadTextFile(path));
  bool in_rows = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const int line_no = static_cast<int>(n) + 1;
    // Inside a rows block nothing but 'end' is special: blank lines and lines starting with '#'
    // are stored as rows too.
    if (in_rows) {
      if (line == "end") {
        in_rows = false;
      } else {
        sprites.back().rows.push_back(line);
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    char name[64];
    int width, height, first, last, base;
    char letter;
    char hex[3];
    // The limit of 63 leaves room in name for the terminating zero.
    if (std::sscanf(line.c_str(), "sprite %63s %d %d", name, &width, &height) == 3) {
      SpriteSource source;
      source.name = name;
      source.width = width;
      source.height = height;
      source.line = line_no;
      sprites.push_back(source);
    } else if (sprites.empty()) {
      tools::Fail(path, line_no, "expected 'sprite NAME WIDTH HEIGHT'");
    } else if (line == "plus x") {
      // The header has already supplied the width, so this rule can span every column, 0 to width
      // - 1.
      sprites.back().plus.push_back({0, true, 0, sprites.back().width - 1});
    } else if (std::sscanf(line.c_str(), "plus %d-x columns %d-%d", &base, &first, &last) == 3) {
      sprites.back().plus.push_back({base, false, first, last});
    } else if (line == "rows") {
      in_rows = true;
    } else if (std::sscanf(line.c_str(), "%c %2s", &letter, hex) == 2 && line.size() == 4 &&
               tools::ParseHexByte(hex) >= 0) {
      // The length test above limits this form to four characters, as in 'A 1F'; sscanf alone
      // would ignore text after the two digits.
      sprites.back().letters[letter] = tools::ParseHexByte(hex);
    } else {
      tools::Fail(path, line_no, "cannot read this line");
    }
  }
  if (in_rows) tools::Fail(path, 0, "rows without 'end'");
  return sprites;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sprite_tool SOURCE OUTPUT\n");
    return 2;
  }
  try {
    std::string out;
    for (const SpriteSource& s : Parse(argv[1])) {
      // Record exits the process on a bad sprite, so the output file is not touched unless the
      // whole source is valid.
      std::vector<std::uint8_t> bytes = Record(s, argv[1]);
      const std::string size = std::to_string(bytes.size());
      out += tools::ByteTable("extern const std::uint8_t " + s.name + "[" + size +
                                  "];\nconst std::uint8_t " + s.name + "[" + size + "]",
                              bytes.data(), bytes.size());
    }
    tools::WriteFileIfChanged(argv[2], out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
