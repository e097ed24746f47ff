// The terminal host, run for real in tmux: the screen it shows against the machine's
// text memory, the keys, the size notice, resizes, the terminal given back however
// the run ends, and article bytes that never reach the terminal as themselves; and in
// xterm, which has left and right margins and repeats any character.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "data/cp437.h"
#include "data/screens.h"
#include "hosts/common/hints.h"
#include "hosts/terminal/colour_map.h"
#include "machine/display.h"
#include "reader_view/reader_view.h"
#include "support/articles.h"
#include "support/cell_contrast.h"
#include "support/headless.h"
#include "support/tmux.h"
#include "support/xvfb.h"
#include "tool_support.h"

namespace {

using testing_support::Eventually;
using testing_support::PaneScreen;
using testing_support::TempDir;
using testing_support::TmuxSession;

constexpr int Width = 100, Height = 30;
// What kesh leaves or sets in the pane that a broken restore would show.
const char* const PaneModes =
    "alternate=#{alternate_on} cursor=#{cursor_flag} insert=#{insert_flag} keypad=#{keypad_flag} "
    "cursor-keys=#{keypad_cursor_flag} mouse=#{mouse_any_flag} #{mouse_standard_flag} "
    "#{mouse_button_flag} #{mouse_sgr_flag} #{mouse_utf8_flag} origin=#{origin_flag} "
    "wrap=#{wrap_flag} "
    "title=#{pane_title}";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether a width x height pane shows the 80x25 text memory `screen` centred, with
// `hint` centred on the row under it where the pane has one, and blanks around;
// `why` names the first difference. `palette` is what kesh chose for the terminal.
// A pane of 24 rows shows the screen from its row 1.
bool Shows(const PaneScreen& pane, const std::vector<std::uint8_t>& screen, const std::string& hint,
           int width, int height, hosts::Palette palette, std::string* why) {
  if (pane.size() != static_cast<std::size_t>(height)) {
    *why = "the pane has " + std::to_string(pane.size()) + " rows";
    return false;
  }
  const int first_row = height == 24 ? 1 : 0;
  const int top = (height - (25 - first_row)) / 2 - first_row, left = (width - 80) / 2;
  const std::vector<char32_t> hint_text = tools::DecodeUtf8(hint);
  const int hint_start = left + (80 - static_cast<int>(hint_text.size())) / 2;
  const testing_support::PaneCell blank{" ", -1, -1, false};
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      // tmux keeps no cells past the last one written in a row.
      const bool kept = c < static_cast<int>(pane[r].size());
      const testing_support::PaneCell& cell = kept ? pane[r][c] : blank;
      std::ostringstream where;
      where << "row " << r << " column " << c << ": ";
      const int sr = r - top, sc = c - left;
      if (sr == 25 && c >= hint_start && c < hint_start + static_cast<int>(hint_text.size())) {
        const std::string expected = tools::EncodeUtf8(hint_text[c - hint_start]);
        if (cell.glyph != expected) {
          *why = where.str() + "'" + cell.glyph + "' instead of the hint's '" + expected + "'";
          return false;
        }
        continue;
      }
      if (sr < first_row || sr >= 25 || sc < 0 || sc >= 80) {
        if (cell.glyph != " ") {
          *why = where.str() + "'" + cell.glyph + "' outside the screen";
          return false;
        }
        continue;
      }
      const std::uint8_t character = screen[160 * sr + 2 * sc],
                         attribute = screen[160 * sr + 2 * sc + 1];
      const char32_t glyph = kesh::data::Cp437ToUnicode[character];
      const std::string expected = tools::EncodeUtf8(glyph == 0 ? U' ' : glyph);
      const hosts::CellLook look = hosts::LookOf(palette, attribute);
      if (cell.glyph != expected) {
        *why = where.str() + "'" + cell.glyph + "' instead of '" + expected + "'";
        return false;
      }
      // A blank's foreground does not show; nor does tmux say the colour of the cells
      // it did not keep, those cleared to the end of a row.
      if (!kept && expected == " ") continue;
      if (cell.background != look.background ||
          (expected != " " && cell.foreground != look.foreground)) {
        where << "colours " << cell.foreground << " on " << cell.background << " instead of "
              << look.foreground << " on " << look.background;
        *why = where.str();
        return false;
      }
    }
  }
  return true;
}

class TerminalHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    // The folder always holds an article, so that kesh reads it and not the bundled
    // issue.
    articles_.Write("article.4_7", testing_support::NumberedLines(40));
  }

  // What the headless host shows after running `keys` on the same articles: its
  // text memory, and the screen the reader is on.
  struct Shown {
    std::vector<std::uint8_t> screen;
    view::Screen where;
  };
  Shown Expected(const std::string& keys) {
    testing_support::RunOptions options;
    options.directory = articles_.path();
    options.vga = false;  // a terminal is a text display
    const testing_support::Snapshot now =
        testing_support::RunScript(keys + " snap:now", options)["now"];
    view::Screen where = view::Screen::Menu;
    for (view::Screen screen : {view::Screen::Menu, view::Screen::Pager, view::Screen::Briefing,
                                view::Screen::Game, view::Screen::Reward}) {
      if (now.json["where"] == view::ScreenName(screen)) where = screen;
    }
    return {now.screen, where};
  }

  // Runs kesh in a fresh pane from the article folder, by a script that records the
  // terminal modes before and after, the exit status and the signal that ended kesh
  // (0 for none). `prelude` runs in that shell first.
  void Start(const std::string& prelude = "") {
    tmux_.emplace(width_, height_);
    ASSERT_TRUE(Eventually([&] { return tmux_->Text().find('$') != std::string::npos; }))
        << "no prompt";
    modes_before_ = tmux_->Format(PaneModes);
    const std::string io = io_.path();
    // perl's system() tells a death by a signal from an exit with the same number.
    const std::string waiter = "perl -e 'system {$ARGV[0]} @ARGV; open my $f, \">\", \"" + io +
                               "/signal\"; print $f $? & 127; exit($? & 127 ? 128 + ($? & 127) "
                               ": $? >> 8)' ";
    // Each run starts with nothing kept of where the last one left off.
    if (!same_state_) ++runs_;
    const std::string state = io + "/state-" + std::to_string(runs_);
    io_.Write("run.sh", "export TERM=" + term_ + " XDG_STATE_HOME=" + state + "\n" + prelude +
                            "\ncd '" + articles_.path() + "'\nstty -a > " + io + "/before\n" +
                            waiter + "sh -c 'echo $$ > " + io + "/pid; exec " + launcher_ +
                            KESH_BINARY + " --terminal " + options_ + "'\necho $? > " + io +
                            "/status.part\nstty -a > " + io + "/after\nmv " + io + "/status.part " +
                            io + "/status\n");
    tmux_->Type("sh " + io + "/run.sh");
  }

  // Waits until the pane shows `screen` at the centre of a width x height pane (by
  // default the size it started at).
  void ExpectShown(const Shown& shown_now, int width = 0, int height = 0) {
    if (width == 0) width = width_;
    if (height == 0) height = height_;
    const std::string hint = hint_text_ ? *hint_text_
                             : hints_   ? std::string(hosts::Hint(shown_now.where, hint_style_))
                                        : "";
    std::string why;
    const bool shown = Eventually([&] {
      return Shows(tmux_->Screen(), shown_now.screen, hint, width, height, palette_, &why);
    });
    EXPECT_TRUE(shown) << why << "\n" << tmux_->Text();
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

  // The process state letter (S, T, ...), 0 once the process is gone.
  static char State(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos || end + 2 >= stat.size() || stat[end + 2] == 'Z') return 0;
    return stat[end + 2];
  }

  pid_t Pid() {
    std::string text;
    Eventually([&] { return !(text = ReadFile(io_.path() + "/pid")).empty(); });
    return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
  }

  // After the run: the tty modes and the pane's modes as they were before it.
  void ExpectTerminalRestored() {
    EXPECT_EQ(ReadFile(io_.path() + "/after"), ReadFile(io_.path() + "/before"));
    EXPECT_FALSE(ReadFile(io_.path() + "/before").empty());
    EXPECT_EQ(tmux_->Format(PaneModes), modes_before_);
  }

  int width_ = Width, height_ = Height;
  std::string term_ = "xterm-256color";
  // TERM=xterm-256color: 256 colours that the terminal may redefine.
  hosts::Palette palette_ = hosts::ChoosePalette({256, true, false});
  std::string options_;   // more of kesh's options
  std::string launcher_;  // the command that runs kesh, if any
  bool hints_ = true;
  hosts::HintStyle hint_style_{false, true, true, true};
  TempDir articles_;
  TempDir io_;
  std::optional<TmuxSession> tmux_;
  std::string modes_before_;
  int runs_ = 0;
  bool same_state_ = false;               // the next run finds what the last one kept
  std::optional<std::string> hint_text_;  // the hint line, when not the screen's own
};

TEST_F(TerminalHost, MenuShowsTheStoredImageInItsGlyphsAndColours) {
  Start();
  const Shown menu = Expected("");
  // The menu outside its item area and bar is the stored image itself.
  ASSERT_EQ(std::memcmp(menu.screen.data(), kesh::MenuImage, 15 * 160), 0);
  ExpectShown(menu);
  EXPECT_EQ(tmux_->Format("#{alternate_on} #{cursor_flag}"), "1 0")
      << "alternate screen, no cursor";
}

TEST_F(TerminalHost, KeysMoveTheHighlightsAsOnThePc) {
  // Each step adds its keys; the headless script with the same keys gives the screen.
  struct Step {
    std::vector<std::string> tmux_keys;
    const char* script;
  } steps[] = {
      {{"Down"}, "down"},
      {{"Down", "Down"}, "down down"},
      {{"Right"}, "right"},
      {{"Left", "Left"}, "left left"},
      {{"Up"}, "up"},
      {{"KP2", "KP6"}, "down right"},   // the keypad in application mode
      {{"C-c", "a", "M-x", "F2"}, ""},  // keys the menu ignores
  };
  Start();
  std::string script;
  for (const Step& step : steps) {
    tmux_->SendKeys(step.tmux_keys);
    script += std::string(" ") + step.script;
    SCOPED_TRACE(script);
    ExpectShown(Expected(script));
  }
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0);
}

TEST_F(TerminalHost, PagesAnArticle) {
  articles_.Write("article.1_1", testing_support::NumberedLines(100, {3, 40}));
  Start();
  ExpectShown(Expected(""));
  struct Step {
    std::vector<std::string> tmux_keys;
    const char* script;
  } steps[] = {
      {{"Enter"}, "enter"},
      {{"PageDown"}, "pgdn"},
      {{"PageDown"}, "pgdn"},
      {{"Up"}, "up"},
      {{"End"}, "end"},
      {{"PageUp"}, "pgup"},
      {{"Home"}, "home"},
      {{"Escape", "Right"}, "esc right"},  // two keys that reach the terminal together
      {{"Left", "Enter", "PageDown", "Escape", "Enter"}, "left enter pgdn esc enter"},
  };
  std::string script;
  for (const Step& step : steps) {
    tmux_->SendKeys(step.tmux_keys);
    script += std::string(" ") + step.script;
    SCOPED_TRACE(script);
    ExpectShown(Expected(script));
  }
}

// Given an open article, when the terminal's answers come long after they were
// awaited (a picture answer, a version report, a colour report), then they are no
// keys: the G of the picture answer is not End, and the keys after them still count.
TEST_F(TerminalHost, AnswersThatComeLateAreNoKeys) {
  articles_.Write("article.1_1", testing_support::NumberedLines(100, {3, 40}));
  Start();
  ExpectShown(Expected(""));
  tmux_->SendKeys({"Enter"});
  ExpectShown(Expected("enter"));
  const char* late[] = {
      "\x1b_Gi=31;OK\x1b\\",      // kitty's answer to the picture query
      "\x1bP>|XTerm(379)\x1b\\",  // a version report
      "\x1b]11;rgb:0/0/0\a",      // a colour report, ended by BEL
  };
  std::string script = "enter";
  for (const char* bytes : late) {
    SCOPED_TRACE(bytes + 1);
    tmux_->SendBytes(bytes);
    tmux_->SendKeys({"Down"});
    script += " down";
    ExpectShown(Expected(script));
  }
}

// Lines scroll by the terminal's own scrolling, the frame and bar around them written
// again: at exactly 80x25, where a character in the last column wraps, and in a
// larger terminal, where the rows scroll beside the screen too.
TEST_F(TerminalHost, ScrollsTheTextLineByLineAndByPages) {
  articles_.Write("article.1_1", testing_support::NumberedLines(120, {3, 40, 41, 77}));
  struct Step {
    std::vector<std::string> tmux_keys;
    const char* script;
  } steps[] = {
      {{"Enter"}, "enter"},
      {{"Down"}, "down"},
      {{"Down", "Down", "Down"}, "down down down"},
      {{"Up"}, "up"},
      {{"PageDown"}, "pgdn"},
      {{"Down", "Down"}, "down down"},
      {{"Up", "Up", "Up", "Up", "Up"}, "up up up up up"},
      {{"End"}, "end"},
      {{"Up", "Up"}, "up up"},
      {{"Home"}, "home"},
      {{"j", "k", "Down"}, "down"},  // letters the pager ignores
  };
  for (const auto& [width, height] : {std::pair{80, 25}, std::pair{97, 31}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    width_ = width;
    height_ = height;
    Start();
    ExpectShown(Expected(""));
    std::string script;
    for (const Step& step : steps) {
      tmux_->SendKeys(step.tmux_keys);
      script += std::string(" ") + step.script;
      SCOPED_TRACE(script);
      ExpectShown(Expected(script));
    }
    tmux_->SendKeys({"Escape", "Escape"});
    EXPECT_EQ(Status(), 0);
    ExpectTerminalRestored();
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

// In xterm at 80x25, which says it has left and right margins and who it is: the
// text scrolls inside the frame, the bar's shades go out once with a count, and the
// screen is still exactly the machine's. xterm writes what it shows, with colours, to
// a file on F12, and logs what it was sent.
TEST_F(TerminalHost, InXtermScrollsInsideTheFrameAndRepeatsTheBar) {
  for (const char* program : {"xterm", "xdotool", "Xvfb"}) {
    if (!testing_support::HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  }
  testing_support::VirtualDisplay display(1024, 768);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  articles_.Write("article.1_1", testing_support::NumberedLines(120, {3, 40, 41, 77}));
  const std::string io = io_.path();
  const std::string status = io + "/status";
  io_.Write("run.sh", "export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8\ncd '" +
                          articles_.path() + "'\n" + KESH_BINARY + " --terminal\necho $? > " +
                          status + ".part\nmv " + status + ".part " + status + "\nsleep 30\n");
  std::filesystem::create_directory(io + "/shown");
  testing_support::Child xterm({"xterm",
                                "-geometry",
                                "80x25",
                                "-fa",
                                "Monospace",
                                "-fs",
                                "10",
                                "-class",
                                "KeshXtermText",
                                "-l",
                                "-lf",
                                io + "/sent",
                                "-xrm",
                                "*printFileImmediate: " + io + "/shown/screen",
                                "-xrm",
                                "*printModeImmediate: 2",
                                "-xrm",
                                "*VT100.translations: #override <Key>F12: print-immediate()",
                                "-e",
                                "sh",
                                io + "/run.sh"},
                               {{"DISPLAY", display.Name()},
                                {"LANG", "C.UTF-8"},
                                {"LC_ALL", "C.UTF-8"},
                                {"LSAN_OPTIONS", "detect_leaks=0"}},
                               io);
  const std::string window =
      testing_support::FocusWindowOfClass(display, "KeshXtermText", std::chrono::seconds(30));
  ASSERT_FALSE(window.empty());
  // What xterm shows now: its lines start with their line attributes and end in a
  // carriage return.
  auto shown = [&]() -> PaneScreen {
    const std::filesystem::path folder = io + "/shown";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      std::filesystem::remove(entry.path());
    testing_support::RunTool(display, {"xdotool", "key", "F12"});
    for (int tries = 0; tries < 50; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string text = ReadFile(entry.path().string()), plain;
        if (text.empty() || text.back() != '\n') continue;
        for (std::size_t i = 0; i < text.size(); ++i) {
          if (text.compare(i, 3, "\x1b#5") == 0) {
            i += 2;
          } else if (text[i] != '\r') {
            plain += text[i];
          }
        }
        return testing_support::ParseCapture(plain);
      }
    }
    return {};
  };
  auto expect_shown = [&](const std::string& script) {
    const Shown expected = Expected(script);
    std::string why;
    EXPECT_TRUE(
        Eventually([&] { return Shows(shown(), expected.screen, "", 80, 25, palette_, &why); }, 20))
        << why;
  };
  struct Step {
    std::vector<std::string> keys;
    const char* script;
  } steps[] = {
      {{}, ""},
      {{"Return"}, "enter"},
      {{"Down"}, "down"},
      {{"Down", "Down", "Down"}, "down down down"},
      {{"Up"}, "up"},
      {{"Next"}, "pgdn"},
      {{"Down", "Down"}, "down down"},
      {{"Up", "Up", "Up", "Up", "Up"}, "up up up up up"},
      {{"End"}, "end"},
      {{"Up", "Up"}, "up up"},
      {{"Home"}, "home"},
  };
  std::string script;
  for (const Step& step : steps) {
    for (const std::string& key : step.keys) {
      testing_support::RunTool(display, {"xdotool", "key", key});
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    script += std::string(" ") + step.script;
    SCOPED_TRACE(script);
    expect_shown(script);
  }
  testing_support::RunTool(display, {"xdotool", "key", "Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  testing_support::RunTool(display, {"xdotool", "key", "Escape"});
  EXPECT_TRUE(Eventually([&] { return ReadFile(status) == "0\n"; })) << "kesh did not end";
  // The margins were set and given back, and the bar's shade went out with a count.
  const std::string sent = ReadFile(io + "/sent");
  EXPECT_NE(sent.find("\x1b[?69h"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[s\x1b[?69l"), std::string::npos);
  EXPECT_NE(sent.find("\xe2\x96\x93\x1b["), std::string::npos);
}

TEST_F(TerminalHost, AsksForAtLeast80x24AndRedrawsAtOnceWhenResized) {
  Start();
  ExpectShown(Expected(""));
  tmux_->Resize(70, 20);
  EXPECT_TRUE(Eventually([&] {
    const std::string text = tmux_->Text();
    return text.find("at least 80x24") != std::string::npos &&
           text.find("70x20") != std::string::npos && text.find("Esc quits") != std::string::npos;
  })) << tmux_->Text();
  tmux_->Resize(90, 28);
  ExpectShown(Expected(""), 90, 28);
  tmux_->SendKeys({"Right"});
  ExpectShown(Expected("right"), 90, 28);
}

// At 80x24 a screen whose row 0 is the frame's edge shows from row 1: the menu, an
// article, the reward text. The briefing's row 0 is its title, so it asks for 80x25,
// and keys typed under any notice act on nothing but Esc, which quits.
TEST_F(TerminalHost, At80x24LeavesOutTheFramesTopEdgeAndKeysWaitUnderTheNotice) {
  articles_.Write("article.1_1", testing_support::NumberedLines(60));
  width_ = 80;
  height_ = 24;
  Start();
  const auto notice_shows = [&](const char* what) {
    return Eventually([&] {
      const std::string text = tmux_->Text();
      return text.find(what) != std::string::npos && text.find("Esc quits") != std::string::npos;
    });
  };
  struct Step {
    std::vector<std::string> tmux_keys;
    const char* script;
  } steps[] = {
      {{}, ""},
      {{"Down", "Up", "Enter"}, "down up enter"},  // an article
      {{"PageDown", "Down"}, "pgdn down"},
      {{"Escape", "Right", "Left"}, "esc right left"},
      {{"v", "i", "r", "u", "s"}, "v i r u s"},  // the briefing: a notice
      {{"PageDown"}, "pgdn"},                    // in the reward text, paged
  };
  std::string script;
  for (const Step& step : steps) {
    tmux_->SendKeys(step.tmux_keys);
    script += std::string(" ") + step.script;
    SCOPED_TRACE(script);
    if (Expected(script).where == view::Screen::Briefing) {
      EXPECT_TRUE(notice_shows("at least 80x25")) << tmux_->Text();
      // Keys under the notice go nowhere: the briefing is still there at 80x25.
      tmux_->SendKeys({"Down", "Enter", "x"});
      ASSERT_TRUE(notice_shows("at least 80x25"));
      tmux_->Resize(80, 25);
      ExpectShown(Expected(script), 80, 25);
      // Space starts the game, which ends in the reward text on a text display.
      tmux_->SendKeys({"Space"});
      script += " space";
      ExpectShown(Expected(script), 80, 25);
      tmux_->Resize(80, 24);
      ExpectShown(Expected(script));
      continue;
    }
    ExpectShown(Expected(script));
  }
  // Smaller still, at the menu: keys wait, Esc quits.
  tmux_->SendKeys({"Escape"});
  script += " esc";
  ExpectShown(Expected(script));
  tmux_->Resize(79, 24);
  ASSERT_TRUE(notice_shows("at least 80x24")) << tmux_->Text();
  tmux_->SendKeys({"Right", "Enter"});
  ASSERT_TRUE(notice_shows("at least 80x24"));
  tmux_->Resize(80, 24);
  ExpectShown(Expected(script));
  tmux_->Resize(79, 24);
  ASSERT_TRUE(notice_shows("at least 80x24"));
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(tmux_->Format(PaneModes), modes_before_);  // stty's size is the new one
}

// F1 draws the keys of the screen over it until the next key, which does nothing
// else; the screen under the card comes back as it was. With --exact-keys F1 is the
// program's, which does nothing with it.
TEST_F(TerminalHost, F1ShowsACardOfTheKeysUntilTheNextKey) {
  articles_.Write("article.1_1", testing_support::NumberedLines(60));
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "--exact-keys" : "by default");
    options_ = exact ? "--exact-keys" : "";
    hint_style_ =
        exact ? hosts::HintStyle{false, false, false} : hosts::HintStyle{false, true, true, true};
    Start();
    ExpectShown(Expected(""));
    std::string script;
    for (const char* heading : {"Keys at the menu", "Keys while reading"}) {
      tmux_->SendKeys({"F1"});
      if (!exact) {
        EXPECT_TRUE(Eventually([&] {
          const std::string text = tmux_->Text();
          return text.find(heading) != std::string::npos &&
                 text.find("Any key closes this card") != std::string::npos;
        })) << tmux_->Text();
      }
      // The key that closes the card goes nowhere; the next one is the program's.
      tmux_->SendKeys({"Enter"});
      if (exact) script += " enter";
      ExpectShown(Expected(script));
      if (!exact) {
        tmux_->SendKeys({"Enter"});
        script += " enter";
        ExpectShown(Expected(script));
      }
      EXPECT_EQ(tmux_->Text().find("Any key closes"), std::string::npos);
    }
    tmux_->SendKeys({"Escape", "Escape"});
    EXPECT_EQ(Status(), 0);
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

TEST_F(TerminalHost, FindsTheSizeAgainAfterAResizeWhileStopped) {
  Start();
  ExpectShown(Expected(""));
  const pid_t pid = Pid();
  tmux_->SendKeys({"C-z"});
  ASSERT_TRUE(Eventually([&] { return State(pid) == 'T'; })) << "kesh stopped";
  // Once the terminal's foreground group is another than kesh's, the shell has the
  // terminal: the resize is told to it alone.
  const auto shell_has_terminal = [&] {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) return false;
    std::istringstream fields(stat.substr(end + 1));
    std::string state;
    long parent = 0, group = 0, session = 0, tty = 0, foreground = 0;
    fields >> state >> parent >> group >> session >> tty >> foreground;
    return fields && foreground != group;
  };
  ASSERT_TRUE(Eventually(shell_has_terminal));
  tmux_->Resize(90, 28);
  tmux_->Type("fg");
  ExpectShown(Expected(""), 90, 28);
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0);
}

// A served reader has no shell of theirs to stop to: Ctrl+Z goes to the program as
// the key it is, and the reader goes on.
TEST_F(TerminalHost, AServedReadersCtrlZIsAKey) {
  options_ = "--served '" + articles_.path() + "'";
  Start();
  ExpectShown(Expected(""));
  const pid_t pid = Pid();
  tmux_->SendKeys({"C-z"});
  tmux_->SendKeys({"Right"});
  ExpectShown(Expected("right"));
  EXPECT_NE(State(pid), 'T') << "kesh stopped";
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0);
  ExpectTerminalRestored();
}

// The hint line warns of an idle end for the limit's last minute (its last half when
// shorter); a key then takes the warning away and starts the time again.
TEST_F(TerminalHost, AKeyWhileTheIdleWarningShowsKeepsTheReader) {
  options_ = "--idle-limit 6s";
  Start();
  ExpectShown(Expected(""));
  const char* warning = "No key for a while: the reader ends soon unless a key is pressed";
  const auto warned = [&] { return tmux_->Text().find(warning) != std::string::npos; };
  ASSERT_TRUE(Eventually(warned)) << tmux_->Text();
  tmux_->SendKeys({"Right"});
  ExpectShown(Expected("right"));
  EXPECT_FALSE(warned());
  ASSERT_TRUE(Eventually(warned)) << "warned again after the key";
  EXPECT_EQ(Status(), 0);
  EXPECT_NE(tmux_->Text().find("kesh: no key for 6 seconds: the reader has ended"),
            std::string::npos)
      << tmux_->Text();
}

// Keys keep an idle limit away but not the session's: it ends on time, with the
// terminal given back and one line that says why.
TEST_F(TerminalHost, ASessionLimitEndsTheRunAndSaysWhy) {
  options_ = "--session-limit 2s --idle-limit 1m";
  Start();
  ExpectShown(Expected(""));
  std::optional<int> status;
  const bool ended = Eventually(
      [&] {
        tmux_->SendKeys({"Down"});
        const std::string text = ReadFile(io_.path() + "/status");
        if (!text.empty()) status = std::stoi(text);
        return status.has_value();
      },
      400);
  ASSERT_TRUE(ended) << tmux_->Text();
  EXPECT_EQ(status, 0);
  EXPECT_NE(tmux_->Text().find("kesh: the session has lasted its 2 seconds: the reader has ended"),
            std::string::npos)
      << tmux_->Text();
  ExpectTerminalRestored();
}

TEST_F(TerminalHost, GivesTheTerminalBackHoweverTheRunEnds) {
  struct Case {
    const char* how;
    int signal;    // 0: Esc at the menu
    int status;    // -1: any but 0
    int ended_by;  // the signal that ended kesh, 0 for its own exit; -1: any
  } cases[] = {
      {"Esc", 0, 0, 0},
      {"SIGTERM", SIGTERM, 128 + SIGTERM, SIGTERM},
      {"SIGHUP", SIGHUP, 128 + SIGHUP, SIGHUP},
      {"SIGINT", SIGINT, 128 + SIGINT, SIGINT},
      // Each of these, by default, ends a process that does not handle it.
      {"SIGUSR1", SIGUSR1, 128 + SIGUSR1, SIGUSR1},
      {"SIGUSR2", SIGUSR2, 128 + SIGUSR2, SIGUSR2},
      {"SIGALRM", SIGALRM, 128 + SIGALRM, SIGALRM},
      {"SIGPIPE", SIGPIPE, 128 + SIGPIPE, SIGPIPE},
      {"SIGXCPU", SIGXCPU, 128 + SIGXCPU, SIGXCPU},
      {"SIGXFSZ", SIGXFSZ, 128 + SIGXFSZ, SIGXFSZ},
      {"SIGVTALRM", SIGVTALRM, 128 + SIGVTALRM, SIGVTALRM},
      {"SIGPROF", SIGPROF, 128 + SIGPROF, SIGPROF},
      {"SIGRTMIN+3", SIGRTMIN + 3, 128 + SIGRTMIN + 3, SIGRTMIN + 3},
      // A crash: the sanitizer build reports it and ends its own way.
      {"SIGSEGV", SIGSEGV, -1, -1},
      {"SIGABRT", SIGABRT, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Start();
    ExpectShown(Expected(""));
    if (c.signal == 0) {
      tmux_->SendKeys({"Escape"});
    } else {
      ASSERT_EQ(::kill(Pid(), c.signal), 0);
    }
    const std::optional<int> status = Status();
    ASSERT_TRUE(status.has_value()) << tmux_->Text();
    if (c.status >= 0) {
      EXPECT_EQ(*status, c.status);
    } else {
      EXPECT_NE(*status, 0);
    }
    if (c.ended_by >= 0) {
      EXPECT_EQ(ReadFile(io_.path() + "/signal"), std::to_string(c.ended_by));
    }
    ExpectTerminalRestored();
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

// --record as in the window: the record grows beside its name and takes it only when
// whole, however the session ends; one killed outright leaves the old file as it was
// and the record so far beside it, and a record that cannot be written says why and
// leaves the old file too.
TEST_F(TerminalHost, RecordsTheSessionAsItGoesAndReplacesAnOldRecordOnlyWhole) {
  articles_.Write("article.1_1", testing_support::NumberedLines(100, {3, 40}));
  constexpr const char* OldRecord = "# the record of an earlier session\n";
  enum class End { Esc, Terminated, Killed };
  struct Case {
    const char* what;
    End end;
    int status;
    bool replaces;         // the record takes the file's name
    const char* prelude;   // in the shell first
    const char* launcher;  // the command that runs kesh
    const char* message;   // what kesh says after the terminal is back, if anything
  } cases[] = {
      {"Esc", End::Esc, 0, true, "", "", ""},
      {"SIGTERM", End::Terminated, 128 + SIGTERM, true, "", "", ""},
      {"SIGKILL", End::Killed, 128 + SIGKILL, false, "", "", ""},
      // Files past 64 bytes fail to grow, as on a full disk.
      {"a write that fails", End::Esc, 1, false, "trap '' XFSZ", "prlimit --fsize=64 ",
       "kesh: cannot write the record '{}': File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string record_file = io_.path() + "/session.txt";
    io_.Write("session.txt", OldRecord);
    options_ = "--record " + record_file;
    launcher_ = c.launcher;
    Start(c.prelude);
    ExpectShown(Expected(""));
    tmux_->SendKeys({"Enter", "PageDown"});
    ExpectShown(Expected("enter pgdn"));
    EXPECT_EQ(ReadFile(record_file), OldRecord) << "replaced while the session runs";

    if (c.end == End::Esc) tmux_->SendKeys({"Escape", "Escape"});
    if (c.end == End::Terminated) ::kill(Pid(), SIGTERM);
    if (c.end == End::Killed) ::kill(Pid(), SIGKILL);
    EXPECT_EQ(Status(), c.status) << tmux_->Text();
    if (c.message[0] != '\0') {
      std::string message = c.message;
      message.replace(message.find("{}"), 2, record_file);
      EXPECT_NE(tmux_->Text().find(message), std::string::npos) << tmux_->Text();
    }

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(io_.path())) {
      if (entry.path().filename().string().starts_with(".session.txt.")) {
        left.push_back(entry.path());
      }
    }
    if (c.replaces) {
      EXPECT_TRUE(left.empty()) << "a temporary file stayed";
      // The whole record replays the session, up to its own Esc at the menu.
      const std::string record = ReadFile(record_file);
      // The two keys may reach the program in one refresh or in two.
      EXPECT_TRUE(std::regex_search(record, std::regex("Enter (frames:\\d+ )?PgDn"))) << record;
      const auto replay = testing_support::RunKesh(
          {"--headless", "--no-vga", "--script", record_file}, articles_.path());
      EXPECT_EQ(replay.status, c.end == End::Esc ? 0 : 3) << replay.err << record;
    } else {
      EXPECT_EQ(ReadFile(record_file), OldRecord);
      ASSERT_EQ(left.size(), 1u) << "the record so far is not beside the file";
      if (c.end == End::Killed) {
        // What was written replays to the page that the terminal showed.
        const Shown replayed = Expected(ReadFile(left[0]));
        EXPECT_EQ(replayed.screen, Expected("enter pgdn").screen) << ReadFile(left[0]);
      }
      ::unlink(left[0].c_str());
    }
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

// LINES and COLUMNS may claim any size, as may the terminal itself: the screen is
// written where it would be centred in it, and the reader goes on as usual.
TEST_F(TerminalHost, RunsWhateverSizeTheTerminalClaims) {
  for (const char* size : {"5000", "65535", "99999"}) {
    SCOPED_TRACE(size);
    Start(std::string("export LINES=") + size + " COLUMNS=" + size);
    // The menu's bar of half blocks, wherever the pane shows it.
    EXPECT_TRUE(Eventually([&] {
      return tmux_->Text().find("\u2584\u2584\u2584") != std::string::npos;
    })) << tmux_->Text();
    tmux_->SendKeys({"Down", "Escape"});
    EXPECT_EQ(Status(), 0) << tmux_->Text();
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

// A terminal whose window claims 65535 x 65535 pixels, cells of hundreds: the game's
// picture is drawn no larger than cells of 64 x 128 pixels make it, and memory stays
// that of an ordinary terminal.
TEST_F(TerminalHost, PlaysInATerminalThatClaimsHugeCells) {
  options_ = "--terminal-graphics=sixel";
  Start(
      "python3 -c 'import fcntl, struct, termios; fcntl.ioctl(0, termios.TIOCSWINSZ, "
      "struct.pack(\"HHHH\", 30, 100, 65535, 65535))'");
  ExpectShown(Expected(""));
  tmux_->SendKeys({"v", "i", "r", "u", "s"});
  ExpectShown(Expected("v i r u s"));
  tmux_->SendKeys({"Space"});
  const pid_t pid = Pid();
  ASSERT_TRUE(Eventually([&] {
    return tmux_->Text().find("Esc leaves the game") != std::string::npos;
  })) << tmux_->Text();
  // Refreshes of the game go by, each with its picture; nothing outside shows them.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("VmHWM:");
  ASSERT_NE(at, std::string::npos) << "kesh is gone: " << tmux_->Text();
  EXPECT_LT(std::stol(status.substr(at + 6)), 256 * 1024) << "kB at the most";
  tmux_->SendKeys({"Escape"});
  // Back at the menu, its bar of half blocks shows. Each refresh of play writes a
  // picture the size the terminal claims, which a loaded sanitizer build takes a
  // while to get through before it reads the Esc.
  EXPECT_TRUE(Eventually(
      [&] { return tmux_->Text().find("\u2584\u2584\u2584") != std::string::npos; }, 1000))
      << tmux_->Text();
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0) << tmux_->Text();
}

TEST_F(TerminalHost, ASignalThatCameInIgnoredStaysIgnored) {
  Start("trap '' USR1 PIPE");
  ExpectShown(Expected(""));
  const pid_t pid = Pid();
  ASSERT_EQ(::kill(pid, SIGUSR1), 0);
  ASSERT_EQ(::kill(pid, SIGPIPE), 0);
  tmux_->SendKeys({"Down"});
  ExpectShown(Expected("down"));
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(ReadFile(io_.path() + "/signal"), "0");
  ExpectTerminalRestored();
}

TEST_F(TerminalHost, EndsWhenTheTerminalGoesAway) {
  Start();
  ExpectShown(Expected(""));
  const pid_t pid = Pid();
  tmux_.reset();  // the server goes, and the pane's terminal with it
  EXPECT_TRUE(Eventually([&] { return State(pid) == 0; })) << "kesh is still running";
}

TEST_F(TerminalHost, WithHangupsIgnoredTheTerminalGoingAwayEndsTheRunWithStatusOne) {
  // As under nohup: the hangup stays ignored, and kesh ends of its own accord. The
  // sanitizers' leak check at the exit, which stops the process to look at it, was
  // seen to hang for good when the hangup's signals came meanwhile (one run in eight
  // side by side); it has nothing to do with what is tested here.
  Start("trap '' HUP; export LSAN_OPTIONS=detect_leaks=0");
  ExpectShown(Expected(""));
  tmux_.reset();
  EXPECT_EQ(Status(), 1);
  EXPECT_EQ(ReadFile(io_.path() + "/signal"), "0");
}

TEST_F(TerminalHost, CtrlZStopsWithTheTerminalGivenBackAndFgRedraws) {
  // Run straight from the shell, and under a script as make runs it, where the
  // shell sees the job stop before kesh has given the terminal back.
  const std::string io = io_.path();
  const std::string direct =
      "sh -c 'echo $$ > " + io + "/pid; exec " + launcher_ + KESH_BINARY + " --terminal'";
  io_.Write("wrapper.sh", direct + "\n");
  for (const std::string& command : {direct, "sh " + io + "/wrapper.sh"}) {
    SCOPED_TRACE(command);
    tmux_.emplace(Width, Height);
    ASSERT_TRUE(Eventually([&] { return tmux_->Text().find('$') != std::string::npos; }));
    modes_before_ = tmux_->Format(PaneModes);
    ::unlink((io + "/pid").c_str());
    tmux_->Type("stty -a > " + io + "/before; " + command);
    ExpectShown(Expected(""));
    const pid_t pid = Pid();
    tmux_->SendKeys({"Down"});
    ExpectShown(Expected("down"));
    tmux_->SendKeys({"C-z"});
    EXPECT_TRUE(Eventually([&] { return State(pid) == 'T'; })) << "kesh stopped";
    EXPECT_TRUE(Eventually([&] {
      return tmux_->Format("#{alternate_on} #{cursor_flag} #{keypad_flag} #{mouse_any_flag}") ==
             "0 1 0 0";
    }));
    // The alternate screen comes back empty: only a full redraw shows the menu again.
    tmux_->Type("clear; fg");
    ExpectShown(Expected("down"));
    EXPECT_EQ(State(pid), 'S') << "not stopped a second time";
    tmux_->SendKeys({"Escape"});
    ASSERT_TRUE(Eventually([&] { return State(pid) == 0; }));
    // fg gives the job's status.
    tmux_->Type("echo $? > " + io + "/status.part; stty -a > " + io + "/after; mv " + io +
                "/status.part " + io + "/status");
    EXPECT_EQ(Status(), 0);
    ExpectTerminalRestored();
    ::unlink((io + "/status").c_str());
  }
}

TEST_F(TerminalHost, ArticleBytesShowAsGlyphsAndChangeNothingInTheTerminal) {
  std::string all_codes;
  for (int code = 0; code < 256; ++code) {
    if (code == '\r') continue;  // the pager's line end
    all_codes += static_cast<char>(code);
    if (code % 64 == 63) all_codes += "\r\n";
  }
  articles_.Write("article.1_1",
                  testing_support::CrLfLines({
                      "Colour: \x1b[31;1;5mRED\x1b[0m \x1b[38;2;255;0;0mTRUE\x1b[m",
                      "Cursor: \x1b[2J\x1b[H\x1b[10;10Hmoved\x1b[?25h\x1b"
                      "7\x1b"
                      "8",
                      "Title: \x1b]0;pwned\x07 \x1b]2;pwned\x1b\\ \x1bk"
                      "pwned\x1b\\",
                      "Clipboard: \x1b]52;c;cHduZWQ=\x07 \x1b]52;p;cHduZWQ=\x1b\\",
                      "Screen: \x1b[?1049l\x1b[?1000h\x1b[4h\x1b[?6h\x1b[?7l\x1b=\x1b"
                      "c\x1b[5;10r",
                      "C1: \x9b"
                      "31m \x9d"
                      "0;pwned\x9c \x90q\x9c \x07\x07",
                  }) + all_codes);
  Start();
  tmux_->Tmux({"set-option", "-g", "set-clipboard", "on"});
  ExpectShown(Expected(""));
  const std::string modes = tmux_->Format(PaneModes);
  tmux_->SendKeys({"Enter"});
  ExpectShown(Expected("enter"));
  EXPECT_EQ(tmux_->Format(PaneModes), modes);
  EXPECT_EQ(tmux_->Tmux({"list-buffers"}), "") << "no clipboard write reached tmux";
  tmux_->SendKeys({"Escape"});
  ExpectShown(Expected("enter esc"));
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0);
  ExpectTerminalRestored();
}

// Each step's keys, typed into the pane, and the same keys for the headless host.
struct Step {
  std::vector<std::string> tmux_keys;
  const char* script;
};

TEST_F(TerminalHost, HintLineNamesTheKeysOfEachScreenWhereThereIsARowForIt) {
  articles_.Write("article.1_1", testing_support::NumberedLines(60));
  const Step steps[] = {
      {{"Enter"}, "enter"},
      {{"Escape"}, "esc"},
      {{"v", "i", "r", "u", "s"}, "v i r u s"},  // the briefing
      {{"Space"}, "space"},                      // the reward text, paged
      {{"Escape"}, "esc"},
  };
  struct Case {
    const char* options;
    int height;
    bool hints;
    hosts::HintStyle style;
  } cases[] = {
      {"", 26, true, {false, true, true, true}},
      {"", 25, true, {false, true, true, true}},  // no row to spare: no line
      {"--no-hints", 30, false, {false, true, true, true}},
      {"--exact-keys", 30, true, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + std::to_string(c.height) + " rows");
    width_ = 80;
    height_ = c.height;
    options_ = c.options;
    hints_ = c.hints;
    hint_style_ = c.style;
    Start();
    ExpectShown(Expected(""));
    std::string script;
    for (const Step& step : steps) {
      tmux_->SendKeys(step.tmux_keys);
      script += std::string(" ") + step.script;
      SCOPED_TRACE(script);
      ExpectShown(Expected(script));
    }
    if (c.height == 25) {
      EXPECT_EQ(tmux_->Screen().size(), 25u);
    }
    tmux_->SendKeys({"Escape"});
    EXPECT_EQ(Status(), 0);
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

TEST_F(TerminalHost, ReaderKeysPageWhileEveryOtherScreenKeepsTheOriginalsKeys) {
  articles_.Write("article.1_1", testing_support::NumberedLines(200, {5}));
  // In the pager each letter stands for the key beside it; at the menu and the
  // briefing the letters are the program's own, and with --exact-keys everywhere.
  struct ReaderStep {
    std::vector<std::string> tmux_keys;
    const char* with_reader_keys;
    const char* exact;
  } steps[] = {
      {{"j", "k", "q", "Space"}, "j k q space", "j k q space"},  // the menu
      {{"Enter"}, "enter", "enter"},
      {{"Space"}, "pgdn", "space"},
      {{"f"}, "pgdn", "f"},
      {{"b"}, "pgup", "b"},
      {{"j", "j", "j"}, "down down down", "j j j"},
      {{"k"}, "up", "k"},
      {{"G"}, "end", "shift+g"},
      {{"g"}, "home", "g"},
      {{">"}, "end", "shift+0x34"},
      {{"<"}, "home", "shift+0x33"},
      {{"q"}, "esc", "q"},
      {{"v", "i", "r", "u", "s"}, "v i r u s", "v i r u s"},
      {{"q"}, "q", "q"},  // the briefing: any key starts
      {{"j", "G"}, "down end", "j shift+g"},
      {{"q"}, "esc", "q"},
  };
  for (bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "--exact-keys" : "reader keys");
    options_ = exact ? "--exact-keys" : "";
    hint_style_ =
        exact ? hosts::HintStyle{false, false, false} : hosts::HintStyle{false, true, true, true};
    Start();
    ExpectShown(Expected(""));
    std::string script;
    for (const ReaderStep& step : steps) {
      tmux_->SendKeys(step.tmux_keys);
      script += std::string(" ") + (exact ? step.exact : step.with_reader_keys);
      SCOPED_TRACE(script);
      ExpectShown(Expected(script));
    }
    tmux_->Tmux({"kill-server"});
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

// SGR mouse reports at the cell at 0-based `row` and `column` of the pane: a button
// pressed and let go (0 left, 1 middle, 2 right), or the wheel turned a notch
// (64 away, 65 towards the reader), as a terminal sends them.
std::string Click(int button, int row, int column) {
  const std::string at = ";" + std::to_string(column + 1) + ";" + std::to_string(row + 1);
  return "\x1b[<" + std::to_string(button) + at + "M\x1b[<" + std::to_string(button) + at + "m";
}
std::string Wheel(int button, int row, int column) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column + 1) + ";" +
         std::to_string(row + 1) + "M";
}

TEST_F(TerminalHost, MouseReportsActAsTheKeysTheyStandFor) {
  articles_.Write("article.2_3", testing_support::NumberedLines(100));
  articles_.Write("article.5_7", testing_support::NumberedLines(30));
  // The screen sits at row 2, column 10 of the 100x30 pane.
  const int top = 2, left = 10;
  const int category_row = top + 23, item_row = top + 14;  // item i on row item_row + i
  auto strip = [&](int category) { return left + 16 * (category - 1) + 3; };
  struct Report {
    std::string bytes;
    const char* script;  // the keys it stands for, worked out from the menu's shape
  } steps[] = {
      {Wheel(65, 10, 50), "down"},  // the wheel at the menu
      {Wheel(64, 10, 50), "up"},
      {Click(0, category_row, strip(2)), "right"},            // category 2's name
      {Click(0, item_row + 3, strip(2)), "down down enter"},  // item 3: it opens
      {Wheel(65, 10, 50), "down down down"},                  // three lines a notch
      {Wheel(65, 28, 5), "down down down"},                   // anywhere
      {Wheel(64, 10, 50), "up up up"},
      {Click(0, item_row + 1, strip(2)), ""},           // an item under the pager: nothing
      {Click(2, 10, 50), "esc"},                        // the right button: back
      {Click(0, category_row, strip(5)), "left left"},  // the shorter way round
      {Click(0, item_row + 7, strip(5)), "up enter"},
      {Click(1, 12, 40), "esc"},               // the middle button: back
      {Click(0, category_row, 95), ""},        // beside the screen
      {Click(0, item_row + 2, strip(3)), ""},  // not the current category's list
      {Click(2, item_row + 2, strip(5)), ""},  // the right button at the menu
  };
  Start();
  ExpectShown(Expected(""));
  EXPECT_EQ(tmux_->Format("#{mouse_sgr_flag} #{mouse_any_flag}"), "1 1") << "SGR reports on";
  std::string script;
  for (const Report& step : steps) {
    tmux_->SendBytes(step.bytes);
    script += std::string(" ") + step.script;
    SCOPED_TRACE(script);
    ExpectShown(Expected(script));
  }
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0);
  ExpectTerminalRestored();
}

TEST_F(TerminalHost, ExactKeysAskForNoMouseReports) {
  options_ = "--exact-keys";
  hint_style_ = {false, false, false};
  Start();
  ExpectShown(Expected(""));
  EXPECT_EQ(tmux_->Format("#{mouse_sgr_flag} #{mouse_any_flag}"), "0 0");
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0);
}

// Compiles the terminal description `name`, whose capabilities are `rest`, into the
// terminfo folder `folder`.
testing::AssertionResult CompileDescription(const TempDir& folder, const std::string& name,
                                            const std::string& rest) {
  folder.Write(name + ".src", name + "|" + rest + "\n");
  testing_support::ProcessRun tic;
  tic.argv = {"tic", "-x", "-o", folder.path(), folder.path() + "/" + name + ".src"};
  const testing_support::ProcessResult compiled = testing_support::RunProcess(tic);
  if (compiled.status == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "tic: " << compiled.err;
}

// Every cell of the menu (each category's highlight) and of the pager keeps its text
// readable at 8, 16 and 256 colours: where the program's foreground and background
// differ, so do the terminal's.
TEST_F(TerminalHost, EveryCellStaysReadableAt8And16And256Colours) {
  // A terminal of 16 colours, described here, as the system may have none.
  TempDir terminfo;
  ASSERT_TRUE(
      CompileDescription(terminfo, "kesh-16color",
                         "xterm with 16 colours, colors#16, pairs#256, use=xterm-256color,"));
  struct Case {
    const char* term;
    hosts::Palette palette;
  } cases[] = {
      {"xterm", hosts::Palette::Eight},
      {"kesh-16color", hosts::Palette::Sixteen},
      {"xterm-256color", hosts::Palette::Redefined},
  };
  const Step steps[] = {
      {{}, ""},
      {{"Right"}, "right"},
      {{"Right", "Down"}, "right down"},
      {{"Right"}, "right"},
      {{"Right"}, "right"},
      {{"Right", "Enter"}, "right enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    term_ = c.term;
    palette_ = c.palette;
    Start("export TERMINFO='" + terminfo.path() + "'");
    std::string script;
    for (const Step& step : steps) {
      tmux_->SendKeys(step.tmux_keys);
      script += std::string(" ") + step.script;
      SCOPED_TRACE(script);
      const Shown expected = Expected(script);
      ExpectShown(expected);
      const PaneScreen pane = tmux_->Screen();
      for (int r = 0; r < 25; ++r) {
        for (int col = 0; col < 80; ++col) {
          const std::uint8_t character = expected.screen[160 * r + 2 * col],
                             attribute = expected.screen[160 * r + 2 * col + 1];
          const testing_support::PaneCell& cell = pane[r + 2][col + 10];
          if (character == ' ' || character == 0 || (attribute & 15) == (attribute >> 4)) continue;
          EXPECT_NE(cell.foreground, cell.background)
              << "row " << r << " column " << col << " attribute " << int{attribute};
        }
      }
    }
    tmux_->SendKeys({"Escape", "Escape"});
    EXPECT_EQ(Status(), 0);
    ExpectTerminalRestored();
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

// --contrast in a terminal of 256 colours: every pair of colours the menu and the
// pager show, as the pane has them, reads at 3:1 at least, and those the VGA has
// below 3:1 at 4.5:1, measured by WCAG's formula from the colours' own values.
TEST_F(TerminalHost, WithContrastEveryPairReadsIn256Colours) {
  // kesh sets the terminal's first 16 colours to the VGA's, in ANSI order; from 16 on
  // are xterm's cube and greys.
  auto colour = [](int index, std::uint8_t* rgb) {
    if (index < 16) {
      const int dos = (index & 0x0A) | ((index & 1) << 2) | ((index & 4) >> 2);
      std::memcpy(rgb, machine::TextColours[dos], 3);
    } else if (index >= 232) {
      rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    } else {
      const int levels[6] = {0, 95, 135, 175, 215, 255}, i = index - 16;
      rgb[0] = static_cast<std::uint8_t>(levels[i / 36]);
      rgb[1] = static_cast<std::uint8_t>(levels[i / 6 % 6]);
      rgb[2] = static_cast<std::uint8_t>(levels[i % 6]);
    }
  };
  const Step steps[] = {
      {{}, ""},
      {{"Right"}, "right"},
      {{"Right"}, "right"},
      {{"Right"}, "right"},
      {{"Right"}, "right"},
      {{"Enter"}, "enter"},
  };
  width_ = 80;
  height_ = 25;
  options_ = "--contrast";
  Start();
  std::string script;
  bool some_raised = false;
  for (const Step& step : steps) {
    tmux_->SendKeys(step.tmux_keys);
    script += std::string(" ") + step.script;
    SCOPED_TRACE(script);
    const Shown expected = Expected(script);
    std::string why;
    const bool readable = Eventually([&] {
      const PaneScreen pane = tmux_->Screen();
      if (pane.size() != 25u) return false;
      for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
          const std::uint8_t character = expected.screen[160 * r + 2 * c],
                             attribute = expected.screen[160 * r + 2 * c + 1];
          const char32_t glyph = kesh::data::Cp437ToUnicode[character];
          const std::string wanted = tools::EncodeUtf8(glyph == 0 ? U' ' : glyph);
          // tmux keeps no cells past the last one written in a row: blanks.
          if (c >= static_cast<int>(pane[r].size()) && wanted == " ") continue;
          if (c >= static_cast<int>(pane[r].size()) || pane[r][c].glyph != wanted) {
            why = "row " + std::to_string(r) + " column " + std::to_string(c) + " not shown yet";
            return false;
          }
          if (wanted == " " || (attribute & 15) == (attribute >> 4)) continue;
          const testing_support::PaneCell& cell = pane[r][c];
          if (cell.foreground < 0 || cell.background < 0 || cell.foreground > 255 ||
              cell.background > 255) {
            why = "a colour that is not one of 256";
            return false;
          }
          std::uint8_t fg[3], bg[3];
          colour(cell.foreground, fg);
          colour(cell.background, bg);
          const double vga = testing_support::WcagContrast(machine::TextColours[attribute & 15],
                                                           machine::TextColours[attribute >> 4]);
          const double shown = testing_support::WcagContrast(fg, bg);
          some_raised = some_raised || vga < 3;
          if (shown < (vga < 3 ? 4.5 : 3)) {
            why = "row " + std::to_string(r) + " column " + std::to_string(c) + ": " +
                  std::to_string(shown) + " from " + std::to_string(vga);
            return false;
          }
        }
      }
      return true;
    });
    EXPECT_TRUE(readable) << why;
  }
  EXPECT_TRUE(some_raised);
  tmux_->SendKeys({"Escape", "Escape"});
  EXPECT_EQ(Status(), 0);
}

TEST_F(TerminalHost, NoColourKeepsTheTerminalsColoursWithTheSelectionInReverseVideo) {
  palette_ = hosts::Palette::NoColour;
  Start("export NO_COLOR=1");
  const Step steps[] = {
      {{}, ""},           {{"Right", "Right", "Right"}, "right right right"},
      {{"Up"}, "up"},     {{"Enter"}, "enter"},
      {{"PgDn"}, "pgdn"},
  };
  std::string script;
  for (const Step& step : steps) {
    tmux_->SendKeys(step.tmux_keys);
    script += std::string(" ") + step.script;
    SCOPED_TRACE(script);
    const Shown expected = Expected(script);
    ExpectShown(expected);
    const PaneScreen pane = tmux_->Screen();
    for (int r = 0; r < 25; ++r) {
      for (int col = 0; col < 80; ++col) {
        const std::uint8_t attribute = expected.screen[160 * r + 2 * col + 1];
        // The capture leaves out the plain blanks that end a row.
        const auto& row = pane[r + 2];
        const testing_support::PaneCell cell =
            col + 10 < static_cast<int>(row.size()) ? row[col + 10] : testing_support::PaneCell{};
        EXPECT_EQ(cell.foreground, -1) << "row " << r << " column " << col;
        EXPECT_EQ(cell.background, -1) << "row " << r << " column " << col;
        // The menu's item alone is marked on blue, 19h to 1Dh.
        EXPECT_EQ(cell.reverse, (attribute >> 4) == 1)
            << "row " << r << " column " << col << " attribute " << int{attribute};
      }
    }
    // The progress bar is its shaded blocks, as they are.
    if (expected.where == view::Screen::Pager) {
      EXPECT_EQ(pane[23 + 2][1 + 10].glyph, "▓");
    }
  }
  tmux_->SendKeys({"Escape", "Escape"});
  EXPECT_EQ(Status(), 0);
  ExpectTerminalRestored();
}

TEST_F(TerminalHost, ClearsEveryCellWithoutTheStringThatClears) {
  // Descriptions with fewer and fewer ways to clear, and no alternate screen, so that
  // what was on the terminal before is still there to be cleared.
  struct Case {
    const char* term;
    const char* cancelled;
  } cases[] = {
      {"kesh-ed", "clear@, "},
      {"kesh-el", "clear@, ed@, "},
      {"kesh-blanks", "clear@, ed@, el@, "},
  };
  TempDir terminfo;
  for (const Case& c : cases) {
    ASSERT_TRUE(CompileDescription(terminfo, c.term,
                                   std::string("xterm that clears less, ") + c.cancelled +
                                       "smcup@, rmcup@, use=xterm-256color,"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    term_ = c.term;
    // Every cell of the pane written first, the last of each row too.
    Start("export TERMINFO='" + terminfo.path() +
          "'\ni=0; while [ $i -lt 30 ]; do printf '%0100d' 0 | tr 0 x; i=$((i + 1)); done");
    ExpectShown(Expected(""));
    tmux_->SendKeys({"Escape"});
    EXPECT_EQ(Status(), 0);
    ::unlink((io_.path() + "/status").c_str());
  }
}

// A crash writes every string that gives the terminal back, however long a hostile
// description makes them: the shell's screen, the cursor and a mouse that sends no
// reports come back whatever follows them.
TEST_F(TerminalHost, ACrashGivesTheTerminalBackThoughTheDescriptionsStringsAreLong) {
  std::string plain;
  for (int i = 0; i < 1000; ++i) plain += "\\E[m";
  TempDir terminfo;
  ASSERT_TRUE(CompileDescription(
      terminfo, "kesh-long-plain",
      "colours made plain at length, sgr0=" + plain + ", op=" + plain + ", use=xterm-256color,"));
  term_ = "kesh-long-plain";
  for (int signal : {SIGSEGV, SIGBUS}) {
    SCOPED_TRACE(signal);
    Start("export TERMINFO='" + terminfo.path() + "'");
    ExpectShown(Expected(""));
    ASSERT_EQ(::kill(Pid(), signal), 0);
    EXPECT_TRUE(Status().has_value()) << tmux_->Text();
    ExpectTerminalRestored();
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

TEST_F(TerminalHost, ReportsTheMouseInTerminalsOfXtermsKindThoughTheirDescriptionSaysNot) {
  struct Case {
    const char* term;
    const char* mouse;  // tmux's flag of the mouse's plain reports
  } cases[] = {
      {"screen.xterm-kesh", "1"},
      {"kesh-without-mouse", "0"},
  };
  TempDir terminfo;
  for (const Case& c : cases) {
    ASSERT_TRUE(CompileDescription(terminfo, c.term,
                                   "a terminal that keeps quiet of its mouse, kmous@, XM@, "
                                   "use=xterm-256color,"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    term_ = c.term;
    Start("export TERMINFO='" + terminfo.path() + "'");
    ExpectShown(Expected(""));
    EXPECT_EQ(tmux_->Format("#{mouse_standard_flag}"), c.mouse);
    tmux_->SendKeys({"Escape"});
    EXPECT_EQ(Status(), 0);
    ::unlink((io_.path() + "/status").c_str());
  }
}

TEST(TerminalHostWithoutTerminal, SaysSoInOneLine) {
  const testing_support::ProcessResult run = testing_support::RunKesh({"--terminal"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kesh: standard input is not a terminal\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace

namespace {

// Row `row` of the pane as glyphs; and whether the cells of row `row` from `column`
// on are drawn in the reverse of the row's first text cell.
std::string PaneRow(const PaneScreen& pane, int row) {
  std::string text;
  for (const auto& cell : pane[static_cast<std::size_t>(row)]) text += cell.glyph;
  return text;
}

bool ShownReversed(const PaneScreen& pane, int row, int column, int count) {
  const auto& cells = pane[static_cast<std::size_t>(row)];
  if (static_cast<int>(cells.size()) < column + count || column < 1) return false;
  // The row's first text cell holds a letter in the text's own colours.
  const auto& before = cells[1];
  for (int c = column; c < column + count; ++c) {
    const auto& cell = cells[static_cast<std::size_t>(c)];
    if (cell.background != before.foreground || cell.foreground != before.background) return false;
  }
  return true;
}

}  // namespace

TEST_F(TerminalHost, SearchMarksAndOpenBecomeThePagersKeysWithTheMatchDrawnInReverse) {
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) lines.push_back("line " + std::to_string(i));
  lines[250] = "where the palette is";
  articles_.Write("article.1_1", testing_support::CrLfLines(lines));
  articles_.Write("article.2_3", testing_support::CrLfLines({"one", "two", "Palette here"}));
  // From line 0 of 300: End, then PgUp to 258 and eight Ups; any way as short
  // shows the same.
  const std::string to_250 = "enter end pgup up up up up up up up up";
  for (int height : {26, 25}) {
    SCOPED_TRACE(std::to_string(height) + " rows");
    width_ = 80;
    height_ = height;
    Start();
    ExpectShown(Expected(""));
    tmux_->SendKeys({"Enter", "/", "p", "a", "l"});
    // The prompt goes where the hint line is, or over the bottom row without one.
    const int prompt_row = height == 26 ? 25 : 24;
    EXPECT_TRUE(Eventually([&] {
      return PaneRow(tmux_->Screen(), prompt_row).find("/pal") != std::string::npos;
    })) << tmux_->Text();
    tmux_->SendKeys({"Enter"});
    // Line 250 is brought to the top, "pal" in reverse at row 1, column 11.
    EXPECT_TRUE(Eventually([&] {
      const PaneScreen pane = tmux_->Screen();
      return PaneRow(pane, prompt_row).find("1/1") != std::string::npos &&
             PaneRow(pane, 1).find("where the palette is") != std::string::npos &&
             ShownReversed(pane, 1, 11, 3);
    })) << tmux_->Text();
    // The next key takes the highlight away; a mark, Home and '' come back.
    tmux_->SendKeys({"m", "a", "Home"});
    EXPECT_TRUE(Eventually(
        [&] { return PaneRow(tmux_->Screen(), 1).find("line 0") != std::string::npos; }));
    tmux_->SendKeys({"'", "a"});
    EXPECT_TRUE(Eventually([&] {
      const PaneScreen pane = tmux_->Screen();
      return PaneRow(pane, 1).find("where the palette is") != std::string::npos &&
             !ShownReversed(pane, 1, 11, 3);
    })) << tmux_->Text();
    // The screen is the machine's, the bottom row too.
    ExpectShown(Expected(to_250));
    // From the menu the search goes over the issue, and the capital keeps its case;
    // x, which the pager ignores, takes the message away.
    tmux_->SendKeys({"Escape"});
    ExpectShown(Expected(to_250 + " esc"));
    tmux_->SendKeys({"/", "P", "a", "l", "Enter"});
    EXPECT_TRUE(Eventually([&] { return tmux_->Text().find("Palette here") != std::string::npos; }))
        << tmux_->Text();
    tmux_->SendKeys({"x"});
    ExpectShown(Expected(to_250 + " esc right down down enter"));
    tmux_->SendKeys({"q", "Escape"});
    EXPECT_EQ(Status(), 0);
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
  }
}

TEST_F(TerminalHost, OpenStartsInTheArticleWithTheLineAtTheTop) {
  articles_.Write("article.1_1", testing_support::NumberedLines(300));
  width_ = 80;
  height_ = 26;
  options_ = "--open 1.1:101";
  Start();
  // Line 101 counts from 1: line 100 from 0. Five PgDn reach 105 and five Ups
  // settle on 100; any other way as short shows the same.
  const auto expected = Expected("enter pgdn pgdn pgdn pgdn pgdn up up up up up");
  ExpectShown(expected);
  tmux_->SendKeys({"Escape", "Escape"});
  EXPECT_EQ(Status(), 0);
}

TEST_F(TerminalHost, TheNextRunOffersToGoOnWhereTheLastLeftOff) {
  articles_.Write("article.2_3", testing_support::NumberedLines(100));
  width_ = 80;
  height_ = 26;
  Start();
  ExpectShown(Expected(""));
  tmux_->SendKeys({"Right", "Down", "Down", "Enter", "Down", "Down", "Down", "Down", "Down"});
  const std::string read = "right down down enter down down down down down";
  ExpectShown(Expected(read));
  tmux_->SendKeys({"Escape"});
  ExpectShown(Expected(read + " esc"));
  tmux_->SendKeys({"Escape"});
  ASSERT_EQ(Status(), 0);
  auto again = [&](const std::string& options) {
    for (const char* name : {"/status", "/pid", "/signal"}) ::unlink((io_.path() + name).c_str());
    options_ = options;
    same_state_ = true;
    Start();
  };

  // The selection moves to the article by arrow keys, and the hint says what Enter does.
  again("");
  hint_text_ = "Enter: continue \"Mode 13h Magic\" at line 6";
  ExpectShown(Expected("right down down"));
  hint_text_.reset();
  tmux_->SendKeys({"Enter"});
  ExpectShown(Expected("right down down enter down down down down down"));
  tmux_->SendKeys({"Escape"});
  ExpectShown(Expected("right down down enter down down down down down esc"));
  tmux_->SendKeys({"Escape"});
  ASSERT_EQ(Status(), 0);

  // --fresh starts at the first item and keeps nothing.
  again("--fresh");
  ExpectShown(Expected(""));
  tmux_->SendKeys({"Escape"});
  ASSERT_EQ(Status(), 0);

  // A file that is not one of ours is left alone, said in one line at the end.
  std::string state_file;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(io_.path() + "/state-" +
                                                                         std::to_string(runs_))) {
    if (entry.is_regular_file()) state_file = entry.path().string();
  }
  ASSERT_FALSE(state_file.empty());
  std::ofstream(state_file) << "not a state\n";
  again("");
  ExpectShown(Expected(""));
  tmux_->SendKeys({"Escape"});
  EXPECT_EQ(Status(), 0);
  // The line wraps at the pane's width.
  auto unwrapped = [&] {
    std::string text = tmux_->Text();
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
  };
  EXPECT_TRUE(Eventually([&] {
    return unwrapped().find("kesh: where you left off is not kept: " + state_file +
                            " is corrupt") != std::string::npos;
  })) << tmux_->Text();
  EXPECT_EQ(ReadFile(state_file), "not a state\n");
}

TEST_F(TerminalHost, ARecordedSessionWithSearchesAndMarksReplaysHeadlessToTheSameScreen) {
  articles_.Write("article.1_1", testing_support::NumberedLines(300, {7, 120}));
  width_ = 80;
  height_ = 26;
  const std::string record = io_.path() + "/session.txt";
  options_ = "--record " + record;
  Start();
  ExpectShown(Expected(""));
  tmux_->SendKeys({"Enter", "/", "l", "i", "n", "e", " ", "2", "0", "Enter", "n", "m", "b"});
  tmux_->SendKeys({"Home", "'", "b", "N", "'", "'", "/", "z"});
  // The prompt shows once every key before it has been taken; it is the host's
  // alone, and the screen above it the program's.
  EXPECT_TRUE(Eventually([&] {
    return PaneRow(tmux_->Screen(), 25).find("/z") != std::string::npos;
  })) << tmux_->Text();
  {
    const PaneScreen pane = tmux_->Screen();
    ASSERT_EQ(::kill(Pid(), SIGTERM), 0);
    EXPECT_TRUE(Eventually([&] { return !ReadFile(io_.path() + "/status").empty(); }));
    const std::string script = ReadFile(record);
    ASSERT_FALSE(script.empty());
    testing_support::RunOptions run;
    run.directory = articles_.path();
    run.vga = false;
    const auto replay = testing_support::RunScript(script, run)["final"];
    std::string why;
    EXPECT_TRUE(Shows(pane, replay.screen, "/z", 80, 26, palette_, &why)) << why << "\n" << script;
    EXPECT_EQ(replay.json["where"], "pager");
  }
}
