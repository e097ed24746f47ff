// Speech in the window: with --speak the screen's words go to speech-dispatcher's
// library, loaded only then (here a stand-in that writes down what it is asked to
// say); without the library the window reads on, silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/headless.h"
#include "support/xvfb.h"

namespace {

using testing_support::KeshWindow;
using testing_support::VirtualDisplay;
using Lines = std::vector<std::string>;

// Reads the whole log afresh on each call, so callers can poll it while the window is still
// writing. A log that does not exist yet gives no lines rather than an error.
Lines Said(const std::string& path) {
  std::ifstream in(path);
  Lines lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until `line` has been asked for; what was asked by then.
Lines WaitToHear(const std::string& path, const std::string& line) {
  // Up to 100 tries 100 ms apart, so about ten seconds. Running out of tries is not reported here:
  // the last reading comes back either way, and the caller has to check it. The search covers the
  // log from its start, so a line said earlier ends the wait at once.
  Lines said;
  for (int tries = 0; tries < 100; ++tries) {
    said = Said(path);
    if (std::find(said.begin(), said.end(), line) != said.end()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return said;
}

bool Heard(const Lines& said, const std::string& line) {
  return std::find(said.begin(), said.end(), line) != said.end();
}

class WindowSpeech : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running at all.
    if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
  testing_support::TempDir home_;
};

TEST_F(WindowSpeech, SpeaksTheMenuAnArticleAndTheGameAsTheyChange) {
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  const std::string log = home_.path() + "/said";
  KeshWindow kesh(display, home_.path(), {"--speak"},
                  {{"LD_LIBRARY_PATH", KESH_FAKE_SPEECH_DIR}, {"KESH_FAKE_SPEECH_FILE", log}});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  // The wait is for the later of the two lines, so one reading of the log serves to check the
  // greeting as well.
  Lines said = WaitToHear(log, "say Editorial, 1 of 7: Editorial");
  ASSERT_TRUE(Heard(said, "say KESH Magazine #2. The menu.")) << kesh.Output();

  kesh.Xdotool({"key", "Right", "Down", "Down"});
  said = WaitToHear(log, "say Articles, 3 of 7: Mode 13h Magic");
  ASSERT_TRUE(Heard(said, "say Articles, 3 of 7: Mode 13h Magic"));
  // Each move stands over the one before.
  const auto at = std::find(said.begin(), said.end(), "say Articles, 3 of 7: Mode 13h Magic");
  // There is a line before this one to look at, since the greeting was already in the log before
  // the keys were sent.
  EXPECT_EQ(*(at - 1), "cancel");

  kesh.Xdotool({"key", "Return"});
  said = WaitToHear(log, "say lines 1 to 21 of 172");
  EXPECT_TRUE(Heard(said, "say Mode 13h Magic: 172 lines."));
  kesh.Xdotool({"key", "Down"});
  // One line down moves both ends of the range, from 1 to 21 to 2 to 22.
  said = WaitToHear(log, "say lines 2 to 22 of 172");
  EXPECT_TRUE(Heard(said, "say lines 2 to 22 of 172"));

  kesh.Xdotool({"key", "Escape", "v", "i", "r", "u", "s"});
  said = WaitToHear(log, "say Any key starts the game, V goes back to the menu.");
  EXPECT_TRUE(Heard(said, "say oO0 THE KESH 0Oo"));
  kesh.Xdotool({"key", "space"});
  said = WaitToHear(log, "say The game begins: your ship on the left, the enemy on the right.");
  // Only lines from this index on count below, so words logged before the key was sent cannot pass
  // for an answer to it.
  const std::size_t before = said.size();
  kesh.Xdotool({"key", "w"});
  // WaitToHear compares whole lines. Here only the start of the line is known, so the same wait is
  // written out with a prefix test.
  for (int tries = 0; tries < 100; ++tries) {
    said = Said(log);
    if (std::any_of(said.begin() + static_cast<long>(before), said.end(),
                    [](const std::string& line) { return line.starts_with("say You: "); }))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(std::any_of(said.begin() + static_cast<long>(before), said.end(),
                          [](const std::string& line) { return line.starts_with("say You: "); }));
  // Held for 100 ms rather than tapped, because the duel looks at the keyboard once a frame.
  kesh.Xdotool({"keydown", "Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kesh.Xdotool({"keyup", "Escape"});
  said = WaitToHear(log, "say The menu.");
  // Either ending will do, as the ship may be destroyed before Escape is seen.
  EXPECT_TRUE(Heard(said, "say You left the game.") ||
              Heard(said, "say The game is over: your ship was destroyed."));
  kesh.Xdotool({"key", "Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
  // Read only after the process has ended, when nothing more can follow the last line.
  EXPECT_EQ(Said(log).back(), "close");
}

TEST_F(WindowSpeech, WithoutSpeechDispatcherTheWindowReadsOnSilent) {
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  // A folder without the library on the library path, to be sure it is not found.
  KeshWindow kesh(display, home_.path(), {"--speak"}, {{"LD_LIBRARY_PATH", home_.path()}});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  // Opens an article, goes back to the menu and leaves, so the exit status below covers reading
  // without speech.
  kesh.Xdotool({"key", "Return", "Escape", "Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
  EXPECT_NE(kesh.Output().find("kesh: no speech: speech-dispatcher's library cannot be loaded"),
            std::string::npos)
      << kesh.Output();
}

}  // namespace
