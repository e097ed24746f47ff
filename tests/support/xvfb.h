// A virtual X display for tests of the window host: Xvfb with a small window
// manager, the X tools that drive it, and captures of a window's contents.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/display.h"

namespace testing_support {

// Whether `name` is a program on PATH.
bool HaveProgram(const std::string& name);

// A process started with extra environment variables and its own working folder;
// killed when the object goes if it still runs.
class Child {
 public:
  // Standard output and error go to `output_file`, or nowhere when it is empty.
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
        const std::string& directory = "", const std::string& output_file = "");
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The exit status (128 + signal when killed), or -1 if it still runs after `timeout`.
  int Wait(std::chrono::milliseconds timeout);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// The window manager a virtual display runs: evilwm, which brings what a desktop
// gives a window (focus, fullscreen and the close button's request); twm, which
// frames every window with a title bar and knows nothing of full screens; or none.
enum class Manager { None, Evilwm, Twm };

// Xvfb on a display number it picks itself, with its window manager, its screen of
// `depth` bits a pixel (24, in 32-bit pixels, or 16), and memory shared with its
// clients (MIT-SHM) unless not `shared_memory`, as for a server on another machine.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height, bool window_manager = true)
      : VirtualDisplay(width, height, window_manager ? Manager::Evilwm : Manager::None) {}
  VirtualDisplay(int width, int height, Manager manager, int depth = 24, bool shared_memory = true);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when the display runs, otherwise why it does not.
  const std::string& Problem() const { return problem_; }
  const std::string& Name() const { return name_; }  // ":N"

  // Ends the X server at once, as a crash would; its clients lose their connection.
  void KillServer();

 private:
  bool Start(int width, int height, Manager manager, int depth, bool shared_memory);
  bool StartManager(Manager manager);
  void Stop();

  std::string problem_;
  std::string name_;
  std::unique_ptr<Child> server_;
  std::unique_ptr<Child> manager_;
};

// The X tools the window tests need, or the first one missing.
std::string MissingXTool();

struct ToolRun {
  int status = -1;
  std::string out;
};
// Runs an X tool on the display and waits for it, at most `timeout`.
ToolRun RunTool(const VirtualDisplay& display, const std::vector<std::string>& argv,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows of width * 3 bytes
  int colour_bits = 8;            // what the screen kept of each colour, at the fewest
};
// The X window of the first visible one titled `title`, once one is mapped; empty
// when none came.
std::string WindowTitled(const VirtualDisplay& display, const std::string& title);

// The first visible window of X class `window_class` once one is mapped (waiting at
// most `timeout`), with the pointer in it and the keyboard's focus on it: how a test
// types into a terminal emulator. Empty when none came.
std::string FocusWindowOfClass(const VirtualDisplay& display, const std::string& window_class,
                               std::chrono::milliseconds timeout);

// A window's contents through xwd.
bool CaptureWindow(const VirtualDisplay& display, const std::string& window, Capture* capture,
                   std::string* error);
// How many of the captured pixels are in the reds of the menu's logo (red and light
// red, exact or as a terminal with fewer colours comes near them): in a terminal
// emulator's window, some thousands once kesh shows its menu, none before.
int LogoPixels(const Capture& capture);
// An XWD file of 16, 24 or 32 bits a pixel, as xwd writes for a TrueColor window;
// colours of fewer than eight bits are widened by repeating their bits.
bool ParseXwd(const std::string& bytes, Capture* capture, std::string* error);
// A PNG file of any size, such as F12 saves.
bool ReadPngCapture(const std::string& path, Capture* capture, std::string* error);

// The built kesh in a window on the display, in the bundled issue's folder, with a
// home folder of its own, --window plus `args`, and `env` added to its environment.
class KeshWindow {
 public:
  KeshWindow(const VirtualDisplay& display, const std::string& home,
             const std::vector<std::string>& args = {},
             const std::map<std::string, std::string>& env = {});
  // The X window, once it has shown, focused, with the pointer in it; empty when it
  // never showed.
  const std::string& Window() const { return window_; }
  // xdotool with the given command and arguments, waited for.
  bool Xdotool(const std::vector<std::string>& args) const;
  int Wait(std::chrono::milliseconds timeout) { return child_->Wait(timeout); }
  pid_t Pid() const { return child_->Pid(); }
  // What kesh wrote to standard output and error.
  std::string Output() const;

 private:
  const VirtualDisplay& display_;
  std::string output_file_;
  std::unique_ptr<Child> child_;
  std::string window_;
};

// The pictures of a headless run of `script` in the bundled issue's folder, by
// snapshot label ("final" too); `status` gets the run's exit status.
std::map<std::string, std::unique_ptr<machine::Picture>> HeadlessPictures(const std::string& script,
                                                                          int* status);

struct Area {
  int x, y, width, height;
};
// Empty when the capture shows `picture` scaled into `area` on black: every pixel
// within the colours of the picture's pixels it covers and those beside them (what
// is not a whole repeat is smoothed), give or take what a screen of fewer colour bits
// drops. Otherwise the first pixel that is wrong.
std::string CompareShown(const Capture& capture, const machine::Picture& picture, Area area);

struct Size {
  int width, height;
};
// Polls the window until it shows `picture` in `area` of a window of `window`: empty
// then, otherwise what was wrong last. The program takes a moment to see the keys.
std::string WaitUntilShown(const VirtualDisplay& display, const KeshWindow& kesh,
                           const machine::Picture& picture, Size window, Area area);

}  // namespace testing_support
