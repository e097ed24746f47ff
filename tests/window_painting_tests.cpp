// The two ways the window draws, each in this process on a bare virtual display: the
// host's own drawing into the window's memory, and SDL's renderer (a GL on the
// processor stands in for a GPU here). Each shows the machine's picture scaled into
// the window, and what changed after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "hosts/window/renderer_painter.h"
#include "hosts/window/sdl_display.h"
#include "hosts/window/shown_picture.h"
#include "hosts/window/surface_painter.h"
#include "machine/display.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "support/xvfb.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESH_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESH_LEAK_CHECKS 1
#endif
#endif
#if defined(KESH_LEAK_CHECKS)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using testing_support::Capture;
using testing_support::VirtualDisplay;

constexpr int Width = 1067, Height = 800;

// What SDL and the X libraries keep until the process ends cannot be told from a
// leak of ours, so the leak check looks away while they are in use.
class LeaksIgnored {
 public:
  LeaksIgnored() {
#if defined(KESH_LEAK_CHECKS)
    __lsan_disable();
#endif
  }
  ~LeaksIgnored() {
#if defined(KESH_LEAK_CHECKS)
    __lsan_enable();
#endif
  }
};

// DISPLAY names the virtual display while the object lives.
class DisplayNamed {
 public:
  explicit DisplayNamed(const std::string& name) {
    if (const char* before = std::getenv("DISPLAY")) before_ = before;
    had_ = std::getenv("DISPLAY") != nullptr;
    ::setenv("DISPLAY", name.c_str(), 1);
  }
  ~DisplayNamed() {
    if (had_) {
      ::setenv("DISPLAY", before_.c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }

 private:
  std::string before_;
  bool had_ = false;
};

std::string WaitUntilShown(const VirtualDisplay& display, const std::string& window,
                           const machine::Picture& picture,
                           testing_support::Area area = {0, 0, Width, Height}) {
  std::string difference = "no capture";
  for (int tries = 0; tries < 30; ++tries) {
    SDL_PumpEvents();
    Capture capture;
    std::string error;
    if (!testing_support::CaptureWindow(display, window, &capture, &error)) {
      difference = error;
    } else {
      difference = testing_support::CompareShown(capture, picture, area);
      if (difference.empty()) return "";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return difference;
}

TEST(WindowPainting, EitherWayShowsThePictureAndThenWhatChanged) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  VirtualDisplay display(1280, 1024, false);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  DisplayNamed named(display.Name());
  ::unsetenv("WAYLAND_DISPLAY");
  LeaksIgnored leaks_ignored;
  hosts::SdlVideo video;
  for (bool gpu : {false, true}) {
    const std::string title = gpu ? "painting by the renderer" : "painting by the host";
    SDL_Window* window = SDL_CreateWindow(title.c_str(), 0, 0, Width, Height, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::unique_ptr<hosts::Painter> painter;
    if (gpu) {
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
      auto renderer = std::make_unique<hosts::RendererPainter>(window, hosts::Scale::Fit);
      EXPECT_TRUE(renderer->DrawsOnProcessor()) << "no GPU here, so its GL is on the processor";
      painter = std::move(renderer);
    } else {
      painter = std::make_unique<hosts::SurfacePainter>(window, hosts::Scale::Fit);
    }
    // Found only now: SDL makes the window again for a GL.
    const testing_support::ToolRun found =
        testing_support::RunTool(display, {"xdotool", "search", "--sync", "--name", title});
    const std::string id = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(id.empty()) << found.out;

    machine::PowerOn();
    for (int i = 0; i < 4000; i += 2) {
      machine::TextScreen[i] = std::uint8_t('A' + (i / 2) % 26);
      machine::TextScreen[i + 1] = std::uint8_t((i / 2) % 127 + 1);
    }
    hosts::ShownPicture shown(painter->Format());
    auto picture = std::make_unique<machine::Picture>();
    struct Step {
      const char* what;
      void (*change)();
    } steps[] = {
        {"the text screen", [] {}},
        {"a cell changed",
         [] {
           machine::TextScreen[160 * 12 + 2 * 40] = 0xDB;
           machine::TextScreen[160 * 12 + 2 * 40 + 1] = 0x4E;
         }},
        {"mode 13h",
         [] {
           machine::SetVideoMode(machine::GraphicsMode);
           std::uint8_t palette[768];
           for (int i = 0; i < 768; ++i) palette[i] = std::uint8_t((i * 7) % 64);
           machine::LoadPalette(palette);
           for (int i = 0; i < 64000; ++i) machine::GraphicsFrame[i] = std::uint8_t(i % 251);
         }},
        {"a block of the frame changed",
         [] {
           for (int y = 90; y < 110; ++y) {
             for (int x = 150; x < 170; ++x) machine::GraphicsFrame[320 * y + x] = 3;
           }
         }},
    };
    for (const Step& step : steps) {
      step.change();
      shown.Look();
      painter->Paint(shown, false);
      machine::RenderDisplay(*picture);
      EXPECT_EQ(WaitUntilShown(display, id, *picture), "") << title << ": " << step.what;
    }
    painter.reset();
    SDL_DestroyWindow(window);
  }
}

// In whole lines the text and the frame fill areas of their own sizes; changing
// mode leaves nothing of the other's picture in the bars around the new one.
TEST(WindowPainting, WholeLinesLeaveOnlyBlackAroundThePicture) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  VirtualDisplay display(1280, 1024, false);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  DisplayNamed named(display.Name());
  ::unsetenv("WAYLAND_DISPLAY");
  LeaksIgnored leaks_ignored;
  hosts::SdlVideo video;
  const std::string title = "painting in whole lines";
  SDL_Window* window = SDL_CreateWindow(title.c_str(), 0, 0, Width, 700, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  auto painter = std::make_unique<hosts::SurfacePainter>(window, hosts::Scale::Integer);
  const testing_support::ToolRun found =
      testing_support::RunTool(display, {"xdotool", "search", "--sync", "--name", title});
  const std::string id = found.out.substr(0, found.out.find('\n'));
  ASSERT_FALSE(id.empty()) << found.out;

  machine::PowerOn();
  hosts::ShownPicture shown(painter->Format());
  auto picture = std::make_unique<machine::Picture>();
  struct Step {
    const char* what;
    std::uint8_t mode;
    testing_support::Area area;  // 700 lines hold three of the frame's, one of the text's
  } steps[] = {
      {"mode 13h", machine::GraphicsMode, {133, 50, 800, 600}},
      {"back to text", 3, {267, 150, 533, 400}},
      {"mode 13h again", machine::GraphicsMode, {133, 50, 800, 600}},
  };
  for (const Step& step : steps) {
    machine::SetVideoMode(step.mode);
    if (step.mode != machine::GraphicsMode) {
      for (int i = 0; i < 4000; i += 2) {
        machine::TextScreen[i] = std::uint8_t('a' + (i / 2) % 26);
        machine::TextScreen[i + 1] = std::uint8_t((i / 2) % 127 + 1);
      }
    } else {
      std::uint8_t palette[768];
      for (int i = 0; i < 768; ++i) palette[i] = std::uint8_t((i * 5) % 63 + 1);
      machine::LoadPalette(palette);
      for (int i = 0; i < 64000; ++i) machine::GraphicsFrame[i] = std::uint8_t(i % 251 + 1);
    }
    shown.Look();
    painter->Paint(shown, false);
    machine::RenderDisplay(*picture);
    EXPECT_EQ(WaitUntilShown(display, id, *picture, step.area), "") << step.what;
  }
  painter.reset();
  SDL_DestroyWindow(window);
}

}  // namespace
