// Turns the list of item titles into the five ItemListBlocks: seven rows of 16 cells
// each, stored 160 bytes apart like screen rows; the title starts at cell 1 in the
// category's own colour.
//
//   items_tool SOURCE OUTPUT
#include <cstdio>
#include <stdexcept>

#include "data/cp437.h"
#include "data/menu_shape.h"
#include "data/screens.h"
#include "tool_support.h"

namespace {

using kesh::IsBlankSlot;
// Builds all the blocks in memory, blank at first, and then lays the titles from the source over
// them. Each title line names its category and item, so lines may come in any order. `seen`
// records the filled slots, which rejects repeats during the reading and finds gaps after it. Only
// a complete set is written out as one C++ table.
constexpr int Categories = kesh::CategoryCount, Items = kesh::ItemsPerCategory;
constexpr int RowStride = kesh::RowBytes, BlockBytes = kesh::ItemListBlockBytes;
// One less than the strip's width, because cell 0 of each row stays a space.
constexpr int MaxTitle = kesh::StripColumns - 1;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: items_tool SOURCE OUTPUT\n");
    return 2;
  }
  const std::string path = argv[1];
  try {
    std::uint8_t blocks[Categories][BlockBytes] = {};
    bool seen[Categories][Items] = {};
    // A cell is a character byte followed by its colour byte, here category number 1 to 5. Titles
    // later replace only characters, so the colours set here last. Bytes between the strips remain
    // zero.
    for (int k = 0; k < Categories; ++k) {
      for (int r = 0; r < Items; ++r) {
        for (int cell = 0; cell < kesh::StripColumns; ++cell) {
          blocks[k][r * RowStride + cell * 2] = ' ';
          blocks[k][r * RowStride + cell * 2 + 1] = static_cast<std::uint8_t>(k + 1);
        }
      }
    }
    std::vector<std::string> lines = tools::SplitLines(tools::ReadTextFile(path));
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      const int line_no = static_cast<int>(n) + 1;
      if (line.empty() || line[0] == '#') continue;
      // The shortest valid line is "1.2 T", five characters; testing the length first keeps the
      // indexing inside the line.
      if (line.size() < 5 || line[1] != '.' || line[3] != ' ' || line[0] < '1' || line[0] > '5' ||
          line[2] < '1' || line[2] > '7') {
        tools::Fail(path, line_no, "expected 'C.I Title' with C 1-5 and I 1-7");
      }
      // Both numbers count from 1 as in the source; the array indexes below subtract 1.
      int category = line[0] - '0', item = line[2] - '0';
      if (IsBlankSlot(category, item))
        tools::Fail(path, line_no, "category 3 items 3 and 4 stay blank");
      if (seen[category - 1][item - 1]) tools::Fail(path, line_no, "slot given twice");
      seen[category - 1][item - 1] = true;
      std::vector<char32_t> title = tools::DecodeUtf8(line.substr(4));
      if (title.empty() || title.size() > MaxTitle)
        tools::Fail(path, line_no, "a title has 1 to 15 characters");
      for (std::size_t i = 0; i < title.size(); ++i) {
        int code = kesh::data::UnicodeToCp437(title[i]);
        if (code < 0) tools::Fail(path, line_no, "character not in code page 437");
        // For item 3 the first character lands at 2 * 160 + 2 = 322, the second at 324.
        blocks[category - 1][(item - 1) * RowStride + (1 + static_cast<int>(i)) * 2] =
            static_cast<std::uint8_t>(code);
      }
    }
    // Runs after the whole source is read, since any line could have filled a slot. The
    // intentionally blank slots are exempt.
    for (int k = 1; k <= Categories; ++k) {
      for (int i = 1; i <= Items; ++i) {
        if (!IsBlankSlot(k, i) && !seen[k - 1][i - 1]) {
          tools::Fail(path, 0, "no title for item " + std::to_string(k) + "." + std::to_string(i));
        }
      }
    }
    const std::string dimensions =
        "[" + std::to_string(Categories) + "][" + std::to_string(BlockBytes) + "]";
    tools::WriteFileIfChanged(
        argv[2], tools::ByteTable("extern const std::uint8_t ItemListBlock" + dimensions +
                                      ";\nconst std::uint8_t ItemListBlock" + dimensions,
                                  &blocks[0][0], sizeof blocks, BlockBytes));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
  return 0;
}
