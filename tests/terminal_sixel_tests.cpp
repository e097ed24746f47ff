// Mode 13h as sixel graphics: the data read back as the sixel format defines it
// (colour registers in percent, six rows to a band, runs, carriage returns and new
// lines) draws the picture at its size in pixels, and an update draws only the
// cells whose pixels changed.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/picture_changes.h"
#include "hosts/terminal/picture_placement.h"
#include "hosts/terminal/sixel_graphics.h"
#include "hosts/terminal/terminal_tokens.h"
#include "machine/display.h"
#include "support/headless.h"
#include "support/tmux.h"
#include "support/xvfb.h"

namespace {

using hosts::CellArea;
using hosts::CellSize;
using hosts::PicturePlacement;

// The size of the source picture. The 640 and 400 in the xterm test below are twice these, so
// change them together.
constexpr int Width = 320, Height = 200;
using Pixels = std::vector<std::uint8_t>;

// A screen of pixels that sixel images are drawn on, at the cursor's cell.
struct SixelScreen {
  SixelScreen(int w, int h, CellSize c) : width(w), height(h), cell(c), rgb(w * h * 3, 0) {}
  int width, height;
  CellSize cell;
  Pixels rgb;
  // Must stay declared after width and height, which it reads: members are set up in the order
  // they are declared. It tells a pixel painted black from one not painted at all, which rgb alone
  // cannot.
  std::vector<bool> drawn = std::vector<bool>(static_cast<std::size_t>(width) * height, false);

  // Draws every image in `bytes`; false when something could not be read.
  bool Feed(const std::string& bytes) {
    int row = 0, column = 0;
    bool read = true;
    hosts::TokenStream tokens(bytes.size());
    tokens.Feed(bytes, [&](const hosts::Token& token) {
      if (token.kind == hosts::Token::Kind::Csi && token.final == 'H') {
        row = token.Parameter(0, 1) - 1;
        column = token.Parameter(1, 1) - 1;
      } else if (token.kind == hosts::Token::Kind::String && token.marker == 'P') {
        const std::size_t q = token.text.find('q');
        if (!token.well_formed || q == std::string_view::npos ||
            !Image(std::string(token.text.substr(q + 1)), column * cell.width, row * cell.height))
          read = false;
      }
    });
    return read && !tokens.Unfinished();
  }

  bool Image(const std::string& data, int left, int top) {
    std::vector<std::array<int, 3>> colours(256, {0, 0, 0});
    int colour = 0, x = 0, band = 0;
    std::size_t i = 0;
    auto number = [&]() {
      int n = 0;
      while (i < data.size() && data[i] >= '0' && data[i] <= '9') n = n * 10 + (data[i++] - '0');
      return n;
    };
    while (i < data.size()) {
      const char c = data[i];
      if (c == '"') {  // raster attributes: only the size matters here
        ++i;
        for (int k = 0; k < 4; ++k) {
          number();
          if (i < data.size() && data[i] == ';') ++i;
        }
      } else if (c == '#') {
        ++i;
        colour = number();
        if (colour > 255) return false;  // more registers than a terminal has
        if (i < data.size() && data[i] == ';') {
          ++i;
          if (number() != 2) return false;  // only RGB
          int value[3];
          for (int& v : value) {
            ++i;  // ';'
            v = number();
          }
          // To the nearest of 255, as xterm takes them.
          colours[colour] = {(value[0] * 255 + 50) / 100, (value[1] * 255 + 50) / 100,
                             (value[2] * 255 + 50) / 100};
        }
      } else if (c == '$') {
        x = 0;
        ++i;
      } else if (c == '-') {
        x = 0;
        band += 6;
        ++i;
      } else if (c == '!') {
        ++i;
        const int count = number();
        Sixel(data[i++], count, left, top, band, &x, colours[colour]);
      } else if (c >= '?' && c <= '~') {
        Sixel(c, 1, left, top, band, &x, colours[colour]);
        ++i;
      } else {
        return false;
      }
    }
    return true;
  }

  // Paints one column of six pixels `count` times and moves x on for the caller. The lowest bit is
  // the top pixel: 'A' is 65 - 63 = 2, so only the second row is painted. Clear bits leave their
  // pixels as they were, which is what lets several colours share a band.
  void Sixel(char c, int count, int left, int top, int band, int* x,
             const std::array<int, 3>& colour) {
    const int bits = c - '?';
    for (int n = 0; n < count; ++n, ++*x) {
      for (int k = 0; k < 6; ++k) {
        if (!(bits & (1 << k))) continue;
        const int px = left + *x, py = top + band + k;
        // Past the screen's edge nothing is painted, but x still advances, so later columns keep
        // their place.
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        const std::size_t at = static_cast<std::size_t>(py) * width + px;
        for (int j = 0; j < 3; ++j) rgb[at * 3 + j] = static_cast<std::uint8_t>(colour[j]);
        drawn[at] = true;
      }
    }
  }
};

Pixels RandomPicture(std::uint32_t seed) {
  // The same seed gives the same picture, so a failure can be repeated.
  std::mt19937 random(seed);
  Pixels picture(static_cast<std::size_t>(Width) * Height * 3);
  // Up to 256 colours, as a mode 13h picture has.
  std::vector<std::array<std::uint8_t, 3>> palette(256);
  // Levels of six bits spread over 0..255: 63 becomes 255, and 32 becomes 8160 / 63 = 129.
  for (auto& entry : palette)
    for (auto& v : entry) v = static_cast<std::uint8_t>(random() % 64 * 255 / 63);
  for (std::size_t i = 0; i < picture.size(); i += 3) {
    const auto& entry = palette[random() % palette.size()];
    std::copy(entry.begin(), entry.end(), picture.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return picture;
}

// The shown pixel at (x, y) of the picture shown at `place`: the source pixel under
// its top-left corner.
const std::uint8_t* Under(const Pixels& picture, const PicturePlacement& place, int x, int y) {
  // Rounded down: at a width of 600, x = 599 gives 599 * 320 / 600 = 319, the last source column,
  // so x inside the place stays inside the picture.
  const int sx = x * Width / place.width, sy = y * Height / place.height;
  return &picture[(static_cast<std::size_t>(sy) * Width + sx) * 3];
}

TEST(SixelGraphics, GiveEachComponentAsItsNearestPercent) {
  // Every value of a component, one pixel each, in a row shown at its size: the
  // registers come in the order of the pixels.
  Pixels row(256 * 3);
  for (int v = 0; v < 256; ++v) {
    row[v * 3] = static_cast<std::uint8_t>(v);
    row[v * 3 + 1] = static_cast<std::uint8_t>(255 - v);
    row[v * 3 + 2] = static_cast<std::uint8_t>(v / 2);
  }
  PicturePlacement place;
  place.columns = place.width = 256;
  place.rows = place.height = 1;
  const std::string sixels = hosts::SixelCells(row.data(), 256, 1, place, {1, 1}, {0, 0, 256, 1});
  // The percent nearest v / 255, found by trying each.
  auto nearest = [](int v) {
    int best = 0;
    for (int p = 1; p <= 100; ++p)
      if (std::abs(p * 255 - v * 100) < std::abs(best * 255 - v * 100)) best = p;
    return best;
  };
  std::size_t at = 0;
  for (int v = 0; v < 256; ++v) {
    const std::string defined = "#" + std::to_string(v) + ";2;" + std::to_string(nearest(v)) + ";" +
                                std::to_string(nearest(255 - v)) + ";" +
                                std::to_string(nearest(v / 2));
    const std::size_t found = sixels.find(defined + (v < 255 ? "#" : ""), at);
    ASSERT_NE(found, std::string::npos) << defined;
    at = found + 1;
  }
}

TEST(SixelGraphics, DrawThePictureAtItsSizeInPixels) {
  const CellSize cell{9, 18};
  const PicturePlacement place = hosts::PlaceInPixels(cell, 80, 26);
  const Pixels picture = RandomPicture(3);
  SixelScreen screen(80 * cell.width, 26 * cell.height, cell);
  ASSERT_TRUE(screen.Feed(hosts::SixelCells(picture.data(), Width, Height, place, cell,
                                            {0, 0, place.columns, place.rows})));
  const int left = place.column * cell.width, top = place.row * cell.height;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const bool inside = x >= left && x < left + place.width && y >= top && y < top + place.height;
      ASSERT_EQ(screen.drawn[static_cast<std::size_t>(y) * screen.width + x], inside)
          << x << "," << y;
      if (!inside) continue;
      const std::uint8_t* want = Under(picture, place, x - left, y - top);
      const std::uint8_t* got = &screen.rgb[(static_cast<std::size_t>(y) * screen.width + x) * 3];
      for (int k = 0; k < 3; ++k) {
        // Percent steps, each way to the nearest: within 1 of the colour.
        ASSERT_LE(std::abs(got[k] - want[k]), 1) << x << "," << y;
      }
    }
  }
}

TEST(SixelGraphics, AnUpdateDrawsOnlyTheCellsWhosePixelsChanged) {
  const CellSize cell{10, 20};
  const PicturePlacement place = hosts::PlaceInPixels(cell, 80, 30);
  const Pixels before = RandomPicture(4);
  Pixels after = before;
  // A ship's worth painted in one of the picture's colours, and a pixel at the far
  // corner in another.
  auto paint = [&](int x, int y, int from) {
    std::copy_n(before.begin() + from * 3, 3,
                after.begin() + (static_cast<std::ptrdiff_t>(y) * Width + x) * 3);
  };
  for (int y = 100; y < 119; ++y)
    for (int x = 100; x < 125; ++x) paint(x, y, 0);
  paint(Width - 1, Height - 1, 1);
  const std::vector<hosts::Area> changed =
      hosts::ChangedAreas(before.data(), after.data(), Width, Height);
  const std::vector<CellArea> cells = hosts::CellsToRedraw(changed, Width, Height, place, cell);
  SixelScreen screen(80 * cell.width, 30 * cell.height, cell);
  for (const CellArea& area : cells)
    ASSERT_TRUE(screen.Feed(hosts::SixelCells(after.data(), Width, Height, place, cell, area)));
  const int left = place.column * cell.width, top = place.row * cell.height;
  int drawn = 0;
  for (int y = 0; y < place.height; ++y) {
    for (int x = 0; x < place.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(top + y) * screen.width + left + x;
      const std::uint8_t* now = Under(after, place, x, y);
      const std::uint8_t* was = Under(before, place, x, y);
      const bool differs = now[0] != was[0] || now[1] != was[1] || now[2] != was[2];
      if (differs) {
        ASSERT_TRUE(screen.drawn[at]) << "changed pixel " << x << "," << y << " kept";
      }
      drawn += screen.drawn[at];
    }
  }
  // Every changed pixel, in whole cells around it, and far less than the picture.
  EXPECT_LT(drawn, place.width * place.height / 10);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    for (std::size_t j = i + 1; j < cells.size(); ++j) {
      EXPECT_FALSE(cells[i].left < cells[j].right && cells[j].left < cells[i].right &&
                   cells[i].top < cells[j].bottom && cells[j].top < cells[i].bottom)
          << "cells drawn twice";
    }
  }
}

// In xterm, which draws sixel graphics but reports no key releases, as asked for on
// the command line: the picture is the replay's at its size in pixels, 4:3, and Esc
// (a press and release at once) still leaves the game.
TEST(SixelInXterm, ShowsTheGameAndLeavesItOnEsc) {
  for (const char* program : {"xterm", "xdotool", "xwd", "Xvfb"}) {
    if (!testing_support::HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  }
  testing_support::VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  testing_support::TempDir io;
  const std::string status = io.path() + "/status";
  io.Write("run.sh", "cd " + std::string(KESH_SOURCE_DIR) + "/issue\n" + KESH_BINARY +
                         " --terminal --terminal-graphics=sixel\necho $? > " + status +
                         ".part\nmv " + status + ".part " + status + "\nsleep 30\n");
  testing_support::Child xterm(
      {"xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256", "-geometry", "100x30",
       "-fa", "Monospace", "-fs", "10", "-class", "KeshXterm", "-e", "sh", io.path() + "/run.sh"},
      {{"DISPLAY", display.Name()}, {"LSAN_OPTIONS", "detect_leaks=0"}}, io.path());
  const std::string window =
      testing_support::FocusWindowOfClass(display, "KeshXterm", std::chrono::seconds(30));
  ASSERT_FALSE(window.empty());
  // Keys only once the menu is up: they would otherwise meet the terminal's questions.
  ASSERT_TRUE(testing_support::Eventually([&] {
    testing_support::Capture menu;
    std::string error;
    return testing_support::CaptureWindow(display, window, &menu, &error) &&
           testing_support::LogoPixels(menu) > 2000;
  })) << "no menu";
  for (const char* key : {"v", "i", "r", "u", "s", "space"}) {
    testing_support::RunTool(display, {"xdotool", "key", key});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  // The player's ship stays where it starts: those pixels are the replay's.
  int headless_status = 0;
  const auto pictures =
      testing_support::HeadlessPictures("v i r u s space snap:first frames:1", &headless_status);
  const machine::Picture& first = *pictures.at("first");
  const std::uint8_t background[3] = {0, machine::SixBitToEightBit(27), 0};
  auto near = [](const std::uint8_t* a, const std::uint8_t* b) {
    return std::abs(a[0] - b[0]) <= 3 && std::abs(a[1] - b[1]) <= 3 && std::abs(a[2] - b[2]) <= 3;
  };
  testing_support::Capture capture;
  std::string why;
  const bool shown = testing_support::Eventually([&] {
    std::string error;
    if (!testing_support::CaptureWindow(display, window, &capture, &error)) return false;
    // The picture's box: the pixels in the game's background colour.
    int left = capture.width, top = capture.height, right = -1, bottom = -1;
    for (int y = 0; y < capture.height; ++y) {
      for (int x = 0; x < capture.width; ++x) {
        if (!near(&capture.rgb[(static_cast<std::size_t>(y) * capture.width + x) * 3], background))
          continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    const int w = right + 1 - left, h = bottom + 1 - top;
    if (right < 0 || std::abs(w * 3 - h * 4) > 4) {
      why = "no 4:3 picture: " + std::to_string(w) + "x" + std::to_string(h);
      return false;
    }
    for (int y = 100; y < 119; ++y) {
      for (int x = 100; x < 125; ++x) {
        // The terminal's pixel edges may fall a pixel off the box found: a neighbour
        // of the source pixel will do.
        const int cx = left + (2 * x + 1) * w / 640, cy = top + (2 * y + 1) * h / 400;
        const std::uint8_t* shown =
            &capture.rgb[(static_cast<std::size_t>(cy) * capture.width + cx) * 3];
        bool matched = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            matched =
                matched ||
                near(shown, &first.rgb[(static_cast<std::size_t>(y + dy) * 320 + x + dx) * 3]);
        if (!matched) {
          const std::uint8_t* got =
              &capture.rgb[(static_cast<std::size_t>(cy) * capture.width + cx) * 3];
          const std::uint8_t* want = &first.rgb[(static_cast<std::size_t>(y) * 320 + x) * 3];
          why = "the ship's pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                std::to_string(got[0]) + "," + std::to_string(got[1]) + "," +
                std::to_string(got[2]) + ", not " + std::to_string(want[0]) + "," +
                std::to_string(want[1]) + "," + std::to_string(want[2]) + "; box " +
                std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(w) + "x" +
                std::to_string(h);
          return false;
        }
      }
    }
    return true;
  });
  EXPECT_TRUE(shown) << why;
  testing_support::RunTool(display, {"xdotool", "key", "Escape"});
  EXPECT_TRUE(testing_support::Eventually([&] {
    std::string error;
    if (!testing_support::CaptureWindow(display, window, &capture, &error)) return false;
    for (std::size_t i = 0; i + 2 < capture.rgb.size(); i += 3)
      if (near(&capture.rgb[i], background)) return false;
    return true;
  })) << "the game was not left, or its picture stayed";
  testing_support::RunTool(display, {"xdotool", "key", "Escape"});
  EXPECT_TRUE(testing_support::Eventually([&] {
    std::ifstream in(status);
    int code = -1;
    return static_cast<bool>(in >> code) && code == 0;
  }));
}

}  // namespace
