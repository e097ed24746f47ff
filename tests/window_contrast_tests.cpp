// --contrast in the window: every pair of colours the menu and the pager draw, as the
// window shows them, has a WCAG contrast of at least 3:1, and those that were below
// it reach 4.5:1. Without it the window draws the VGA's colours, Editorial's dark
// blue on black among them, at about 1.6:1.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "support/cell_contrast.h"
#include "support/headless.h"
#include "support/xvfb.h"

namespace {

using testing_support::Capture;
using testing_support::CellContrasts;
using testing_support::KeshWindow;
using testing_support::VirtualDisplay;

// Each of text mode's pixels is more than two of the window's wide here, so each
// shows unblended somewhere, the single pixels of the shade glyphs too.
constexpr int WindowWidth = 1600, WindowHeight = 1200;

// Where the window's cells fall short; empty when none does.
std::string Shortfalls(const std::vector<std::optional<double>>& vga,
                       const std::vector<std::optional<double>>& shown) {
  std::ostringstream out;
  for (std::size_t cell = 0; cell < vga.size(); ++cell) {
    if (!vga[cell]) continue;
    const double wanted = *vga[cell] < 3 ? 4.5 : 3;
    if (!shown[cell] || *shown[cell] < wanted) {
      out << "row " << cell / 80 << " column " << cell % 80 << ": "
          << (shown[cell] ? *shown[cell] : 1.0) << " (the VGA's " << *vga[cell] << ")\n";
    }
  }
  return out.str();
}

TEST(WindowContrast, EveryPairOfTheMenuAndThePagerIsRaisedToBeReadable) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  VirtualDisplay display(2560, 1440);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  testing_support::TempDir home;
  KeshWindow kesh(display, home.path(), {"--contrast"});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  // Each category's list and highlight, then an article of the last.
  const std::vector<std::string> steps = {"", "Right", "Right", "Right", "Right", "Return"};
  std::string keys;
  bool some_raised = false;
  for (const std::string& step : steps) {
    if (!step.empty()) {
      kesh.Xdotool({"key", step});
      keys += " " + std::string(step == "Return" ? "enter" : "right");
    }
    SCOPED_TRACE(keys);
    int status = 0;
    auto pictures = testing_support::HeadlessPictures(keys + " snap:now", &status);
    const machine::Picture& vga = *pictures["now"];
    const auto vga_contrasts = CellContrasts(vga.rgb, vga.width, vga.height, 0);
    for (const auto& c : vga_contrasts) some_raised = some_raised || (c && *c < 3);
    std::string shortfalls = "no capture";
    for (int tries = 0; tries < 100 && !shortfalls.empty(); ++tries) {
      Capture shown;
      std::string error;
      ASSERT_TRUE(testing_support::CaptureWindow(display, kesh.Window(), &shown, &error)) << error;
      ASSERT_EQ(shown.width, WindowWidth);
      ASSERT_EQ(shown.height, WindowHeight);
      shortfalls =
          Shortfalls(vga_contrasts, CellContrasts(shown.rgb.data(), shown.width, shown.height, 3));
      if (!shortfalls.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(shortfalls, "");
  }
  EXPECT_TRUE(some_raised) << "the VGA's colours were all readable already";
  kesh.Xdotool({"key", "Escape", "Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
}

}  // namespace
