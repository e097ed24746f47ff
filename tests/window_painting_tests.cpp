// The ways the window draws, each in this process on a bare virtual display: the
// host's own drawing sent to the X server, the same drawing into SDL's window memory,
// and SDL's renderer (a GL on the processor stands in for a GPU here). Each shows the
// machine's picture scaled into the window, what changed after, and all of it again
// at each new size of the window. Which of them a window gets depends on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "hosts/window/renderer_painter.h"
#include "hosts/window/sdl_display.h"
#include "hosts/window/shown_picture.h"
#include "hosts/window/surface_painter.h"
#include "hosts/window/x_painter.h"
#include "machine/display.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "support/in_process_window.h"
#include "support/xvfb.h"

namespace {

using testing_support::Capture;
using testing_support::InProcessDisplay;
using testing_support::VirtualDisplay;
using testing_support::WindowTitled;

constexpr int Width = 1067, Height = 800;

enum class Way { X, Surface, Renderer };
struct PainterCase {
  const char* what;
  Way way;
  bool shared_memory = true;  // the X server has MIT-SHM
};
constexpr PainterCase Painters[] = {
    {"the host's drawing sent to X", Way::X},
    {"the host's drawing sent to X in the requests", Way::X, false},
    {"the host's drawing in SDL's window memory", Way::Surface},
    {"the renderer", Way::Renderer},
};

std::unique_ptr<hosts::Painter> MakePainter(Way way, SDL_Window* window, hosts::Scale scale) {
  switch (way) {
    case Way::X:
      return hosts::XPainter::For(window, scale);
    case Way::Surface:
      return std::make_unique<hosts::SurfacePainter>(window, scale);
    case Way::Renderer: {
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
      auto renderer = std::make_unique<hosts::RendererPainter>(window, scale);
      EXPECT_TRUE(renderer->DrawsOnProcessor()) << "no GPU here, so its GL is on the processor";
      return renderer;
    }
  }
  return nullptr;
}

// Sizes the window as a desktop would, and waits until SDL has told of it (its
// renderer learns the size from that event).
bool Resize(SDL_Window* window, int width, int height) {
  SDL_SetWindowSize(window, width, height);
  for (int tries = 0; tries < 200; ++tries) {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && event.window.data1 == width &&
          event.window.data2 == height) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void FillText(char first) {
  for (int i = 0; i < 4000; i += 2) {
    machine::TextScreen[i] = std::uint8_t(first + (i / 2) % 26);
    machine::TextScreen[i + 1] = std::uint8_t((i / 2) % 127 + 1);
  }
}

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

TEST(WindowPainting, EachWayShowsThePictureWhatChangedAndEachNewSize) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  for (const PainterCase& way : Painters) {
    VirtualDisplay display(1920, 1200, testing_support::Manager::None, 24, way.shared_memory);
    if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
    InProcessDisplay in_process(display.Name());
    hosts::SdlVideo video;
    const std::string title = std::string("painting: ") + way.what;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), 0, 0, Width, Height, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::unique_ptr<hosts::Painter> painter = MakePainter(way.way, window, hosts::Scale::Fit);
    ASSERT_NE(painter, nullptr) << way.what << ": a 24-bit screen has one";
    // Found only now: SDL makes the window again for a GL.
    const std::string id = WindowTitled(display, title);
    ASSERT_FALSE(id.empty()) << title;

    machine::PowerOn();
    FillText('A');
    hosts::ShownPicture shown(painter->Format());
    auto picture = std::make_unique<machine::Picture>();
    struct Step {
      const char* what;
      void (*change)();
      int width = 0, height = 0;  // the window's new size, if any
      testing_support::Area area = {0, 0, Width, Height};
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
        // 700 lines high, 933 wide at 4:3, centred.
        {"the window made wider and lower", [] {}, 1200, 700, {133, 0, 933, 700}},
        {"a block changed at that size",
         [] {
           for (int y = 0; y < 30; ++y) {
             for (int x = 290; x < 320; ++x) machine::GraphicsFrame[320 * y + x] = 200;
           }
         },
         0,
         0,
         {133, 0, 933, 700}},
        // Drawn whole, larger than a request of the plain protocol can be.
        {"the window as large as a full HD screen", [] {}, 1920, 1080, {240, 0, 1440, 1080}},
        {"back to text at that size",
         [] {
           machine::SetVideoMode(3);
           FillText('a');
         },
         0,
         0,
         {240, 0, 1440, 1080}},
    };
    for (const Step& step : steps) {
      const bool resized = step.width > 0;
      if (resized) {
        ASSERT_TRUE(Resize(window, step.width, step.height)) << title << ": " << step.what;
      }
      step.change();
      shown.Look();
      // A new size comes as an event, after which the host paints everything.
      painter->Paint(shown, resized);
      machine::RenderDisplay(*picture);
      EXPECT_EQ(WaitUntilShown(display, id, *picture, step.area), "") << title << ": " << step.what;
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
  InProcessDisplay in_process(display.Name());
  hosts::SdlVideo video;
  // The host's own drawing: the renderer leaves its bars to the GPU.
  for (Way way : {Way::X, Way::Surface}) {
    const std::string title =
        std::string("painting in whole lines") + (way == Way::X ? " for X" : " in SDL's memory");
    SDL_Window* window = SDL_CreateWindow(title.c_str(), 0, 0, Width, 700, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::unique_ptr<hosts::Painter> painter = MakePainter(way, window, hosts::Scale::Integer);
    ASSERT_NE(painter, nullptr) << title;
    const std::string id = WindowTitled(display, title);
    ASSERT_FALSE(id.empty()) << title;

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
        FillText('a');
      } else {
        std::uint8_t palette[768];
        for (int i = 0; i < 768; ++i) palette[i] = std::uint8_t((i * 5) % 63 + 1);
        machine::LoadPalette(palette);
        for (int i = 0; i < 64000; ++i) machine::GraphicsFrame[i] = std::uint8_t(i % 251 + 1);
      }
      shown.Look();
      painter->Paint(shown, false);
      machine::RenderDisplay(*picture);
      EXPECT_EQ(WaitUntilShown(display, id, *picture, step.area), "") << title << ": " << step.what;
    }
    painter.reset();
    SDL_DestroyWindow(window);
  }
}

// The window's own painter is the one that sends to X where the screen's pixels are
// 32 bits of 8-bit colours; a 16-bit screen gets SDL's window memory, converted, and
// the same picture within what 16 bits keep.
TEST(WindowPainting, TheScreensPixelsChooseThePainter) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  struct Case {
    int depth;
    bool sent_to_x;
  } cases[] = {{24, true}, {16, false}};
  for (const Case& c : cases) {
    VirtualDisplay display(1280, 1024, testing_support::Manager::None, c.depth);
    if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
    InProcessDisplay in_process(display.Name());
    ::unsetenv("SDL_RENDER_DRIVER");
    hosts::SdlVideo video;
    const std::string title = "painting on " + std::to_string(c.depth) + " bits";
    auto shown_display = std::make_unique<hosts::SdlDisplay>(title, hosts::Scale::Fit);
    hosts::Painter& painter = shown_display->GetPainter();
    EXPECT_EQ(dynamic_cast<hosts::XPainter*>(&painter) != nullptr, c.sent_to_x) << title;
    EXPECT_EQ(dynamic_cast<hosts::SurfacePainter*>(&painter) != nullptr, !c.sent_to_x) << title;
    const std::string id = WindowTitled(display, title);
    ASSERT_FALSE(id.empty()) << title;

    machine::PowerOn();
    FillText('K');
    hosts::ShownPicture shown(painter.Format());
    shown.Look();
    painter.Paint(shown, false);
    auto picture = std::make_unique<machine::Picture>();
    machine::RenderDisplay(*picture);
    // The desktop's 1024 lines hold two of the text's 400: the window is 1067x800.
    EXPECT_EQ(WaitUntilShown(display, id, *picture), "") << title;
  }
}

}  // namespace
