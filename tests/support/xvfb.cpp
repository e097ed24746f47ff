/*
 * Runs kesh on a virtual X server and compares what its window shows with a picture.
 * VirtualDisplay starts Xvfb and, if asked, a window manager; KeshWindow starts the program there
 * and gives its window the focus; WaitUntilShown captures the window through xwd until
 * CompareShown finds no difference. Processes that stay are held as Child objects, which kill them
 * at the latest when destroyed, while short tools run to their end through RunTool. The display
 * has to be up before a window or tool uses it and stay up as long as they do.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/headless_run.h"
#include "hosts/files/png_file.h"
#include "support/headless.h"
#include "support/process.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into the strings themselves, so `strings` must stay alive and unchanged while
// they are used. exec finds the end of the list by the null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child after fork: only async-signal-safe calls up to exec.
[[noreturn]] void Exec(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
                       const std::string& directory, int out_fd) {
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(out_fd >= 0 ? out_fd : null, 1);
  ::dup2(out_fd >= 0 ? out_fd : null, 2);
  // 126 stands for a folder that cannot be entered and 127 for a program that cannot be run;
  // Child::Wait passes both on as exit statuses.
  if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
  // These are added to the inherited environment and replace variables of the same name, in the
  // child only.
  for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args = Pointers(argv);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// An exit gives 0 to 255 and a signal 128 plus its number, so SIGKILL gives 137. The result is
// never negative, which leaves -1 free for a child still running.
int DecodeStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The caller makes sure that four bytes are there. The casts to unsigned keep a byte such as FFh
// from spreading its sign over the higher bits.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(bytes[at + 3])};
}

// The number of zero bits below the mask: 16 for FF0000h, 11 for F800h. An empty mask gives 0
// rather than an endless loop.
int Shift(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in PATH is passed over, so the current folder is not searched on its account.
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::string& directory, const std::string& output_file) {
  // The child writes through the copies dup2 makes, which stay open over exec; the descriptor
  // opened here closes itself there.
  const int out_fd = output_file.empty() ? -1
                                         : ::open(output_file.c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // If fork fails, pid_ is negative, and both Wait and the destructor leave it alone.
  pid_ = ::fork();
  if (pid_ == 0) Exec(argv, env, directory, out_fd);
  if (out_fd >= 0) ::close(out_fd);
}

Child::~Child() {
  // Only a child not yet collected is killed: once Wait has its status, the system may give the
  // same number to another process. The waitpid afterwards keeps it from staying behind as a
  // zombie.
  if (pid_ > 0 && status_ < 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

int Child::Wait(std::chrono::milliseconds timeout) {
  // A child can be collected only once, so its status is kept and later calls return it straight
  // away.
  if (status_ >= 0 || pid_ <= 0) return status_;
  const auto until = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    // waitpid knows no time limit, hence the polling. A timeout of 0 looks exactly once, which is
    // how the code below asks whether a process still runs.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = DecodeStatus(status);
      return status_;
    }
    if (Clock::now() >= until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string MissingXTool() {
  // twm is not in the list, as only Manager::Twm needs it and StartManager looks for it then.
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "evilwm", "wmctrl"}) {
    if (!HaveProgram(tool)) return std::string(tool) + " is not installed";
  }
  return "";
}

VirtualDisplay::VirtualDisplay(int width, int height, Manager manager, int depth,
                               bool shared_memory) {
  if (!HaveProgram("Xvfb")) {
    problem_ = "Xvfb is not installed";
    return;
  }
  // A server killed without its chance to clean up leaves its lock behind, and two
  // servers starting at once can then both take over that display's number; the
  // manager of the second finds the first's and quits. A fresh display then works.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Whatever the last attempt left running must go before a new server starts.
    if (attempt > 0) Stop();
    // Drops the reason of the attempt before. When all five fail, the last reason remains for the
    // caller.
    problem_.clear();
    if (Start(width, height, manager, depth, shared_memory)) return;
  }
}

bool VirtualDisplay::Start(int width, int height, Manager manager, int depth, bool shared_memory) {
  // Xvfb inherits the write end and is told its number. The read end is closed on exec, so it
  // stays with this process alone.
  int fds[2];
  if (::pipe(fds) != 0) {
    problem_ = "no pipe for Xvfb";
    return false;
  }
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // Xvfb picks a free display number and writes it to the pipe once it listens.
  std::vector<std::string> argv{
      "Xvfb",
      "-displayfd",
      std::to_string(fds[1]),
      "-screen",
      "0",
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
      "-nolisten",
      "tcp"};
  // Without this extension clients cannot share memory with the server and have to send their
  // pictures over the connection.
  if (!shared_memory) argv.insert(argv.end(), {"-extension", "MIT-SHM"});
  server_ = std::make_unique<Child>(argv, std::map<std::string, std::string>{});
  ::close(fds[1]);
  // This process has closed its write end, so if Xvfb dies the pipe reports its end, read returns
  // 0 and the wait stops early instead of lasting ten seconds.
  std::string number;
  const auto until = Clock::now() + std::chrono::seconds(10);
  // The number may come in parts, and only the line feed proves it whole: "1" could be the start
  // of "12".
  while (Clock::now() < until && number.find('\n') == std::string::npos) {
    pollfd ready{fds[0], POLLIN, 0};
    // Nothing yet, or an interrupted call: go round and look at the clock again.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (number.empty() || number.find('\n') == std::string::npos) {
    problem_ = "Xvfb did not start";
    return false;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  return StartManager(manager);
}

// Returns true only when the manager is ready, as windows opened before that would not be managed
// from the start.
bool VirtualDisplay::StartManager(Manager manager) {
  if (manager == Manager::None) return true;
  if (manager == Manager::Twm) {
    if (!HaveProgram("twm")) {
      problem_ = "twm is not installed";
      return false;
    }
    // Its own fonts are not on a bare Xvfb; transients (as SDL makes its windows) get
    // a title bar too, as in the twm that Debian configures.
    const std::string rc = "/tmp/kesh-twmrc-" + name_.substr(1);
    // The stream is a temporary that closes at the end of this statement, so the whole file is
    // written before twm starts to read it. The display number in its name keeps two displays from
    // sharing one.
    std::ofstream(rc) << "RandomPlacement\nUsePPosition \"on\"\nDecorateTransients\n"
                         "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                         "IconFont \"fixed\"\nIconManagerFont \"fixed\"\nShowIconManager\n";
    manager_ = std::make_unique<Child>(std::vector<std::string>{"twm", "-f", rc},
                                       std::map<std::string, std::string>{{"DISPLAY", name_}});
    // The manager is ready once its icon manager shows.
    for (int tries = 0; tries < 200; ++tries) {
      if (RunTool(*this, {"xdotool", "search", "--name", "TWM Icon Manager"}).status == 0) {
        // With its icon manager on screen, twm has read the file and no longer needs it.
        std::filesystem::remove(rc);
        return true;
      }
      // 0 or more means twm has ended, and further tries could not succeed.
      if (manager_->Wait(std::chrono::milliseconds(0)) >= 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::filesystem::remove(rc);
    problem_ = "twm did not start on the virtual display";
    return false;
  }
  // Any manager other than None and Twm ends up here as evilwm.
  manager_ = std::make_unique<Child>(std::vector<std::string>{"evilwm", "-fn", "fixed"},
                                     std::map<std::string, std::string>{{"DISPLAY", name_}});
  // The manager is ready once it has announced itself on the root window.
  for (int tries = 0; tries < 200; ++tries) {
    if (RunTool(*this, {"wmctrl", "-m"}).status == 0) return true;
    // As with twm, an ended manager stops the wait at once; otherwise it lasts at least 200 pauses
    // of 20 ms, four seconds.
    if (manager_->Wait(std::chrono::milliseconds(0)) >= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  problem_ = "evilwm did not start on the virtual display";
  return false;
}

VirtualDisplay::~VirtualDisplay() {
  Stop();
}

// Takes down the manager first, since it is a client of the server. SIGTERM lets each clean up
// after itself. Calling it again does nothing, as both pointers are then empty.
void VirtualDisplay::Stop() {
  for (std::unique_ptr<Child>* child : {&manager_, &server_}) {
    if (*child && (*child)->Wait(std::chrono::milliseconds(0)) < 0) {
      ::kill((*child)->Pid(), SIGTERM);
      (*child)->Wait(std::chrono::seconds(5));
    }
    // Destroying the Child kills a process that has outlasted the five seconds.
    child->reset();
  }
}

// Ends the server as a crash would. server_ stays set, so its process id is still known for the
// check below, and a later Stop sees that it has ended.
void VirtualDisplay::KillServer() {
  if (!server_) return;
  ::kill(server_->Pid(), SIGKILL);
  server_->Wait(std::chrono::seconds(5));
  // What the server would have removed itself, so that no later display is started
  // over a stale lock; only while the lock is still this server's.
  const std::string number = name_.substr(1);
  const std::string lock = "/tmp/.X" + number + "-lock";
  std::ifstream lock_file(lock);
  long owner = 0;
  // The lock file holds the owner's process id as text; reading a number skips the blanks in front
  // of it.
  if (lock_file >> owner && owner == server_->Pid()) {
    ::unlink(("/tmp/.X11-unix/X" + number).c_str());
    ::unlink(lock.c_str());
  }
}

// --sync makes xdotool wait for a match. It prints one window id to a line, and the first is
// taken; a failed search gives "".
std::string WindowTitled(const VirtualDisplay& display, const std::string& title) {
  const ToolRun found =
      RunTool(display, {"xdotool", "search", "--sync", "--onlyvisible", "--name", title});
  if (found.status != 0) return "";
  return found.out.substr(0, found.out.find('\n'));
}

std::string FocusWindowOfClass(const VirtualDisplay& display, const std::string& window_class,
                               std::chrono::milliseconds timeout) {
  // A search that ends at once (a server still busy taking its first clients, a
  // window that went before it was looked at) is tried again until the time is up.
  const auto until = std::chrono::steady_clock::now() + timeout;
  ToolRun found;
  for (;;) {
    // Each search gets only what is left of the time, so all tries together keep to `timeout`.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    // This must come before the search: RunProcess takes a timeout of 0 as no limit.
    if (left.count() <= 0) return {};
    found = RunTool(
        display, {"xdotool", "search", "--sync", "--onlyvisible", "--class", window_class}, left);
    if (found.status == 0 && !found.out.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string window = found.out.substr(0, found.out.find('\n'));
  if (window.empty()) return {};
  // Moves the pointer into the window first, for managers whose focus follows it, then asks for
  // the focus. Neither result is checked, so an id returned means the window was found, not that
  // it has the focus.
  RunTool(display, {"xdotool", "mousemove", "--window", window, "40", "40"});
  RunTool(display, {"xdotool", "windowfocus", "--sync", window});
  return window;
}

// Runs a tool on this display until it ends. One that outlasts `timeout` comes back with status
// -1; what it wrote to standard error is dropped.
ToolRun RunTool(const VirtualDisplay& display, const std::vector<std::string>& argv,
                std::chrono::milliseconds timeout) {
  ProcessRun run;
  run.argv = argv;
  run.set_env = {{"DISPLAY", display.Name()}};
  run.timeout = timeout;
  const ProcessResult result = RunProcess(run);
  ToolRun tool;
  tool.status = result.status;
  tool.out = result.out;
  return tool;
}

// Turns an XWD dump into rows of RGB bytes. `capture` is changed only after the header and the
// length have been accepted.
bool ParseXwd(const std::string& bytes, Capture* capture, std::string* error) {
  constexpr std::size_t HeaderFields = 25;
  if (bytes.size() < HeaderFields * 4) {
    *error = "xwd gave " + std::to_string(bytes.size()) + " bytes";
    return false;
  }
  std::uint32_t h[HeaderFields];
  for (std::size_t i = 0; i < HeaderFields; ++i) h[i] = BigEndian32(bytes, 4 * i);
  const std::uint32_t header_size = h[0], version = h[1], format = h[2], width = h[4],
                      height = h[5], byte_order = h[7], bits_per_pixel = h[11],
                      bytes_per_line = h[12], red_mask = h[14], green_mask = h[15],
                      blue_mask = h[16], colours = h[19];
  // Version 7 is the X11 form of the file, and format 2 (ZPixmap) stores whole pixels one after
  // another rather than bit planes.
  if (version != 7 || format != 2 ||
      (bits_per_pixel != 16 && bits_per_pixel != 24 && bits_per_pixel != 32)) {
    *error = "an XWD file of a kind not read here";
    return false;
  }
  // The pixels follow the header and the colour table. The header gives its own size because the
  // window's name is part of it: 107 bytes and 256 colours of 12 bytes put the pixels at 3179.
  const std::size_t data = header_size + std::size_t{colours} * 12;
  // Checked once here, so that the loops below can index the lines freely.
  if (bytes.size() < data + std::size_t{bytes_per_line} * height) {
    *error = "a short XWD file";
    return false;
  }
  // xwd may call 32-bit pixels 24-bit ones; the line length tells.
  const int bytes_per_pixel = bits_per_pixel == 16 ? 2 : bytes_per_line >= width * 4 ? 4 : 3;
  capture->width = static_cast<int>(width);
  capture->height = static_cast<int>(height);
  capture->rgb.assign(std::size_t{width} * height * 3, 0);
  const int shifts[3] = {Shift(red_mask), Shift(green_mask), Shift(blue_mask)};
  const std::uint32_t masks[3] = {red_mask, green_mask, blue_mask};
  int bits[3];
  // For masks of 5, 6 and 5 bits, colour_bits becomes 5. The lower limit of 1 matters for an empty
  // mask: a step of 0 would keep the widening loop below from ending.
  for (int k = 0; k < 3; ++k) bits[k] = std::clamp(std::popcount(masks[k]), 1, 8);
  capture->colour_bits = std::min({bits[0], bits[1], bits[2]});
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* line =
        reinterpret_cast<const std::uint8_t*>(bytes.data()) + data + y * bytes_per_line;
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      for (int b = 0; b < bytes_per_pixel; ++b) {
        const std::uint32_t byte = line[x * bytes_per_pixel + b];
        // Order 0 has the lowest byte first, so 33 22 11 00 reads as 00112233h; otherwise the
        // first byte is the highest.
        pixel |= byte_order == 0 ? byte << (8 * b) : byte << (8 * (bytes_per_pixel - 1 - b));
      }
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t value = (pixel & masks[k]) >> shifts[k];
        std::uint32_t wide = 0;
        // Widens a value to 8 bits by repeating it downwards, so that the brightest stays 255 and
        // black 0. For 5 bits `at` is 3, then -2: 10110 gives 10110000, and its upper three bits
        // fill the rest, 10110101. With 8 bits the loop runs once and changes nothing.
        for (int at = 8 - bits[k]; at > -bits[k]; at -= bits[k]) {
          wide |= at >= 0 ? value << at : value >> -at;
        }
        capture->rgb[3 * (y * width + x) + k] = static_cast<std::uint8_t>(wide);
      }
    }
  }
  return true;
}

// colour_bits is left as it was, since only the size and the pixels are read.
bool ReadPngCapture(const std::string& path, Capture* capture, std::string* error) {
  return hosts::ReadPng(path, &capture->width, &capture->height, &capture->rgb, error);
}

int LogoPixels(const Capture& capture) {
  int count = 0;
  for (std::size_t i = 0; i + 2 < capture.rgb.size(); i += 3) {
    const std::uint8_t* p = &capture.rgb[i];
    // Counts clearly red pixels: 200,40,40 is one, 200,120,40 is not.
    count += p[0] >= 150 && p[1] <= 100 && p[2] <= 100;
  }
  return count;
}

bool CaptureWindow(const VirtualDisplay& display, const std::string& window, Capture* capture,
                   std::string* error) {
  const ToolRun run = RunTool(display, {"xwd", "-silent", "-id", window});
  if (run.status != 0) {
    *error = "xwd failed";
    return false;
  }
  return ParseXwd(run.out, capture, error);
}

KeshWindow::KeshWindow(const VirtualDisplay& display, const std::string& home,
                       const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env)
    : display_(display), output_file_(home + "/kesh-output.txt") {
  // Shared by all windows of this test process, so two runs with the same `home` still get
  // different state folders.
  static int runs = 0;
  std::vector<std::string> argv{KESH_BINARY, "--window"};
  argv.insert(argv.end(), args.begin(), args.end());
  // SDL loads and unloads the X libraries itself, so what they keep until the end
  // cannot be told from a leak; the sanitizers' other checks stay on.
  std::map<std::string, std::string> all_env{
      {"DISPLAY", display.Name()},
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + "/.config"},
      // Each run starts with nothing kept.
      {"XDG_STATE_HOME", home + "/state-" + std::to_string(++runs)},
      {"LSAN_OPTIONS", "detect_leaks=0"}};
  // insert keeps entries that exist, so `env` can add variables but not replace those set above.
  all_env.insert(env.begin(), env.end());
  child_ =
      std::make_unique<Child>(argv, all_env, std::string(KESH_SOURCE_DIR) + "/issue", output_file_);
  window_ = WindowTitled(display, "KESH Magazine");
  // Window() stays empty for the caller to see. The program may still be running, and Output() has
  // what it printed.
  if (window_.empty()) return;
  // evilwm's focus follows the pointer.
  Xdotool({"mousemove", "--window", window_, "40", "40"});
  // --sync returns once the window has the focus, so that keys sent next go to it.
  Xdotool({"windowfocus", "--sync", window_});
}

bool KeshWindow::Xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunTool(display_, argv).status == 0;
}

// Reads the file anew on each call, so it also works while the program runs and gives what has
// been written by then.
std::string KeshWindow::Output() const {
  std::ifstream in(output_file_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::unique_ptr<machine::Picture>> HeadlessPictures(const std::string& script,
                                                                          int* status) {
  namespace fs = std::filesystem;
  TempDir snaps;
  app::HeadlessRequest request;
  request.script = script;
  request.snap_dir = snaps.path();
  // The run happens inside this process, and the working folder belongs to all of it. It is put
  // back right after, so that relative paths elsewhere in the tests keep their meaning.
  const fs::path before = fs::current_path();
  fs::current_path(std::string(KESH_SOURCE_DIR) + "/issue");
  std::string error;
  *status = app::RunHeadless(request, &error);
  fs::current_path(before);
  std::map<std::string, std::unique_ptr<machine::Picture>> pictures;
  for (const auto& entry : fs::directory_iterator(snaps.path())) {
    if (entry.path().extension() != ".png") continue;
    auto picture = std::make_unique<machine::Picture>();
    // A snapshot that cannot be read is left out, so a caller should look a name up before using
    // it. The key is the file name without its ending: "cover" for cover.png.
    if (hosts::ReadPng(entry.path().string(), *picture, &error)) {
      pictures[entry.path().stem().string()] = std::move(picture);
    }
  }
  return pictures;
}

// Accepts a pixel when each of its colours lies between the lowest and highest found in the part
// of the picture around it, give or take the slack. So the test does not depend on how the scaling
// smooths, yet a wrong or misplaced picture shows up where colours change. Returns the first
// difference, row by row, or "" when there is none.
std::string CompareShown(const Capture& capture, const machine::Picture& picture, Area area) {
  auto describe = [](int x, int y, const std::uint8_t* got, const char* what) {
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
           std::to_string(got[0]) + "," + std::to_string(got[1]) + "," + std::to_string(got[2]) +
           ": " + what;
  };
  // Rounding in the smoothing, and what a screen of fewer bits dropped.
  const int slack = 2 + (1 << (8 - capture.colour_bits)) - 1;
  // The slack is 2 + 1 - 1 = 2 on a screen with 8 bits for each colour, and 2 + 8 - 1 = 9 with 5
  // bits.
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      const std::uint8_t* got = &capture.rgb[3 * (std::size_t(y) * capture.width + x)];
      // An empty area has no pixel inside, so the divisions by its size below are never reached.
      const bool inside =
          x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
      if (!inside) {
        // The border is not scaled from anything, so it gets no slack.
        if (got[0] || got[1] || got[2]) return describe(x, y, got, "the border should be black");
        continue;
      }
      // The lines and columns under this pixel, and one more on every side.
      const int top = (y - area.y) * picture.height / area.height - 1;
      const int bottom = ((y - area.y + 1) * picture.height - 1) / area.height + 1;
      const int first = (x - area.x) * picture.width / area.width - 1;
      const int last = ((x - area.x + 1) * picture.width - 1) / area.width + 1;
      for (int k = 0; k < 3; ++k) {
        int low = 255, high = 0;
        // At the edges the extra line or column falls outside the picture, so the range is cut to
        // what exists.
        for (int r = std::max(0, top); r <= std::min(picture.height - 1, bottom); ++r) {
          for (int c = std::max(0, first); c <= std::min(picture.width - 1, last); ++c) {
            const int v = picture.rgb[3 * (r * picture.width + c) + k];
            low = std::min(low, v);
            high = std::max(high, v);
          }
        }
        if (got[k] + slack < low || got[k] > high + slack) {
          return describe(
              x, y, got,
              ("not the picture's rows " + std::to_string(top) + " to " + std::to_string(bottom) +
               ", columns " + std::to_string(first) + " to " + std::to_string(last))
                  .c_str());
        }
      }
    }
  }
  return "";
}

// The window takes time to open, resize and paint, so a mismatch counts only once all 50 tries are
// used up, at least five seconds of pauses. Returns "" on the first match, else what was wrong at
// the last try.
std::string WaitUntilShown(const VirtualDisplay& display, const KeshWindow& kesh,
                           const machine::Picture& picture, Size window, Area area) {
  std::string difference = "no capture";
  for (int tries = 0; tries < 50; ++tries) {
    Capture capture;
    std::string error;
    if (!CaptureWindow(display, kesh.Window(), &capture, &error)) {
      difference = error;
    } else if (capture.width != window.width || capture.height != window.height) {
      // `area` holds for a window of the expected size only, so any other size is reported without
      // comparing pixels.
      difference =
          "window of " + std::to_string(capture.width) + "x" + std::to_string(capture.height);
    } else {
      difference = CompareShown(capture, picture, area);
      if (difference.empty()) return "";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return difference;
}

}  // namespace testing_support
