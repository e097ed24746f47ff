// Keys in play in a terminal that reports presses and releases: the game is handed
// one tap of a key a refresh, a second's typing waits at most, and Esc, the way out,
// goes before whatever waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "hosts/terminal/terminal_vga.h"

namespace {

using hosts::KeyboardEvent;

// The keys as the host takes them in play, a refresh at a time, until none is left:
// the events of each refresh.
std::vector<std::vector<KeyboardEvent>> InPlay(hosts::TerminalVga& vga) {
  std::vector<std::vector<KeyboardEvent>> refreshes;
  for (int refresh = 0; refresh < 10000; ++refresh) {
    vga.NewRefresh();
    std::vector<KeyboardEvent> taken;
    KeyboardEvent event;
    while (vga.NextKey(&event, true)) taken.push_back(event);
    if (taken.empty()) break;
    refreshes.push_back(taken);
  }
  return refreshes;
}

TEST(TerminalPlayKeys, EscPassesTheTapsThatWaitAndASecondsTypingIsTheMostThatWaits) {
  hosts::TerminalAbilities abilities;
  abilities.keyboard_protocol = true;
  hosts::TerminalVga vga(hosts::GraphicsProtocol::Kitty, abilities, -1,
                         std::chrono::milliseconds(14), [](const std::string&) {});
  // 700 taps of Space as fast as a link brings them, then Esc, in kitty's reports.
  std::string typed;
  for (int i = 0; i < 700; ++i) typed += "\x1b[32u\x1b[32;1:3u";
  typed += "\x1b[27u\x1b[27;1:3u";
  vga.Feed(typed, std::chrono::steady_clock::now(), true);

  const auto refreshes = InPlay(vga);
  ASSERT_FALSE(refreshes.empty());
  EXPECT_EQ(refreshes[0][0], (KeyboardEvent{KeyboardEvent::Kind::Press, 0x01, 0x1B}))
      << "Esc comes first";
  int presses = 0, releases = 0, esc_releases = 0;
  for (const auto& taken : refreshes) {
    for (const KeyboardEvent& event : taken) {
      if (event.make_code == 0x39)
        (event.kind == KeyboardEvent::Kind::Press ? presses : releases)++;
      if (event.make_code == 0x01 && event.kind == KeyboardEvent::Kind::Release) ++esc_releases;
    }
  }
  EXPECT_EQ(presses, hosts::MostWaitingPresses);
  EXPECT_EQ(releases, presses) << "every tap that went on is let go";
  EXPECT_EQ(esc_releases, 1);
  EXPECT_LE(refreshes.size(), static_cast<std::size_t>(hosts::MostWaitingPresses + 2));
}

// Two Escs typed behind the taps reach the game in their own order: the second after
// the first is let go, so that the game sees each.
TEST(TerminalPlayKeys, AnEscAfterAnEscWaitsForItsRelease) {
  hosts::TerminalAbilities abilities;
  abilities.keyboard_protocol = true;
  hosts::TerminalVga vga(hosts::GraphicsProtocol::Kitty, abilities, -1,
                         std::chrono::milliseconds(14), [](const std::string&) {});
  std::string typed;
  for (int i = 0; i < 20; ++i) typed += "\x1b[32u\x1b[32;1:3u";
  typed += "\x1b[27u\x1b[27;1:3u\x1b[27u\x1b[27;1:3u";
  vga.Feed(typed, std::chrono::steady_clock::now(), true);
  std::string escs;
  for (const auto& taken : InPlay(vga)) {
    for (const KeyboardEvent& event : taken) {
      if (event.make_code == 0x01) escs += event.kind == KeyboardEvent::Kind::Press ? "v" : "^";
    }
  }
  EXPECT_EQ(escs, "v^v^");
}

// A direction let go and Esc pressed just after, while taps still wait: Esc passes
// them, and nothing follows it in its refresh, so that the game, which reads the
// last code the keyboard sent, sees Esc and not the direction's release.
TEST(TerminalPlayKeys, NothingFollowsEscInItsRefresh) {
  hosts::TerminalAbilities abilities;
  abilities.keyboard_protocol = true;
  hosts::TerminalVga vga(hosts::GraphicsProtocol::Kitty, abilities, -1,
                         std::chrono::milliseconds(14), [](const std::string&) {});
  // Down held, Space tapped twice, Down let go, then Esc.
  vga.Feed("\x1b[1B\x1b[32u\x1b[32;1:3u\x1b[32u\x1b[32;1:3u\x1b[1;1:3B\x1b[27u\x1b[27;1:3u",
           std::chrono::steady_clock::now(), true);
  bool esc_seen = false;
  for (const auto& taken : InPlay(vga)) {
    const auto esc = std::find_if(taken.begin(), taken.end(), [](const KeyboardEvent& event) {
      return event.make_code == 0x01 && event.kind == KeyboardEvent::Kind::Press;
    });
    if (esc == taken.end()) continue;
    esc_seen = true;
    EXPECT_EQ(esc + 1, taken.end()) << "something followed Esc in its refresh";
  }
  EXPECT_TRUE(esc_seen);
}

}  // namespace
