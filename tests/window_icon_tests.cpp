// The window shows the program's icon: the desktop is given it at 64x64, drawn from
// the icon's source, two pixels for each of its squares.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "support/headless.h"
#include "support/xvfb.h"

namespace {

using testing_support::KeshWindow;
using testing_support::VirtualDisplay;

TEST(WindowIcon, TheDesktopGetsTheProgramsIcon) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  if (!testing_support::HaveProgram("xprop")) GTEST_SKIP() << "xprop is not installed";
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  testing_support::TempDir home;
  KeshWindow kesh(display, home.path());
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();

  const auto property = testing_support::RunTool(
      display,
      {"xprop", "-id", kesh.Window(), "-f", "_NET_WM_ICON", "32c", " = $0+\\n", "_NET_WM_ICON"});
  ASSERT_EQ(property.status, 0) << property.out;
  std::vector<std::uint32_t> values;
  std::istringstream in(property.out.substr(property.out.find('=') + 1));
  for (std::string value; std::getline(in, value, ',');) values.push_back(std::stoul(value));
  ASSERT_EQ(values.size(), 2u + 64 * 64);
  EXPECT_EQ(values[0], 64u);
  EXPECT_EQ(values[1], 64u);
  // Pixels as ARGB, at squares of the source: a transparent corner, the frame's
  // light blue edge and blue, the black screen, the letter's light red and red,
  // the shadow's dark grey and the rule's yellow.
  struct Pixel {
    int column, row;
    std::uint32_t argb;
  } pixels[] = {
      {0, 0, 0x00000000}, {16, 0, 0xFF5555FF}, {16, 1, 0xFF0000AA}, {3, 3, 0xFF000000},
      {7, 6, 0xFFFF5555}, {7, 17, 0xFFAA0000}, {12, 6, 0xFF555555}, {10, 26, 0xFFFFFF55},
  };
  for (const Pixel& p : pixels) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        const std::size_t at = 2 + (2 * p.row + dy) * 64 + 2 * p.column + dx;
        EXPECT_EQ(values[at], p.argb) << "square " << p.column << "," << p.row;
      }
    }
  }
  kesh.Xdotool({"key", "Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
}

}  // namespace
