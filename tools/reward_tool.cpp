// Prepares the stored RewardBlock from src/data/reward.txt: the text in code page 437
// with CR LF, its line count plain in front, every text byte XORed with the
// scramble key.
//
//   reward_tool SOURCE OUTPUT
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "game/scramble_key.h"
#include "tool_support.h"

// Converts the text, puts a two-byte line count before it, XORs the text and writes the block as a
// C++ table. The same output also defines RewardBlock, a writable array of equal size that starts
// out zeroed.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reward_tool SOURCE OUTPUT\n");
    return 2;
  }
  const std::string path = argv[1];
  try {
    std::string error;
    std::vector<std::uint8_t> text = tools::ToDosText(tools::ReadTextFile(path), &error);
    if (!error.empty()) tools::Fail(path, 0, error);
    if (text.empty() || text.size() > 65520)
      tools::Fail(path, 0, "the text must hold 1 to 65,520 bytes");
    // Each CR LF pair has one 0Dh, so counting those counts line ends. At most 65,520 bytes hold
    // 32,760 pairs, which fits the two-byte count.
    const auto lines = std::count(text.begin(), text.end(), 0x0D);
    // Low byte first: 300 lines, 012Ch, are stored as 2Ch, 01h.
    std::vector<std::uint8_t> block = {static_cast<std::uint8_t>(lines & 0xFF),
                                       static_cast<std::uint8_t>(lines >> 8)};
    // XOR with the same key restores the byte.
    for (std::uint8_t byte : text) block.push_back(byte ^ kesh::ScrambleKey);
    const std::string size = std::to_string(block.size());
    std::string out = tools::ByteTable("extern const std::uint8_t StoredRewardBlock[" + size +
                                           "];\nconst std::uint8_t StoredRewardBlock[" + size + "]",
                                       block.data(), block.size());
    out +=
        "\nnamespace kesh {\n\nextern const std::size_t RewardBlockBytes;\nconst std::size_t "
        "RewardBlockBytes = " +
        size + ";\nextern std::uint8_t RewardBlock[" + size + "];\nstd::uint8_t RewardBlock[" +
        size + "];\n\n}  // namespace kesh\n";
    // The appended size_t needs this header. If the marker were absent, insert would throw and the
    // tool return 1.
    out.insert(out.find("#include <cstdint>"), "#include <cstddef>\n");
    tools::WriteFileIfChanged(argv[2], out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
  return 0;
}
