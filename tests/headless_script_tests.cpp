// The headless host's script: what each token means, when tokens run, and how a
// malformed or exhausted script ends the run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/files/png_file.h"
#include "hosts/headless/script.h"
#include "machine/display.h"
#include "support/headless.h"
#include "support/xvfb.h"

namespace {

using hosts::Script;
using hosts::ScriptError;
using hosts::ScriptToken;
using Kind = hosts::ScriptToken::Kind;
using testing_support::RunKesh;
using testing_support::RunScript;

// Every token of a script as the run takes them; `error` holds the parser's message.
std::vector<ScriptToken> ParseScript(const std::string& text, ScriptError* error) {
  std::vector<ScriptToken> tokens;
  std::optional<Script> script = Script::Parse(text, error);
  // A script that fails to parse comes back as an empty list, just as an empty script would, so
  // callers tell the two apart by the error message.
  if (!script) return tokens;
  // The token is copied before Advance moves past it, and the copies outlive the script, which
  // ends with this function.
  for (; script->Peek() != nullptr; script->Advance()) tokens.push_back(*script->Peek());
  return tokens;
}

// Each row is a script of its own with a single token. Key names and modifiers are matched
// whatever their case, and a raw code such as 0x2f gets the character its key would type, here
// 'v'.
TEST(HeadlessScript, KeysParseToMakeCodesAndBiosCharacters) {
  struct Case {
    const char* token;
    Kind kind;
    // Modifiers leave the make code alone: a, shift+a, ctrl+a and alt+a all expect 0x1E.
    int make_code;
    // Modifiers act here instead: the same four tokens give 'a', 'A', 0x01 and 0. A capital in the
    // token is not a Shift, so Z expects 'z'. Keys that type nothing, such as the arrows, have 0.
    int character;
  } cases[] = {
      {"Esc", Kind::Tap, 0x01, 0x1B},
      {"enter", Kind::Tap, 0x1C, 0x0D},
      {"SPACE", Kind::Tap, 0x39, ' '},
      {"tab", Kind::Tap, 0x0F, 0x09},
      {"backspace", Kind::Tap, 0x0E, 0x08},
      {"up", Kind::Tap, 0x48, 0},
      {"down", Kind::Tap, 0x50, 0},
      {"left", Kind::Tap, 0x4B, 0},
      {"right", Kind::Tap, 0x4D, 0},
      {"pgup", Kind::Tap, 0x49, 0},
      {"pgdn", Kind::Tap, 0x51, 0},
      {"home", Kind::Tap, 0x47, 0},
      {"end", Kind::Tap, 0x4F, 0},
      {"ins", Kind::Tap, 0x52, 0},
      {"del", Kind::Tap, 0x53, 0},
      {"f1", Kind::Tap, 0x3B, 0},
      {"F10", Kind::Tap, 0x44, 0},
      {"f11", Kind::Tap, 0x57, 0},
      {"f12", Kind::Tap, 0x58, 0},
      {"a", Kind::Tap, 0x1E, 'a'},
      {"Z", Kind::Tap, 0x2C, 'z'},
      {"v", Kind::Tap, 0x2F, 'v'},
      {"1", Kind::Tap, 0x02, '1'},
      {"0", Kind::Tap, 0x0B, '0'},
      {"kp5", Kind::Tap, 0x4C, 0},
      {"0x2f", Kind::Tap, 0x2F, 'v'},
      {"0x7F", Kind::Tap, 0x7F, 0},
      {"shift+a", Kind::Tap, 0x1E, 'A'},
      {"ctrl+a", Kind::Tap, 0x1E, 0x01},
      {"alt+a", Kind::Tap, 0x1E, 0},
      {"shift+1", Kind::Tap, 0x02, '!'},
      {"ctrl+enter", Kind::Tap, 0x1C, 0x0A},
      {"down:space", Kind::Press, 0x39, ' '},
      {"up:Space", Kind::Release, 0x39, ' '},
      {"down:down", Kind::Press, 0x50, 0},
      {"up:up", Kind::Release, 0x48, 0},
      {"down:shift+v", Kind::Press, 0x2F, 'V'},
  };
  for (const Case& c : cases) {
    // A fresh error for each row keeps one row's message from showing up in the next.
    ScriptError error;
    auto tokens = ParseScript(c.token, &error);
    ASSERT_EQ(error.message, "") << c.token;
    // This has to be an ASSERT, since tokens[0] below does not exist in an empty list. The price
    // is that the first such failure leaves the remaining rows unchecked.
    ASSERT_EQ(tokens.size(), 1u) << c.token;
    EXPECT_EQ(tokens[0].kind, c.kind) << c.token;
    EXPECT_EQ(tokens[0].make_code, c.make_code) << c.token;
    EXPECT_EQ(tokens[0].character, c.character) << c.token;
  }
}

// A comment runs to the end of its line, so "right down" yields no tokens. The # also ends a token
// it touches: snap:A-b_9#x is the label A-b_9.
TEST(HeadlessScript, FramesSnapsCommentsAndWhiteSpace) {
  ScriptError error;
  // 100 characters is the longest label allowed; the malformed cases below try 101.
  const std::string longest(100, 'z');
  auto tokens = ParseScript(
      "  frames:1\tframes:10000000 # a comment right down\nsnap:A-b_9#x\n\n esc snap:" + longest,
      &error);
  ASSERT_EQ(error.message, "");
  // The five are two frames tokens, snap:A-b_9, esc and the snap with the long label.
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].kind, Kind::Frames);
  EXPECT_EQ(tokens[0].frames, 1u);
  EXPECT_EQ(tokens[1].frames, 10000000u);
  EXPECT_EQ(tokens[2].kind, Kind::Snap);
  EXPECT_EQ(tokens[2].label, "A-b_9");
  EXPECT_EQ(tokens[3].make_code, 0x01);
  EXPECT_EQ(tokens[4].label, longest);
}

// Positions count tokens from 1 and skip comments, so in "# c\n up snap:" the key up is token 1
// and snap: is token 2.
TEST(HeadlessScript, MalformedTokensNameThemselvesAndTheirPosition) {
  struct Case {
    std::string script;
    // A long token is quoted only up to its first 40 characters, "snap:" and 35 more, followed by
    // an ellipsis. Of two faults in one label the bad characters are reported first: 101 dots get
    // the message about letters and digits, not the one about length.
    std::string message;
  } cases[] = {
      {"esc bogus", "token 2 'bogus': unknown key"},
      {"frames:0", "token 1 'frames:0': frames take a count from 1 to 10000000"},
      {"frames:10000001", "token 1 'frames:10000001': frames take a count from 1 to 10000000"},
      {"frames:-3", "token 1 'frames:-3': frames take a count from 1 to 10000000"},
      {"frames:", "token 1 'frames:': frames take a count from 1 to 10000000"},
      {"# c\n up snap:", "token 2 'snap:': a snapshot label is letters, digits, '-' and '_'"},
      {"snap:a/b", "token 1 'snap:a/b': a snapshot label is letters, digits, '-' and '_'"},
      {"snap:..", "token 1 'snap:..': a snapshot label is letters, digits, '-' and '_'"},
      {"snap:" + std::string(101, 'a'), "token 1 'snap:" + std::string(35, 'a') +
                                            "…': a snapshot label is at most 100 characters long"},
      {"snap:" + std::string(101, '.'), "token 1 'snap:" + std::string(35, '.') +
                                            "…': a snapshot label is letters, digits, '-' and '_'"},
      {"down:", "token 1 'down:': unknown key"},
      {"up:nothing", "token 1 'up:nothing': unknown key"},
      {"0x00", "token 1 '0x00': unknown key"},
      {"0x80", "token 1 '0x80': unknown key"},
      {"shift+", "token 1 'shift+': unknown key"},
      {"meta+a", "token 1 'meta+a': unknown key"},
      {"f13", "token 1 'f13': unknown key"},
  };
  for (const Case& c : cases) {
    ScriptError error;
    ParseScript(c.script, &error);
    EXPECT_EQ(error.message, c.message) << c.script;
  }
}

// Frames add up over the run, 5 and then 5 + 7 = 12, while the menu goes on waiting for a key. The
// right after them still moves it from category 1 to 2.
TEST(HeadlessScript, RefreshesAtAKeyWaitSimplyPass) {
  auto run = RunScript("frames:5 snap:a frames:7 right snap:b esc");
  EXPECT_EQ(run["a"].json["frames"], 5);
  EXPECT_EQ(run["b"].json["frames"], 12);
  EXPECT_EQ(run["b"].json["menu"]["CurrentCategory"], 2);
}

TEST(HeadlessScript, APressQueuesTheKeyAndAReleaseOnlyMovesTheLatch) {
  auto run = RunScript("down:right snap:pressed up:right snap:released esc");
  // The menu has already acted on the press when the snapshot is taken, with the key still down.
  EXPECT_EQ(run["pressed"].json["menu"]["CurrentCategory"], 2);
  EXPECT_EQ(run["pressed"].json["latch"], 0x4D);
  // A release code is the make code with bit 7 set: 0x4D | 0x80 = 0xCD.
  EXPECT_EQ(run["released"].json["latch"], 0xCD);
  EXPECT_EQ(run["released"].json["queue"], nlohmann::json::array());
}

// The program writes its pictures through the module it loads; they read back as the
// pictures of the same run in this process.
TEST(HeadlessScript, SnapshotsCarryScreenFrameJsonAndPicture) {
  testing_support::TempDir dir;
  // Nothing here creates deep/er, so the run must make both levels of the folder itself.
  auto result =
      RunKesh({"--headless", "--keys", "snap:one esc", "--snap-dir", dir.path() + "/deep/er"});
  EXPECT_EQ(result.status, 0) << result.err;
  int status = 0;
  auto expected = testing_support::HeadlessPictures("snap:one esc", &status);
  namespace fs = std::filesystem;
  // The script asks only for "one"; the run adds "final" when it ends.
  for (const char* label : {"one", "final"}) {
    const fs::path base = fs::path(dir.path()) / "deep/er" / label;
    // A text screen is 80 columns by 25 rows at two bytes a cell, 4000 bytes.
    EXPECT_EQ(fs::file_size(base.string() + ".screen"), 4000u) << label;
    // The frame is the whole 64 KiB of video memory, not just the 64000 bytes that 320x200 shows.
    EXPECT_EQ(fs::file_size(base.string() + ".frame"), 65536u) << label;
    EXPECT_TRUE(fs::exists(base.string() + ".json")) << label;
    auto written = std::make_unique<machine::Picture>();
    std::string error;
    ASSERT_TRUE(hosts::ReadPng(base.string() + ".png", *written, &error)) << error;
    // Stops the test before expected[label] is dereferenced for a picture that was never made.
    ASSERT_EQ(expected.count(label), 1u) << label;
    // 720x400 is the text screen in pixels: 80 cells of 9 by 25 cells of 16.
    EXPECT_EQ(written->width, 720) << label;
    EXPECT_EQ(written->height, 400) << label;
    EXPECT_EQ(std::memcmp(written->rgb, expected[label]->rgb, sizeof written->rgb), 0) << label;
  }
}

TEST(HeadlessScript, MalformedScriptRunsNothingAndExitsWithTwo) {
  testing_support::TempDir dir;
  // The first token is valid, yet it must not run either: the whole script is parsed before the
  // start, so not even a final snapshot is written.
  auto result = RunKesh({"--headless", "--keys", "right fly esc", "--snap-dir", dir.path()});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "kesh: token 2 'fly': unknown key\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(HeadlessScript, ExhaustedScriptExitsWithThreeAndLeavesAFinalSnapshot) {
  // The key is taken, which moves the menu to category 2, and the run ends when the menu waits for
  // another key and none is left.
  auto run = RunScript("right");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.error, "kesh: script ended");
  EXPECT_EQ(run["final"].json["where"], "menu");
  EXPECT_EQ(run["final"].json["menu"]["CurrentCategory"], 2);

  // Without a snap: token in the script, the missing --snap-dir is no error, and the run gets as
  // far as running out of keys.
  auto result = RunKesh({"--headless", "--keys", "right"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "kesh: script ended\n");
}

TEST(HeadlessScript, ASnapshotThatCannotBeWrittenFailsTheRun) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir.path() + "/snaps");
  // A folder in the file's place makes the write fail for every user, where removed permissions
  // would not stop root.
  std::filesystem::create_directory(dir.path() + "/snaps/x.json");  // in the way of the record
  auto blocked =
      RunKesh({"--headless", "--keys", "snap:x esc", "--snap-dir", dir.path() + "/snaps"});
  EXPECT_EQ(blocked.status, 4);
  EXPECT_EQ(blocked.err, "kesh: " + dir.path() + "/snaps/x.json: Is a directory\n");
}

// The run's own last snapshot is "final", so no snap: token may take that name, in any
// case: on a folder that ignores case the two would overwrite each other.
TEST(HeadlessScript, TheLabelFinalIsKeptForTheLastSnapshot) {
  // The right before the label shows that the name is refused at parsing: the position is 2 and
  // the folder stays empty.
  for (const char* token : {"snap:final", "snap:FINAL", "snap:Final"}) {
    testing_support::TempDir dir;
    auto result = RunKesh(
        {"--headless", "--keys", std::string("right ") + token + " esc", "--snap-dir", dir.path()});
    EXPECT_EQ(result.status, 2) << token;
    EXPECT_EQ(result.err, std::string("kesh: token 2 '") + token +
                              "': the label 'final' is kept for the snapshot that ends the run\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << token;
  }
  // Only the whole word is reserved; labels that merely begin with it are accepted.
  auto run = RunScript("right snap:finally snap:final-page esc");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run["finally"].json["where"], "menu");
  EXPECT_EQ(run["final-page"].json["where"], "menu");
  // Here esc has left the menu, so the last snapshot says "exited"; a script that runs out at the
  // menu leaves "menu" instead.
  EXPECT_EQ(run["final"].json["where"], "exited");
}

// The script itself is well formed, but the run is refused with the same status 2 as a malformed
// one.
TEST(HeadlessScript, SnapshotsNeedASnapDir) {
  auto result = RunKesh({"--headless", "--keys", "snap:x esc"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "kesh: the script takes snapshots (snap:x) but no --snap-dir was given\n");
}

TEST(HeadlessScript, ScriptComesFromAFileOrStandardInput) {
  testing_support::TempDir dir;
  const std::string file = dir.Write("script.txt", "# go right, then leave\nright\nesc\n");
  EXPECT_EQ(RunKesh({"--headless", "--script", file}).status, 0);
  // A script name of "-" reads standard input, which is the last argument given to RunKesh here.
  EXPECT_EQ(RunKesh({"--headless", "--script", "-"}, "", "right esc").status, 0);
  // The status 3 shows that the input's end counts as the script's end, just as with --keys.
  EXPECT_EQ(RunKesh({"--headless", "--script", "-"}, "", "right").status, 3);
  auto missing = RunKesh({"--headless", "--script", dir.path() + "/none"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "kesh: cannot read the script in '" + dir.path() +
                             "/none': No such file or directory\n");
}

}  // namespace
