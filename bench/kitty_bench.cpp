// The duel in a terminal that is a VGA (kitty, under Xvfb with its software
// renderer) against the window host on the same display: the processor time of the
// program in play, and what the terminal is sent per refresh and per picture. The
// two run in turn, several times, with the same keys held. Prints figures; fails on
// none.
//
//   kitty_bench [KESH_BINARY] [ROUNDS]   (default: the kesh of this build, 5 rounds)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.h"

namespace {

using bench_support::DefaultKesh;
using bench_support::Spawn;
using bench_support::StartXvfb;
using bench_support::Stop;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each second of play holds one direction key for 700 ms and Space for 300 ms, so 10 gives five
// turns up and five down. The xdotool calls take time on top, which is why the shares use the
// measured wall time and not this number.
constexpr int PlaySeconds = 10;
constexpr double RefreshHz = 25'175'000.0 / (800.0 * 449.0);

// The arguments pass through the shell, so a name with a space needs its own quotes. The result is
// the raw status of system(), fit only for comparison with 0.
int Xdotool(const std::string& args) {
  return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
}

// A file that cannot be opened reads as empty text. The polling below relies on that while the
// typescript is not there yet, and ProcessCpuSeconds when a process has gone.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// User plus system time, fields 14 and 15 of the stat line, turned from clock ticks into seconds.
// Children that still run are not in it. A process that no longer exists gives 0, which RunInKitty
// uses to see that kesh has ended.
double ProcessCpuSeconds(pid_t pid) {
  const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (text.empty()) return 0;
  // Field 2 is the program's name in parentheses and may itself hold spaces or parentheses.
  // Cutting after the last one, and the space behind it, makes the first word read field 3, where
  // the loop starts counting.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The keys of play: up, down, and Space now and then, so that everything moves.
double Play(pid_t pid, double* wall_seconds) {
  const double start = ProcessCpuSeconds(pid);
  const auto wall_start = Clock::now();
  for (int second = 0; second < PlaySeconds; ++second) {
    const char* key = second % 2 == 0 ? "KP_Up" : "KP_Down";
    Xdotool(std::string("keydown ") + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Xdotool(std::string("keyup ") + key);
    Xdotool("keydown space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Xdotool("keyup space");
  }
  *wall_seconds = std::chrono::duration<double>(Clock::now() - wall_start).count();
  return ProcessCpuSeconds(pid) - start;
}

// `ok` stays false when a step of the start fails, and main then drops the round. Bytes and
// pictures cover the play alone, not the start.
struct TerminalRound {
  bool ok = false;
  double kesh_cpu = 0, kitty_cpu = 0, wall = 0;
  std::size_t bytes = 0, pictures = 0;
};

TerminalRound RunInKitty(const std::string& kesh, const std::string& issue,
                         const std::string& scratch) {
  TerminalRound round;
  const std::string typescript = scratch + "/typescript", pid_file = scratch + "/pid";
  // The rounds share one scratch folder. A typescript left from the last round would satisfy the
  // waits below at once, and its pid file would name a process that has ended.
  fs::remove(typescript);
  fs::remove(pid_file);
  // The shell writes its own pid, then exec puts kesh in its place under the same pid. The file
  // therefore names kesh itself, not the shell or `script`.
  const std::string command =
      "sh -c 'echo $$ > " + pid_file + "; exec " + kesh + " --terminal --fresh'";
  const pid_t kitty = Spawn(
      {"kitty", "--config", "NONE", "-o", "remember_window_size=no", "-o",
       "initial_window_width=100c", "-o", "initial_window_height=30c", "--class", "kesh-bench",
       "script", "-q", "-f", "-c", command, typescript},
      issue,
      {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"HOME", scratch}, {"KITTY_CONFIG_DIRECTORY", scratch}});
  // Keys sent later go to whichever window has the focus, so it is set first. Text from kesh in
  // the typescript also proves that the pid file is written, since the echo comes before the exec.
  if (Xdotool("search --sync --onlyvisible --class kesh-bench windowfocus --sync") != 0 ||
      !WaitFor([&] { return ReadFile(typescript).find("Editorial") != std::string::npos; })) {
    Stop(kitty);
    return round;
  }
  const pid_t pid = static_cast<pid_t>(std::stol(ReadFile(pid_file)));
  Xdotool("key --delay 100 v i r u s space");
  // In kitty's graphics protocol a=T sends an image and shows it, so play is measured only after a
  // picture has gone out.
  if (!WaitFor([&] { return ReadFile(typescript).find("a=T,i=1302") != std::string::npos; })) {
    Stop(kitty);
    return round;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The typescript keeps growing from the start of the program; this offset cuts off what came
  // before play.
  const std::size_t before = ReadFile(typescript).size();
  const double kitty_before = ProcessCpuSeconds(kitty);
  round.kesh_cpu = Play(pid, &round.wall);
  round.kitty_cpu = ProcessCpuSeconds(kitty) - kitty_before;
  const std::string played = ReadFile(typescript).substr(before);
  round.bytes = played.size();
  // ESC [ c asks a terminal for its device attributes; each one among the played bytes is counted
  // as one picture.
  round.pictures = Count(played, "\x1b[c");
  Xdotool("key Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Xdotool("key Escape");
  WaitFor([&] { return ProcessCpuSeconds(pid) == 0; }, 5);
  Stop(kitty);
  round.ok = true;
  return round;
}

struct WindowRound {
  bool ok = false;
  double kesh_cpu = 0, wall = 0;
};

// Spawn's pid is kesh's own here, so no pid file is needed. There is no typescript to watch
// either, so fixed pauses take the place of the waits.
WindowRound RunInWindow(const std::string& kesh, const std::string& issue) {
  WindowRound round;
  const pid_t pid = Spawn({kesh, "--window", "--fresh"}, issue);
  if (Xdotool("search --sync --onlyvisible --name 'KESH Magazine' windowfocus --sync") != 0) {
    Stop(pid);
    return round;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Xdotool("key --delay 100 v i r u s space");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  round.kesh_cpu = Play(pid, &round.wall);
  Stop(pid);
  round.ok = true;
  return round;
}

struct Summary {
  double median, low, high;
};
// Takes a copy, since it sorts. An even count averages the middle two: 4, 1, 3, 2 gives 2.5.
Summary Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return {0, 0, 0};
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  // The programs are started in the issue folder, where a relative path from the command line
  // would no longer lead to the binary.
  const std::string kesh = fs::absolute(argc > 1 ? argv[1] : DefaultKesh()).string();
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string issue = std::string(KESH_SOURCE_DIR) + "/issue";
  char pattern[] = "/tmp/kesh-kitty-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string scratch = pattern;
  const pid_t xvfb = StartXvfb();
  if (xvfb < 0) {
    std::fprintf(stderr, "kitty_bench: Xvfb did not start\n");
    return 1;
  }
  std::printf(
      "under Xvfb %s, 1280x1024; %d s of play per run, keypad 8 and 2 held in turn, "
      "Space now and then\n",
      std::getenv("DISPLAY"), PlaySeconds);
  std::vector<double> terminal_cpu, kitty_cpu, window_cpu, per_refresh, per_picture, rate;
  // A round where a program did not start is run again, a few times at most.
  for (int i = 0; static_cast<int>(terminal_cpu.size()) < rounds && i < rounds + 3; ++i) {
    const TerminalRound t = RunInKitty(kesh, issue, scratch);
    const WindowRound w = RunInWindow(kesh, issue);
    // One failure drops both halves, so the lists stay equally long and each entry compares runs
    // of the same round.
    if (!t.ok || !w.ok) {
      std::printf("round %d: %s did not start\n", i + 1, t.ok ? "the window" : "kitty");
      continue;
    }
    // Play that took 10.5 s spans about 736 refreshes, so 73,600 bytes would come to 100 per
    // refresh.
    const double refreshes = t.wall * RefreshHz;
    terminal_cpu.push_back(100.0 * t.kesh_cpu / t.wall);
    kitty_cpu.push_back(100.0 * t.kitty_cpu / t.wall);
    window_cpu.push_back(100.0 * w.kesh_cpu / w.wall);
    per_refresh.push_back(static_cast<double>(t.bytes) / refreshes);
    per_picture.push_back(t.pictures ? static_cast<double>(t.bytes) / t.pictures : 0);
    rate.push_back(static_cast<double>(t.pictures) / t.wall);
    std::printf(
        "round %d: in kitty kesh %.1f%% of a core (kitty %.1f%%), %zu bytes, %zu pictures"
        " in %.1f s; in the window kesh %.1f%%\n",
        i + 1, terminal_cpu.back(), kitty_cpu.back(), t.bytes, t.pictures, t.wall,
        window_cpu.back());
  }
  Stop(xvfb);
  fs::remove_all(scratch);
  if (terminal_cpu.empty()) return 1;
  auto line = [](const char* what, const std::vector<double>& values, const char* unit) {
    const Summary s = Summarise(values);
    std::printf("  %-40s median %8.1f%s  range %.1f to %.1f\n", what, s.median, unit, s.low,
                s.high);
  };
  std::printf("over %zu rounds:\n", terminal_cpu.size());
  line("kesh in kitty, processor", terminal_cpu, "%");
  line("kesh in the window, processor", window_cpu, "%");
  line("kitty itself, processor", kitty_cpu, "%");
  line("bytes to the terminal per refresh", per_refresh, "");
  line("bytes per picture sent", per_picture, "");
  line("pictures sent per second", rate, "");
  // The ratio of the two medians, not the median of the rounds' ratios.
  const double ratio = Summarise(terminal_cpu).median / Summarise(window_cpu).median;
  std::printf("  processor of kesh in kitty against the window: %.2f times\n", ratio);
  return 0;
}
