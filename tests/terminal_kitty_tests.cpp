// The hidden game in a real kitty (Debian's 0.26.5, which speaks both the keyboard
// and the graphics protocol) under Xvfb with its software renderer, kesh inside it.
// What kesh wrote is recorded on the way (script(1)) and read back by a terminal's
// side of the graphics protocol: every picture it sent is a frame of the headless
// replay of the same session, byte for byte; the window's screenshot shows one of
// them, scaled. However the run ends, the keyboard protocol is popped and no picture
// stays on the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "machine/display.h"
#include "support/headless.h"
#include "support/kitty_commands.h"
#include "support/tmux.h"
#include "support/xvfb.h"

namespace {

using testing_support::Capture;
using testing_support::Child;
using testing_support::Eventually;
using testing_support::KittyTerminal;
using testing_support::TempDir;
using testing_support::VirtualDisplay;

using Pixels = std::vector<std::uint8_t>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game's background, 2Dh: (0, 27, 0) on the six-bit scale.
bool IsBackground(const std::uint8_t* rgb) {
  return rgb[0] == 0 && rgb[1] == machine::SixBitToEightBit(27) && rgb[2] == 0;
}

int BackgroundPixels(const Capture& capture) {
  int count = 0;
  for (std::size_t i = 0; i + 2 < capture.rgb.size(); i += 3)
    count += IsBackground(&capture.rgb[i]);
  return count;
}

// Whether the capture shows `picture` (320x200) scaled into the box of its
// background's colour: each picture pixel is looked for at the middle of where it
// lands.
bool ShowsScaled(const Capture& capture, const Pixels& picture, std::string* why) {
  // The picture's corners are the game's background, which the hint line under it
  // is not.
  const std::uint8_t* ground = &picture[0];
  int left = capture.width, top = capture.height, right = -1, bottom = -1;
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      const std::uint8_t* p = &capture.rgb[3 * (static_cast<std::size_t>(y) * capture.width + x)];
      if (p[0] == ground[0] && p[1] == ground[1] && p[2] == ground[2]) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) {
    *why = "nothing shown";
    return false;
  }
  const double width = right + 1 - left, height = bottom + 1 - top;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int cx = left + static_cast<int>((x + 0.5) * width / 320);
      const int cy = top + static_cast<int>((y + 0.5) * height / 200);
      const std::uint8_t* got =
          &capture.rgb[3 * (static_cast<std::size_t>(cy) * capture.width + cx)];
      const std::uint8_t* want = &picture[3 * (static_cast<std::size_t>(y) * 320 + x)];
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
        *why = "picture pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
        return false;
      }
    }
  }
  return true;
}

class KittyGame : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"kitty", "script", "bash"}) {
      if (!testing_support::HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
    }
    if (const std::string missing = testing_support::MissingXTool(); !missing.empty())
      GTEST_SKIP() << missing;
    display_ = std::make_unique<VirtualDisplay>(1280, 1024);
    if (!display_->Problem().empty()) GTEST_SKIP() << display_->Problem();
    const std::string io = io_.path();
    // Asks the alternate screen, where kesh had its flags, for the flags it has now.
    io_.Write("probe.sh",
              "stty raw -echo\nprintf '\\033[?1049h\\033[?u\\033[c\\033[?1049l'\n"
              "timeout --foreground 0.5 cat > \"$1.part\"\nstty sane\nmv \"$1.part\" \"$1\"\n");
    // Inside double quotes: the $$ is the inner shell's, the one kesh replaces.
    const std::string run_kesh = "sh -c 'echo \\$\\$ > " + io + "/pid; exec " + KESH_BINARY +
                                 " --terminal --record " + io + "/record'";
    io_.Write("recorded.sh",
              "cd " + std::string(KESH_SOURCE_DIR) + "/issue\nscript -q -f -e -c \"" + run_kesh +
                  "\" " + io + "/typescript\necho $? > " + io + "/status.part\nmv " + io +
                  "/status.part " + io + "/status\nsh " + io + "/probe.sh " + io + "/probe\n");
  }

  void StartKitty() {
    kitty_ = std::make_unique<Child>(
        std::vector<std::string>{"kitty", "--config", "NONE", "-o", "remember_window_size=no", "-o",
                                 "initial_window_width=100c", "-o", "initial_window_height=30c",
                                 "--class", "kesh-kitty", "bash", "--norc", "--noprofile", "-i"},
        std::map<std::string, std::string>{{"DISPLAY", display_->Name()},
                                           {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                           // One render thread: the software renderer
                                           // would take every core from the other tests.
                                           {"LP_NUM_THREADS", "1"},
                                           {"HOME", home_.path()},
                                           {"XDG_CONFIG_HOME", home_.path() + "/.config"},
                                           {"KITTY_CONFIG_DIRECTORY", home_.path()},
                                           {"PS1", "$ "},
                                           // Each prompt is noted, so that a test
                                           // types only once the shell reads.
                                           {"PROMPT_COMMAND", "echo >> " + io_.path() + "/prompts"},
                                           {"LSAN_OPTIONS", "detect_leaks=0"}},
        io_.path(), io_.path() + "/kitty-output.txt");
    window_ =
        testing_support::FocusWindowOfClass(*display_, "kesh-kitty", std::chrono::seconds(60));
    ASSERT_FALSE(window_.empty()) << ReadFile(io_.path() + "/kitty-output.txt");
    AwaitPrompt(0);
  }

  // How many prompts the shell has shown.
  std::size_t Prompts() const { return ReadFile(io_.path() + "/prompts").size(); }
  void AwaitPrompt(std::size_t after) {
    ASSERT_TRUE(Eventually([&] { return Prompts() > after; }, 1500))
        << "no prompt; " << ReadFile(io_.path() + "/kitty-output.txt");
  }

  void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    testing_support::RunTool(*display_, args);
  }
  void Type(const std::string& line) {
    Xdotool({"type", "--delay", "5", line});
    Xdotool({"key", "Return"});
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      Xdotool({"key", key});
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
  }

  Capture Shot() {
    Capture capture;
    std::string error;
    EXPECT_TRUE(testing_support::CaptureWindow(*display_, window_, &capture, &error)) << error;
    return capture;
  }

  std::string Typescript() const { return ReadFile(io_.path() + "/typescript"); }
  bool Wrote(const std::string& bytes, std::size_t after = 0) const {
    const std::string written = Typescript();
    return written.size() > after && written.find(bytes, after) != std::string::npos;
  }
  pid_t Pid() {
    std::string text;
    Eventually([&] { return !(text = ReadFile(io_.path() + "/pid")).empty(); });
    return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
  }
  std::optional<int> Status() {
    std::optional<int> status;
    Eventually([&] {
      const std::string text = ReadFile(io_.path() + "/status");
      if (!text.empty()) status = std::stoi(text);
      return status.has_value();
    });
    return status;
  }

  // kesh recorded from the shell, at the menu, then in play with the picture shown.
  void StartGame() {
    StartKitty();
    if (HasFatalFailure()) return;
    Type("sh " + io_.path() + "/recorded.sh");
    ASSERT_TRUE(Eventually([&] { return Wrote("Editorial"); }, 1500))
        << "no menu; " << Prompts() << " prompts; typescript "
        << testing::PrintToString(Typescript().substr(0, 300)) << "; status "
        << ReadFile(io_.path() + "/status");
    Keys({"v", "i", "r", "u", "s"});
    ASSERT_TRUE(Eventually([&] { return Wrote("THE KESH"); }, 500)) << "no briefing";
    Keys({"space"});
    ASSERT_TRUE(Eventually([&] { return Wrote("a=T,i=1302"); }, 500)) << "no picture";
  }

  // What the typescript shows of the ending: the keyboard protocol pushed and then
  // popped before the alternate screen was left, and no picture kept.
  void ExpectGivenBack() {
    const std::string written = Typescript();
    const std::size_t pushed = written.rfind("\x1b[>15u");
    ASSERT_NE(pushed, std::string::npos);
    const std::size_t popped = written.find("\x1b[<u", pushed);
    EXPECT_NE(popped, std::string::npos) << "the keyboard protocol was not popped";
    const std::size_t left = written.rfind("\x1b[?1049l");
    EXPECT_NE(left, std::string::npos);
    EXPECT_LT(popped, left) << "popped after the alternate screen was left";
    KittyTerminal terminal;
    terminal.Feed(written);
    EXPECT_TRUE(terminal.Images().empty()) << "a picture was left in the terminal";
    EXPECT_TRUE(terminal.Problems().empty()) << terminal.Problems().front();
    EXPECT_TRUE(Eventually([&] { return !ReadFile(io_.path() + "/probe").empty(); }));
    const std::string probe = ReadFile(io_.path() + "/probe");
    EXPECT_NE(probe.find("\x1b[?0u"), std::string::npos)
        << "flags left: " << testing::PrintToString(probe);
    EXPECT_TRUE(Eventually([&] { return BackgroundPixels(Shot()) == 0; }))
        << "the game's picture is still on the screen";
  }

  std::unique_ptr<VirtualDisplay> display_;
  TempDir home_, io_;
  std::unique_ptr<Child> kitty_;
  std::string window_;
};

TEST_F(KittyGame, PlaysAsInTheWindowAndEveryPictureSentIsAFrameOfTheReplay) {
  StartGame();
  if (HasFatalFailure()) return;
  // Keypad 6 held: the ship moves right, frame by frame.
  Xdotool({"keydown", "KP_6"});
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Xdotool({"keyup", "KP_6"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Capture played = Shot();
  const std::size_t before_esc = Typescript().size();
  // The line under the picture names the keys of play, as in the window.
  EXPECT_NE(Typescript().find("Esc leaves the game"), std::string::npos);
  Keys({"Escape"});
  ASSERT_TRUE(Eventually([&] { return Wrote("a=d,d=I", before_esc); }))
      << "the picture stayed; " << ReadFile(io_.path() + "/kitty-output.txt")
      << testing::PrintToString(Typescript().substr(Typescript().size() - 300));
  Keys({"Escape"});
  ASSERT_EQ(Status(), 0) << ReadFile(io_.path() + "/typescript").size();
  ExpectGivenBack();

  // The replay: a snapshot at every refresh from the start of play.
  std::string record = ReadFile(io_.path() + "/record");
  const std::size_t start = record.find("down:Space");
  ASSERT_NE(start, std::string::npos) << record;
  std::string script = record.substr(0, start) + "down:Space snap:s";
  std::istringstream tokens(record.substr(start + std::strlen("down:Space")));
  std::string token;
  std::vector<std::string> labels{"s"};
  bool in_play = true;
  while (tokens >> token) {
    if (token[0] == '#') {
      std::getline(tokens, token);
      continue;
    }
    if (token == "down:Esc") {
      if (in_play) script += " snap:play";
      in_play = false;
    }
    if (in_play && token.rfind("frames:", 0) == 0) {
      for (int n = std::stoi(token.substr(7)); n > 0; --n) {
        labels.push_back("f" + std::to_string(labels.size()));
        script += " frames:1 snap:" + labels.back();
      }
    } else {
      script += " " + token;
    }
  }
  testing_support::RunOptions options;
  options.directory = std::string(KESH_SOURCE_DIR) + "/issue";
  const testing_support::RunResult replay = testing_support::RunScript(script, options);
  EXPECT_EQ(replay.status, 0);
  EXPECT_EQ(replay["play"].json["where"], "game");
  EXPECT_GT(replay["play"].json["game"]["PlayerCol"], 110) << "the held key moved the ship";
  EXPECT_EQ(replay["final"].json["where"], "exited");

  int status = 0;
  const auto pictures = testing_support::HeadlessPictures(script, &status);
  KittyTerminal terminal;
  terminal.Feed(Typescript());
  ASSERT_FALSE(terminal.Updates().empty());
  std::size_t at = 0;
  for (std::size_t u = 0; u < terminal.Updates().size(); ++u) {
    const Pixels& update = terminal.Updates()[u];
    while (at < labels.size()) {
      const machine::Picture& frame = *pictures.at(labels[at]);
      if (frame.width == 320 && std::equal(update.begin(), update.end(), frame.rgb)) break;
      ++at;
    }
    ASSERT_LT(at, labels.size()) << "picture " << u << " is no frame of the replay";
  }
  RecordProperty("pictures_sent", static_cast<int>(terminal.Updates().size()));
  RecordProperty("refreshes_played", static_cast<int>(labels.size()));

  // The window showed one of the last pictures sent, scaled.
  std::string why;
  bool shown = false;
  for (std::size_t u = terminal.Updates().size(); u-- > 0 && !shown;)
    shown = ShowsScaled(played, terminal.Updates()[u], &why);
  EXPECT_TRUE(shown) << why;
}

TEST_F(KittyGame, GivesTheTerminalBackWhenEndedBySignalsInPlay) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    StartGame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Eventually([&] { return BackgroundPixels(Shot()) > 100'000; }));
    const pid_t pid = Pid();
    ASSERT_EQ(::kill(pid, signal), 0);
    EXPECT_EQ(Status(), 128 + signal) << ReadFile("/proc/" + std::to_string(pid) + "/status");
    ExpectGivenBack();
    kitty_.reset();
    ::unlink((io_.path() + "/status").c_str());
    ::unlink((io_.path() + "/pid").c_str());
    ::unlink((io_.path() + "/probe").c_str());
    ::unlink((io_.path() + "/typescript").c_str());
  }
}

// Straight from the shell, where Ctrl+Z stops the job: the terminal is given back
// while it is stopped, and fg brings the game and its picture back.
TEST_F(KittyGame, CtrlZInPlayGivesTheTerminalBackAndFgBringsThePictureBack) {
  StartKitty();
  if (HasFatalFailure()) return;
  const std::string io = io_.path();
  Type("cd " + std::string(KESH_SOURCE_DIR) + "/issue; sh -c 'echo $$ > " + io + "/pid; exec " +
       KESH_BINARY + " --terminal'");
  const pid_t pid = Pid();
  ASSERT_NE(pid, 0);
  ASSERT_TRUE(Eventually([&] { return testing_support::LogoPixels(Shot()) > 2000; })) << "no menu";
  Keys({"v", "i", "r", "u", "s", "space"});
  ASSERT_TRUE(Eventually([&] { return BackgroundPixels(Shot()) > 100'000; })) << "no game";
  const std::size_t prompts = Prompts();
  Keys({"ctrl+z"});
  ASSERT_TRUE(Eventually([&] {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    return stat.find(") T ") != std::string::npos;
  })) << "kesh did not stop";
  EXPECT_TRUE(Eventually([&] { return BackgroundPixels(Shot()) == 0; }))
      << "the picture stayed while stopped";
  AwaitPrompt(prompts);
  if (HasFatalFailure()) return;
  Type("sh " + io + "/probe.sh " + io + "/probe");
  ASSERT_TRUE(Eventually([&] { return !ReadFile(io + "/probe").empty(); }));
  EXPECT_NE(ReadFile(io + "/probe").find("\x1b[?0u"), std::string::npos)
      << "the keyboard protocol was left on";
  Type("fg");
  EXPECT_TRUE(Eventually([&] { return BackgroundPixels(Shot()) > 100'000; }))
      << "the picture did not come back";
  Keys({"Escape", "Escape"});
  EXPECT_TRUE(Eventually([&] {
    return ReadFile("/proc/" + std::to_string(pid) + "/stat").empty() ||
           ReadFile("/proc/" + std::to_string(pid) + "/stat").find(") Z ") != std::string::npos;
  })) << "kesh did not end";
}

}  // namespace
