// The reward text is stored scrambled, plain only while it is paged, and never in
// the program file as plain text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "dispatch/program.h"
#include "game/reward.h"
#include "game/scramble_key.h"
#include "support/game_scripts.h"
#include "support/headless.h"
#include "tool_support.h"
#include "viewer/text_buffer.h"

namespace {

// The text goes through the project's own DOS conversion, so the tests compare against bytes with
// CR LF line ends rather than the source file as it stands on disk. A conversion error fails the
// calling test but does not stop it.
std::vector<std::uint8_t> RewardText() {
  std::string error;
  auto text = tools::ToDosText(tools::ReadTextFile(KESH_SOURCE_DIR "/src/data/reward.txt"), &error);
  EXPECT_EQ(error, "");
  return text;
}

TEST(RewardBlock, HoldsTheTextScrambledBehindAPlainLineCount) {
  const std::vector<std::uint8_t> text = RewardText();
  // The block is a two-byte line count followed by the text. The size must match before the loop
  // below may index up to 2 + text.size() - 1.
  ASSERT_EQ(kesh::RewardBlockBytes, 2 + text.size());
  EXPECT_EQ(kesh::StoredLineCount(kesh::StoredRewardBlock),
            std::count(text.begin(), text.end(), 0x0D));
  EXPECT_GT(kesh::StoredLineCount(kesh::StoredRewardBlock), 21) << "long enough to page";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // XOR with the one key byte is its own inverse, so the same operation scrambles and restores.
    // The count in front is not scrambled.
    ASSERT_EQ(kesh::StoredRewardBlock[2 + i], text[i] ^ kesh::ScrambleKey) << "byte " << i;
  }
}

// The script runs inside this process, so the working block can be read after the run. The two
// views are left from different places, the end of the text and one page down, and neither may
// leave the block plain.
TEST(RewardBlock, IsBackInItsStoredFormAfterEveryView) {
  testing_support::RunOptions no_vga;
  no_vga.vga = false;
  // Two views, then the run ends at the menu with the block as loaded.
  auto run = testing_support::RunScript(
      "v i r u s space end esc v i r u s x pgdn esc snap:menu esc", no_vga);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::equal(kesh::RewardBlock, kesh::RewardBlock + kesh::RewardBlockBytes,
                         kesh::StoredRewardBlock));
}

TEST(RewardBlock, PlainTextIsNowhereInTheProgramFile) {
  std::ifstream in(KESH_BINARY, std::ios::binary);
  const std::vector<char> binary((std::istreambuf_iterator<char>(in)), {});
  // A file that could not be opened would read as empty, and the search for plain text would then
  // succeed without having looked at anything.
  ASSERT_FALSE(binary.empty());
  const std::vector<std::uint8_t> text = RewardText();
  // The longest line of the text, plain and scrambled.
  std::size_t best_start = 0, best_length = 0;
  // A line runs up to its CR, and end + 2 steps over CR and LF: a line of 10 characters from 0 has
  // its CR at 10, and the next starts at 12. A last line without CR puts start past the size and
  // ends the loop.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = start;
    while (end < text.size() && text[end] != 0x0D) ++end;
    if (end - start > best_length) {
      best_start = start;
      best_length = end - start;
    }
    start = end + 2;
  }
  // A long sample makes a chance match in the binary implausible.
  ASSERT_GT(best_length, 40u);
  std::string plain(text.begin() + best_start, text.begin() + best_start + best_length);
  std::string scrambled = plain;
  for (char& c : scrambled) c = static_cast<char>(c ^ kesh::ScrambleKey);
  EXPECT_EQ(std::search(binary.begin(), binary.end(), plain.begin(), plain.end()), binary.end())
      << plain;
  EXPECT_NE(std::search(binary.begin(), binary.end(), scrambled.begin(), scrambled.end()),
            binary.end())
      << "the scrambled form is there, so the search itself works";
}

// With the VGA off, the access sequence leads straight to the reward text, so the snapshot can
// follow it at once. Both views are taken before any paging key, at the top of the text.
TEST(RewardView, LooksLikeAnArticleOfTheSameLength) {
  testing_support::RunOptions no_vga;
  no_vga.vga = false;
  auto reward = testing_support::RunScript("v i r u s space snap:view esc esc", no_vga);
  // The same bytes as an article file, paged by the article route.
  const std::vector<std::uint8_t> text = RewardText();
  testing_support::TempDir dir;
  dir.Write("article.1_1", std::string(text.begin(), text.end()));
  testing_support::RunOptions options;
  options.directory = dir.path();
  auto article = testing_support::RunScript("enter snap:view esc esc", options);
  EXPECT_EQ(reward["view"].screen, article["view"].screen);
  EXPECT_EQ(reward["view"].json["pager"], article["view"].json["pager"]);
}

}  // namespace
