// Whole games through the headless host: the briefing and its way back, the keys
// that reach play only through the keyboard controller, leaving, the reward after a
// win, and a machine without a VGA.
#include <gtest/gtest.h>

#include <cstring>

#include "data/screens.h"
#include "game/drawing.h"
#include "game/game_data.h"
#include "support/game_scripts.h"
#include "support/headless.h"

namespace {

using testing_support::LeaveGame;
using testing_support::RunOptions;
using testing_support::RunScript;
using testing_support::Snapshot;
using testing_support::StartGame;
using testing_support::WinningPlay;

std::string Script(std::initializer_list<const char*> parts) {
  std::string script;
  for (const char* part : parts) script += std::string(part) + " ";
  return script;
}

TEST(GameFlow, TheBriefingShowsAndVGoesStraightBack) {
  auto run = RunScript("right down down v i r u s snap:brief v snap:menu esc");
  const Snapshot& brief = run["brief"];
  EXPECT_EQ(brief.json["where"], "briefing");
  EXPECT_EQ(brief.json["mode"], 3);
  EXPECT_EQ(brief.json["cursor_hidden"], true);
  EXPECT_EQ(std::memcmp(brief.screen.data(), kesh::BriefingImage, 4000), 0);
  const Snapshot& menu = run["menu"];
  EXPECT_EQ(menu.json["where"], "menu");
  EXPECT_EQ(menu.json["frames"], 0) << "no game was played";
  EXPECT_EQ(menu.json["menu"]["CurrentCategory"], 2);
  EXPECT_EQ(menu.json["menu"]["CurrentItem"][1], 3);
  EXPECT_EQ(menu.json["menu"]["SequenceProgress"], 0);
}

TEST(GameFlow, PlayStartsWithBothShipsOnTheBackground) {
  auto run = RunScript(Script({StartGame, "snap:first frames:1", LeaveGame, "esc"}));
  const Snapshot& first = run["first"];
  EXPECT_EQ(first.json["where"], "game");
  EXPECT_EQ(first.json["mode"], 19);
  EXPECT_EQ(first.json["interrupts"], false);
  // Snapped in the first frame's wait: nothing has moved yet.
  std::vector<std::uint8_t> expected(65536, 0);
  std::memset(expected.data(), kesh::BackgroundColour, 64000);
  auto paint = [&](const std::uint8_t* sprite, int row, int col) {
    const int w = sprite[0] | sprite[1] << 8, h = sprite[2] | sprite[3] << 8;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (sprite[4 + y * w + x] != 0) expected[320 * (row + y) + col + x] = sprite[4 + y * w + x];
      }
    }
  };
  paint(kesh::PlayerSprite, 100, 100);
  paint(kesh::EnemySprite, 150, 270);
  EXPECT_EQ(first.frame, expected);
}

TEST(GameFlow, KeysReachPlayOnlyThroughTheLatch) {
  auto run =
      RunScript(Script({StartGame, "down:right frames:10 snap:moving x enter frames:2 snap:later",
                        LeaveGame, "snap:menu esc"}));
  const Snapshot& moving = run["moving"];
  EXPECT_EQ(moving.json["queue"], nlohmann::json::array());
  EXPECT_EQ(moving.json["latch"], 0x4D);
  EXPECT_EQ(moving.json["game"]["MoveRight"], 1);
  // The first frame read the release of Space; the next nine moved.
  EXPECT_EQ(moving.json["game"]["PlayerCol"], 109);
  // Taps during play leave only their release in the latch: the ship stops.
  EXPECT_EQ(run["later"].json["latch"], 0x9C);
  EXPECT_EQ(run["later"].json["game"]["PlayerCol"], 110);
  const Snapshot& menu = run["menu"];
  EXPECT_EQ(menu.json["where"], "menu");
  EXPECT_EQ(menu.json["interrupts"], true);
  EXPECT_EQ(menu.json["keyboard_masked"], false);
  EXPECT_EQ(menu.json["queue"], nlohmann::json::array());
  EXPECT_EQ(menu.json["menu"]["CurrentCategory"], 1) << "no key of the game reached the menu";
}

TEST(GameFlow, EachKeypadKeyMovesTheShipItsOwnWay) {
  // The keypad's set-1 make codes and the way each digit points on its keys.
  struct Case {
    const char* key;
    int rows, columns;  // per frame
  } cases[] = {
      {"0x47", -1, -1},  // 7: up and left
      {"0x48", -1, 0},   // 8: up
      {"0x49", -1, 1},   // 9: up and right
      {"0x4B", 0, -1},   // 4: left
      {"0x4C", 0, 0},    // 5: nowhere
      {"0x4D", 0, 1},    // 6: right
      {"0x4F", 1, -1},   // 1: down and left
      {"0x50", 1, 0},    // 2: down
      {"0x51", 1, 1},    // 3: down and right
  };
  for (const Case& c : cases) {
    const std::string held = std::string("down:") + c.key + " frames:10 snap:s up:" + c.key;
    auto run = RunScript(Script({StartGame, held.c_str(), LeaveGame, "esc"}));
    // The first frame read the release of Space; the other nine moved.
    EXPECT_EQ(run["s"].json["game"]["PlayerRow"], 100 + 9 * c.rows) << c.key;
    EXPECT_EQ(run["s"].json["game"]["PlayerCol"], 100 + 9 * c.columns) << c.key;
  }
}

TEST(GameFlow, OnlyTheLatestKeyActs) {
  auto run = RunScript(Script({StartGame, "down:right down:up frames:5 snap:s", LeaveGame, "esc"}));
  EXPECT_EQ(run["s"].json["game"]["PlayerCol"], 100);
  EXPECT_EQ(run["s"].json["game"]["PlayerRow"], 96);
}

TEST(GameFlow, AKeyStillHeldFromTheBriefingActsInTheFirstFrame) {
  auto space =
      RunScript("v i r u s down:space snap:s frames:1 up:space down:esc frames:1 up:esc esc");
  EXPECT_EQ(space["s"].json["game"]["PlayerMissileLive"], 1);
  EXPECT_EQ(space["s"].json["game"]["PlayerMissileCol"], 125);

  // Esc at the briefing starts the game; still held, it ends it before any frame.
  auto esc = RunScript("v i r u s down:esc frames:1 snap:menu up:esc esc");
  EXPECT_EQ(esc["menu"].json["where"], "menu");
  EXPECT_EQ(esc["menu"].json["frames"], 1) << "only the script's refresh passed";
  EXPECT_EQ(esc["menu"].json["game"]["PlayerRow"], 100);
}

TEST(GameFlow, HoldingSpaceFiresAgainOnceTheMissileIsGone) {
  // At the top row neither ship can hit the other. Launched at 125 in frame 101,
  // the missile ends at 317 in frame 196, and frame 197 launches the next.
  auto run =
      RunScript(Script({StartGame, "down:up frames:99 down:space frames:96 snap:a frames:1 snap:b",
                        LeaveGame, "esc"}));
  EXPECT_EQ(run["a"].json["game"]["PlayerMissileLive"], 1);
  EXPECT_EQ(run["a"].json["game"]["PlayerMissileCol"], 315);
  EXPECT_EQ(run["b"].json["game"]["PlayerMissileLive"], 1);
  EXPECT_EQ(run["b"].json["game"]["PlayerMissileCol"], 125);
}

TEST(GameFlow, AWonGameShowsTheRewardAndComesBackToTheMenu) {
  auto run = RunScript(Script({"left up", StartGame, WinningPlay, "snap:won", LeaveGame,
                               "snap:reward pgdn snap:page2", "esc snap:menu esc"}));
  EXPECT_EQ(run.status, 0);
  const auto& won = run["won"].json["game"];
  EXPECT_EQ(won["EnemyDestroyed"], 1);
  EXPECT_EQ(won["PlayerDestroyed"], 0);
  const Snapshot& reward = run["reward"];
  EXPECT_EQ(reward.json["where"], "reward");
  EXPECT_EQ(reward.json["mode"], 3);
  EXPECT_EQ(reward.json["cursor_hidden"], true);
  EXPECT_EQ(std::memcmp(reward.screen.data(), kesh::MenuImage, 160), 0) << "row 0";
  EXPECT_EQ(std::memcmp(reward.screen.data() + 3520, kesh::MenuImage + 3520, 160), 0) << "row 22";
  EXPECT_EQ(std::memcmp(reward.screen.data() + 3840, kesh::MenuImage + 3840, 160), 0) << "row 24";
  EXPECT_GT(reward.json["pager"]["LineCount"], 21);
  EXPECT_EQ(run["page2"].json["pager"]["TopLine"], 21);
  const Snapshot& menu = run["menu"];
  EXPECT_EQ(menu.json["where"], "menu");
  EXPECT_EQ(menu.json["menu"]["CurrentCategory"], 5);
  EXPECT_EQ(menu.json["menu"]["CurrentItem"][4], 7);
  EXPECT_EQ(menu.json["menu"]["SequenceProgress"], 0);
  EXPECT_EQ(menu.json["cursor_hidden"], true);
}

TEST(GameFlow, TwoWinsInOneRunShowTheSameText) {
  auto run = RunScript(Script({StartGame, WinningPlay, LeaveGame, "snap:first esc", StartGame,
                               WinningPlay, LeaveGame, "snap:second esc esc"}));
  EXPECT_EQ(run["first"].json["where"], "reward");
  EXPECT_EQ(run["first"].screen, run["second"].screen);
}

TEST(GameFlow, ALostGameGoesStraightToTheMenu) {
  // Standing still at the start, the ship is shot down when the enemy comes level.
  auto run = RunScript(Script({StartGame, "frames:300 snap:lost", LeaveGame, "snap:menu esc"}));
  EXPECT_EQ(run["lost"].json["game"]["PlayerDestroyed"], 1);
  EXPECT_EQ(run["lost"].json["game"]["EnemyHit"], 0);
  EXPECT_EQ(run["menu"].json["where"], "menu");
}

TEST(GameFlow, WithoutAVgaTheRewardReplacesTheGame) {
  RunOptions no_vga;
  no_vga.vga = false;
  auto run = RunScript(
      "v i r u s space snap:reward esc snap:menu v i r u s v snap:back v i r u s esc snap:again "
      "esc esc",
      no_vga);
  const Snapshot& reward = run["reward"];
  EXPECT_EQ(reward.json["where"], "reward");
  EXPECT_EQ(reward.json["mode"], 3);
  EXPECT_EQ(reward.json["interrupts"], true);
  EXPECT_EQ(reward.json["frames"], 0);
  EXPECT_EQ(run["menu"].json["where"], "menu");
  EXPECT_EQ(run["back"].json["where"], "menu") << "V at the briefing still goes back";
  EXPECT_EQ(run["again"].screen, reward.screen) << "the same text every time";
}

}  // namespace
