// A search's jump to the last match of a 64 KB article, timed from the Enter that
// ends the pattern to the picture ready to go out: the finder's keys, the reader
// paging through them, and the host's drawing of the end, in the terminal (the
// cells with the match in reverse, as bytes for xterm) and in the window (the text
// picture with the match in reverse, scaled to 1067x800). The two are measured in
// turn, jump by jump; each must fit one refresh of the VGA, 14.3 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "data/cp437.h"
#include "hosts/common/finder.h"
#include "hosts/common/key_burst.h"
#include "hosts/common/screen_overlay.h"
#include "hosts/terminal/cell_writer.h"
#include "hosts/terminal/colour_map.h"
#include "hosts/window/sharp_scaler.h"
#include "hosts/window/shown_picture.h"
#include "machine/host.h"
#include "support/xterm_strings.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double RefreshMs = 1000.0 * 800 * 449 / 25'175'000;
constexpr int Jumps = 200;

// 65,520 bytes of prose-like lines; "zebra" on a few of them, the last near the end.
std::string Article() {
  std::string text;
  const char* words[] = {"the", "screen",  "holds", "eighty",  "columns", "of",  "text",  "and",
                         "a",   "palette", "of",    "sixteen", "colours", "for", "every", "cell"};
  for (int line = 0; text.size() < 65'400; ++line) {
    std::string row;
    for (int w = 0; row.size() < std::size_t(60 + line % 15); ++w)
      row += std::string(words[(line * 7 + w) % 16]) + " ";
    if (line % 300 == 150) row += "zebra";
    text += row + "\r\n";
  }
  text += "the last zebra\r\n";
  text.resize(65'520, ' ');
  return text;
}

struct Figures {
  std::vector<double> terminal, window;
  std::string where;  // where a jump ended
};

// The reader with a finder in front of it, typing "?zebra" and Enter at the top of
// the article, then Home, again and again.
class JumpHost : public machine::Host {
 public:
  explicit JumpHost(Figures* figures)
      : finder_([](int, int, std::vector<std::uint8_t>*) { return false; }),
        writer_(testing_support::Xterm()),
        figures_(figures),
        window_pixels_(std::size_t(1067) * 800) {
    writer_.Cleared(25, 80);
    scaler_.SetSizes(machine::TextPictureWidth, machine::TextPictureHeight, 1067, 800);
    for (int a = 0; a < 256; ++a) {
      const hosts::CellLook look = hosts::LookOf(hosts::ChoosePalette({256, true, false}), a);
      looks_[a] = hosts::Look{look.foreground, look.background, look.bold, look.reverse};
    }
  }

  void AwaitKey() override {
    if (!burst_.Pending()) burst_.Add(finder_.Keys(view::Current()));
    if (burst_.TapSome([](const hosts::KeyTap& tap) {
          machine::KeyPress(tap.make_code, tap.character);
          machine::KeyRelease(tap.make_code);
        }))
      return;
    // The burst is through: the host draws its end.
    if (timing_) {
      const bool terminal = jump_ % 2 == 0;
      terminal ? DrawTerminal() : DrawWindow();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
      (terminal ? figures_->terminal : figures_->window).push_back(ms);
      const view::ReaderView reader = view::Current();
      figures_->where = "top line " + std::to_string(reader.pager.top_line) + " of " +
                        std::to_string(reader.pager.line_count) + ", \"" + finder_.Message() + "\"";
      timing_ = false;
      ++jump_;
    } else {
      DrawTerminal();
      DrawWindow();
    }
    for (;;) {
      if (step_ == StepsSize) {
        step_ = 1;  // again from the prompt
        if (jump_ == 2 * Jumps) throw machine::ProgramEnd{0, false};
      }
      const Step& step = Steps[step_++];
      if (step.make == 0x1C && step_ > 1) {
        timing_ = true;
        start_ = Clock::now();
      }
      const hosts::TypedKey key{step.make, step.character};
      if (view::Current().screen == view::Screen::Pager && finder_.Type(view::Current(), key)) {
        burst_.Add(finder_.Keys(view::Current()));
        if (burst_.Pending()) return AwaitKey();
        continue;
      }
      machine::KeyPress(step.make, static_cast<std::uint8_t>(step.character));
      machine::KeyRelease(step.make);
      return;
    }
  }
  void AwaitRetrace() override { machine::RefreshPassed(); }

 private:
  struct Step {
    std::uint8_t make;
    char32_t character;
  };
  // Enter at the menu opens 1.1; then the search, its Enter timed, and Home.
  static constexpr Step Steps[] = {{0x1C, U'\r'}, {0x35, U'?'},  {0x2C, U'z'},
                                   {0x12, U'e'},  {0x30, U'b'},  {0x13, U'r'},
                                   {0x1E, U'a'},  {0x1C, U'\r'}, {0x47, 0}};
  static constexpr std::size_t StepsSize = sizeof Steps / sizeof Steps[0];

  void Overlay() {
    const view::ReaderView reader = view::Current();
    hosts::OverlayScreen(machine::TextScreen, finder_.Highlight(reader), "", cells_);
  }
  void DrawTerminal() {
    Overlay();
    for (int r = 0; r < 25; ++r) {
      char32_t glyphs[80];
      const hosts::Look* row_looks[80];
      for (int c = 0; c < 80; ++c) {
        glyphs[c] = kesh::data::Cp437ToUnicode[cells_[160 * r + 2 * c]];
        row_looks[c] = &looks_[cells_[160 * r + 2 * c + 1]];
      }
      writer_.PutRow(r, 0, glyphs, row_looks, 80);
    }
    bytes_ += writer_.Drain().size();
  }
  void DrawWindow() {
    Overlay();
    shown_.ShowCells(cells_);
    shown_.Look();
    for (const hosts::PixelRect& change : shown_.Changes())
      scaler_.Draw(shown_.Pixels(), scaler_.Touched(change), window_pixels_.data(), 1067);
  }

  hosts::Finder finder_;
  hosts::KeyBurst burst_;
  hosts::CellWriter writer_;
  hosts::Look looks_[256];
  hosts::ShownPicture shown_;
  hosts::SharpScaler scaler_;
  Figures* figures_;
  std::vector<std::uint32_t> window_pixels_;
  std::uint8_t cells_[machine::TextScreenBytes] = {};
  std::size_t step_ = 0;
  int jump_ = 0;
  bool timing_ = false;
  Clock::time_point start_;
  std::size_t bytes_ = 0;
};

void Report(const char* host, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  std::printf(
      "%-9s median %.3f ms, range %.3f to %.3f ms, p99 %.3f ms: %.0f%% of a refresh (%.1f ms)\n",
      host, median, ms.front(), ms.back(), ms[ms.size() * 99 / 100], 100 * median / RefreshMs,
      RefreshMs);
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kesh-jump-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "article.1_1", std::ios::binary) << Article();
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  Figures figures;
  JumpHost host(&figures);
  app::RunProgram(host, true);
  fs::current_path(previous);
  fs::remove_all(dir);
  std::printf("A jump from the top to the last match of a 65,520-byte article (%d each):\n", Jumps);
  std::printf("each to %s\n", figures.where.c_str());
  Report("terminal", figures.terminal);
  Report("window", figures.window);
  return 0;
}
