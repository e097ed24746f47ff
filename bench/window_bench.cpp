// The window host under Xvfb: how evenly it paces 700 refreshes of the duel, what
// the processor pays for it, for the menu left idle and for play in the real
// program, and how much memory the program keeps. Prints figures; fails on none.
//
//   window_bench [KESH_BINARY]   (default: the kesh beside this build's bench folder)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/program.h"
#include "game/game.h"
#include "game/game_state.h"
#include "game/testing.h"
#include "hosts/window/window_host.h"
#include "machine/host.h"
#include "support/processes.h"

namespace {

using bench_support::DefaultKesh;
using bench_support::Spawn;
using bench_support::StartXvfb;
using bench_support::Stop;
using Clock = std::chrono::steady_clock;

// At the VGA's 14.268 ms a refresh, 700 of them take about ten seconds.
constexpr int PacedFrames = 700;
constexpr int IdleSeconds = 10;
constexpr int PlaySeconds = 10;

// Blocks until xdotool exits and gives back the raw status of std::system, 0 on success. The shell
// parses args, so a name with a space in it needs its own quotes.
int Xdotool(const std::string& args) {
  return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
}

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The second field is the command name in parentheses, which may itself hold spaces or a ')'.
  // Reading starts after the last ')' and the space behind it, so the first word read is field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  // The kernel counts in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s, and nothing
  // finer than 10 ms shows.
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
  // RUSAGE_SELF sums all threads of this process, so any thread the window host runs is counted
  // too.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string StatusLine(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // The match must begin the line, which keeps voluntary_ctxt_switches from finding
    // nonvoluntary_ctxt_switches. The value keeps its leading blanks, which std::stol skips.
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  }
  return "?";
}

// The duel in this process, under the window host: one game frame per refresh.
void MeasurePacing() {
  // Every run starts as the first: nothing is kept of where one left off.
  hosts::Conveniences conveniences;
  conveniences.resume = false;
  hosts::WindowHost host(nullptr, conveniences);
  machine::AttachHost(&host);
  machine::PowerOn();
  kesh::LoadProgram();
  kesh::GameState = kesh::GameStartState;
  kesh::SetUpPlay();
  for (int i = 0; i < 10; ++i) kesh::GameFrame();  // the window settles
  std::vector<double> returns_ms;
  // Both baselines are taken after the settling frames, so those count in neither figure.
  const double cpu_before = OwnCpuSeconds();
  const auto start = Clock::now();
  for (int i = 0; i < PacedFrames; ++i) {
    // Up and down with Space between, so that everything on screen moves.
    const int phase = (i / 60) % 3;
    // Frames 0-59 press 48h (up), 60-119 press 50h (down), 120-179 press 39h (Space), and frame
    // 180 starts over with up.
    machine::KeyPress(phase == 0 ? 0x48 : phase == 1 ? 0x50 : 0x39, 0);
    kesh::GameFrame();
    returns_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double cpu = OwnCpuSeconds() - cpu_before;
  // The host is a local, so it is detached before it goes out of scope.
  machine::AttachHost(nullptr);

  double sum = 0, low = 1e9, high = 0;
  std::vector<double> periods;
  // Each stamp counts from the common start, so a period is the difference of two neighbours: 700
  // stamps give 699 periods.
  for (std::size_t i = 1; i < returns_ms.size(); ++i)
    periods.push_back(returns_ms[i] - returns_ms[i - 1]);
  for (double p : periods) {
    sum += p;
    low = std::min(low, p);
    high = std::max(high, p);
  }
  const double mean = sum / static_cast<double>(periods.size());
  double square = 0;
  for (double p : periods) square += (p - mean) * (p - mean);
  const double spread = std::sqrt(square / static_cast<double>(periods.size()));
  // 800 dots by 449 lines, blanking included, at a 25.175 MHz dot clock: 14.268 ms, or about 70.09
  // Hz.
  const double ideal = 800.0 * 449.0 / 25'175'000.0 * 1000.0;
  std::printf("pacing, %d refreshes of the duel in this process:\n", PacedFrames);
  std::printf("  mean period %.4f ms (the VGA's %.4f ms, %.3f Hz)\n", mean, ideal, 1000.0 / mean);
  std::printf("  spread (standard deviation) %.4f ms, shortest %.3f ms, longest %.3f ms\n", spread,
              low, high);
  std::printf("  processor time %.2f s over %.2f s: %.1f%% of one core\n", cpu,
              returns_ms.back() / 1000.0, 100.0 * cpu / (returns_ms.back() / 1000.0));
}

void MeasureProgram(const std::string& kesh) {
  const pid_t pid = Spawn({kesh, "--window", "--fresh"});
  // Waits for the window to appear and take the focus, because the later xdotool calls name no
  // window and their keys go to whichever has it.
  if (Xdotool("search --sync --onlyvisible --name 'KESH Magazine' windowfocus --sync") != 0) {
    std::printf("the program's window did not show\n");
    Stop(pid);
    return;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double idle_start = ProcessCpuSeconds(pid);
  // This counter covers only the main thread, whereas the processor time from stat covers the
  // whole process.
  const long wakes_start = std::stol(StatusLine(pid, "voluntary_ctxt_switches"));
  std::this_thread::sleep_for(std::chrono::seconds(IdleSeconds));
  const double idle = ProcessCpuSeconds(pid) - idle_start;
  const long wakes = std::stol(StatusLine(pid, "voluntary_ctxt_switches")) - wakes_start;
  std::printf("the program idle at the menu for %d s: %.3f s of processor time, %ld wake-ups\n",
              IdleSeconds, idle, wakes);
  std::printf("  resident memory at the menu: %s\n", StatusLine(pid, "VmRSS").c_str());

  Xdotool("key v i r u s space");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // The key stays down through the whole sample and is let go only after the closing figures are
  // taken.
  Xdotool("keydown KP_Up");
  const double play_start = ProcessCpuSeconds(pid);
  const auto wall_start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(PlaySeconds));
  const double play = ProcessCpuSeconds(pid) - play_start;
  // Measured rather than taken as PlaySeconds, since a sleep may run over and the percentage would
  // come out too high.
  const double wall = std::chrono::duration<double>(Clock::now() - wall_start).count();
  Xdotool("keyup KP_Up");
  std::printf("the program in the duel for %d s: %.2f s of processor time, %.1f%% of one core\n",
              PlaySeconds, play, 100.0 * play / wall);
  // VmHWM is the peak since the process started, menu included. These lines must be read before
  // the process is stopped.
  std::printf("  resident memory in the duel: %s, peak %s, %s threads\n",
              StatusLine(pid, "VmRSS").c_str(), StatusLine(pid, "VmHWM").c_str(),
              StatusLine(pid, "Threads").c_str());
  Stop(pid);  // SIGTERM ends the session
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kesh = argc > 1 ? argv[1] : DefaultKesh();
  const pid_t xvfb = StartXvfb();
  if (xvfb < 0) {
    std::fprintf(stderr, "window_bench: Xvfb did not start\n");
    return 1;
  }
  std::printf("under Xvfb %s, 1280x1024\n", std::getenv("DISPLAY"));
  // A failure here is only printed, so the real program is still measured and the exit status
  // stays 0.
  try {
    MeasurePacing();
  } catch (const std::exception& failure) {
    std::printf("pacing: %s\n", failure.what());
  }
  MeasureProgram(kesh);
  Stop(xvfb);
  return 0;
}
