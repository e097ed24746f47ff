// The game's stored colours and images against facts worked out by hand from the
// rules they were drawn by: the seven ramps, the pale runs, the background, the
// sprites' sizes and a few of their pixels.
#include <gtest/gtest.h>

#include <array>

#include "game/drawing.h"
#include "game/game_data.h"

namespace {

// Checks the stored palette and sprites against tables of expected values. Entry reads a colour as
// three consecutive numbers, while Width, Height and Pixel decode a sprite's header and the pixel
// bytes behind it. Sprite pixels are palette indices, so the two halves meet: 0x1F in a sprite is
// the brightest red of the first ramp. The tables sample the data rather than cover it, so a
// change between the sampled points can go unseen.
std::array<int, 3> Entry(int index) {
  return {kesh::Palette[3 * index], kesh::Palette[3 * index + 1], kesh::Palette[3 * index + 2]};
}

// Each of the seven ramps has 32 entries, and step n has the value 2n + 1: entry 116 is step 20 of
// the cyan ramp at 96, hence 41. The pale runs follow from 224 in groups of five, ending at 253,
// and the last two entries are black.
TEST(GameData, PaletteEntriesAreTheRampsAndRunsTheyWereMadeBy) {
  struct Case {
    int index;
    std::array<int, 3> rgb;
  } cases[] = {
      {0, {1, 0, 0}},      {1, {3, 0, 0}},      {18, {37, 0, 0}},    {31, {63, 0, 0}},
      {32, {0, 1, 0}},     {45, {0, 27, 0}},    {63, {0, 63, 0}},    {64, {0, 0, 1}},
      {74, {0, 0, 21}},    {95, {0, 0, 63}},    {96, {0, 1, 1}},     {116, {0, 41, 41}},
      {127, {0, 63, 63}},  {128, {1, 0, 1}},    {145, {35, 0, 35}},  {159, {63, 0, 63}},
      {160, {1, 1, 0}},    {191, {63, 63, 0}},  {192, {1, 1, 1}},    {210, {37, 37, 37}},
      {222, {61, 61, 61}}, {223, {63, 63, 63}}, {224, {40, 50, 60}}, {228, {40, 50, 60}},
      {229, {50, 40, 60}}, {234, {40, 60, 50}}, {239, {60, 40, 50}}, {244, {60, 50, 40}},
      {247, {60, 50, 40}}, {249, {50, 60, 40}}, {253, {50, 60, 40}}, {254, {0, 0, 0}},
      {255, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Entry(c.index), c.rgb) << c.index;
}

TEST(GameData, TheBackgroundIsAMidDarkGreen) {
  EXPECT_EQ(kesh::BackgroundColour, 0x2D);
  // 0x2D is 45, step 13 of the green ramp that starts at 32, so its green is 2 * 13 + 1 = 27.
  EXPECT_EQ(Entry(kesh::BackgroundColour), (std::array<int, 3>{0, 27, 0}));
}

// The header is two 16-bit numbers, low byte first: the width in bytes 0 and 1, the height in
// bytes 2 and 3.
int Width(const std::uint8_t* sprite) {
  return sprite[0] | sprite[1] << 8;
}
int Height(const std::uint8_t* sprite) {
  return sprite[2] | sprite[3] << 8;
}
// Pixels follow the four header bytes row by row. The player's nose tip, row 9, column 24 of a
// sprite 25 wide, is byte 4 + 225 + 24 = 253. Neither argument is checked against the size.
int Pixel(const std::uint8_t* sprite, int row, int column) {
  return sprite[4 + row * Width(sprite) + column];
}

TEST(GameData, SpritesHaveTheirSizes) {
  struct Case {
    const char* name;
    const std::uint8_t* sprite;
    int width, height;
  } cases[] = {
      {"player", kesh::PlayerSprite, 25, 19},
      {"enemy", kesh::EnemySprite, 23, 25},
      {"player missile", kesh::PlayerMissileSprite, 9, 3},
      {"enemy missile", kesh::EnemyMissileSprite, 10, 3},
      {"explosion", kesh::ExplosionSprite, 12, 13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Width(c.sprite), c.width) << c.name;
    EXPECT_EQ(Height(c.sprite), c.height) << c.name;
  }
}

// Index 0 means transparent, although palette entry 0 is a very dark red. Black therefore has to
// come from the end of the palette, as the enemy's port does with 0xFF.
TEST(GameData, SpritePixelsAreWhereTheirDrawingsPutThem) {
  struct Case {
    const char* name;
    const std::uint8_t* sprite;
    int row, column, index;
  } cases[] = {
      {"player: tail corner, transparent", kesh::PlayerSprite, 0, 0, 0x00},
      {"player: ramp at column 1", kesh::PlayerSprite, 0, 1, 0x01},
      {"player: ramp at column 17", kesh::PlayerSprite, 7, 17, 0x11},
      {"player: exhaust", kesh::PlayerSprite, 9, 0, 0x1F},
      {"player: cockpit", kesh::PlayerSprite, 8, 18, 0x12},
      {"player: nose tip", kesh::PlayerSprite, 9, 24, 0x17},
      {"player: fins", kesh::PlayerSprite, 7, 2, 0x1E},
      {"enemy: gun top", kesh::EnemySprite, 2, 1, 0x91},
      {"enemy: gun barrel", kesh::EnemySprite, 3, 1, 0x96},
      {"enemy: gun bore", kesh::EnemySprite, 4, 1, 0x9F},
      {"enemy: hull at column 11", kesh::EnemySprite, 0, 11, 0x54},
      {"enemy: hull at column 22", kesh::EnemySprite, 8, 22, 0x49},
      {"enemy: hull at column 7", kesh::EnemySprite, 7, 7, 0x59},
      {"enemy: hull at column 1", kesh::EnemySprite, 9, 1, 0x5F},
      {"enemy: window", kesh::EnemySprite, 9, 2, 0xDE},
      {"enemy: stripe", kesh::EnemySprite, 8, 11, 0xE2},
      {"enemy: port", kesh::EnemySprite, 6, 8, 0xFF},
      {"enemy: light", kesh::EnemySprite, 3, 10, 0xF7},
      {"player missile: body", kesh::PlayerMissileSprite, 1, 8, 0x1F},
      {"player missile: fins", kesh::PlayerMissileSprite, 0, 4, 0x18},
      {"player missile: clear", kesh::PlayerMissileSprite, 2, 5, 0x00},
      {"enemy missile: body", kesh::EnemyMissileSprite, 1, 0, 0xDE},
      {"enemy missile: fins", kesh::EnemyMissileSprite, 2, 9, 0xD2},
      {"enemy missile: clear", kesh::EnemyMissileSprite, 0, 1, 0x00},
      {"explosion: spark", kesh::ExplosionSprite, 0, 3, 0x1F},
      {"explosion: fire", kesh::ExplosionSprite, 2, 1, 0x1B},
      {"explosion: core", kesh::ExplosionSprite, 4, 4, 0x19},
      {"explosion: clear", kesh::ExplosionSprite, 12, 11, 0x00},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.sprite, c.row, c.column), c.index) << c.name;
}

}  // namespace
