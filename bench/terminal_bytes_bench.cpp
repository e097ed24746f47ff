// What the terminal host writes to the terminal for one key, through a pseudo-terminal
// of 80x25 with TERM=xterm-256color, beside the cells the key changed on the screen.
// The figures are the counters; the times are mostly the wait for the output to end.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/interactive.h"

namespace {

namespace fs = std::filesystem;

// A folder with a long article 1.1, made once.
const std::string& ArticleFolder() {
  static const std::string folder = [] {
    std::string pattern = (fs::temp_directory_path() / "kesh-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    // Prose-like lines of varied words and lengths, so that a page shares little with
    // the next.
    static const char* const Words[] = {"the",    "memory", "screen", "of",   "a",     "program",
                                        "writes", "bytes",  "into",   "DOS",  "video", "segment",
                                        "and",    "reads",  "keys",   "from", "BIOS",  "interrupt"};
    std::ofstream out(pattern + "/article.1_1", std::ios::binary);
    std::uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
      std::string line;
      const std::size_t length = 20 + (seed >> 16) % 56;
      while (line.size() < length) {
        seed = seed * 1103515245 + 12345;
        line += std::string(Words[(seed >> 16) % std::size(Words)]) + " ";
      }
      out << line.substr(0, 76) << "\r\n";
    }
    return pattern;
  }();
  return folder;
}

// kesh in a child on a pseudo-terminal; what it writes is read here.
class KeshOnPty {
 public:
  KeshOnPty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
      if (::chdir(ArticleFolder().c_str()) != 0) ::_exit(127);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LANG", "C.UTF-8", 1);
      ::unsetenv("ESCDELAY");
      std::string error;
      ::_exit(app::RunInTerminal(app::Options{}, &error));
    }
    first_screen_bytes_ = Settle();
  }

  ~KeshOnPty() {
    Send("\x1b\x1b\x1b");  // back from wherever it is, then out
    Settle(1000);
    ::close(master_);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }

  std::size_t first_screen_bytes() const { return first_screen_bytes_; }

  void Send(const std::string& bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::abort();
  }

  // Reads until the terminal has been quiet for `quiet_ms`, once the first bytes came
  // (or a second passed without any); the number of bytes read.
  std::size_t Settle(int quiet_ms = 30) {
    std::size_t total = 0;
    char buffer[65536];
    for (int wait_ms = 1000;; wait_ms = quiet_ms) {
      pollfd input{master_, POLLIN, 0};
      if (::poll(&input, 1, wait_ms) <= 0) break;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
    return total;
  }

 private:
  int master_ = -1;
  pid_t child_ = -1;
  std::size_t first_screen_bytes_ = 0;
};

// The cells that each of `count` presses of `key` changes, after `before`, averaged.
double ChangedCells(const std::string& before, const std::string& key, int count) {
  const fs::path snaps = fs::path(ArticleFolder()) / "snaps";
  std::string script = before + " snap:k0";
  for (int i = 1; i <= count; ++i) script += " " + key + " snap:k" + std::to_string(i);
  const fs::path here = fs::current_path();
  fs::current_path(ArticleFolder());
  app::HeadlessRequest request{script, snaps.string(), false};
  std::string error;
  app::RunHeadless(request, &error);
  fs::current_path(here);
  auto screen = [&](int i) {
    std::ifstream in(snaps / ("k" + std::to_string(i) + ".screen"), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  long changed = 0;
  std::vector<char> previous = screen(0);
  for (int i = 1; i <= count; ++i) {
    const std::vector<char> now = screen(i);
    for (std::size_t cell = 0; cell + 1 < now.size(); cell += 2) {
      changed += now[cell] != previous[cell] || now[cell + 1] != previous[cell + 1];
    }
    previous = now;
  }
  fs::remove_all(snaps);
  return static_cast<double>(changed) / count;
}

void MeasureKey(benchmark::State& state, const std::string& setup_keys,
                const std::string& setup_bytes, const std::string& key,
                const std::string& key_bytes) {
  KeshOnPty kesh;
  if (!setup_bytes.empty()) {
    kesh.Send(setup_bytes);
    kesh.Settle();
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    kesh.Send(key_bytes);
    bytes += kesh.Settle();
  }
  const double keys = static_cast<double>(state.iterations());
  const double cells = ChangedCells(setup_keys, key, static_cast<int>(state.iterations()));
  state.counters["bytes_per_key"] = static_cast<double>(bytes) / keys;
  state.counters["cells_changed_per_key"] = cells;
  state.counters["bytes_per_changed_cell"] =
      cells > 0 ? static_cast<double>(bytes) / keys / cells : 0;
}

// The whole first screen, for scale: what a full repaint costs.
void BM_TerminalFirstScreen(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    KeshOnPty kesh;
    bytes += kesh.first_screen_bytes();
  }
  state.counters["bytes_per_screen"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.counters["cells"] = 2000;
}

// Arrow keys as a terminal in application cursor mode sends them; PgDn as xterm does.
void BM_TerminalItemMove(benchmark::State& state) {
  MeasureKey(state, "", "", "down", "\x1bOB");
}
void BM_TerminalCategoryChange(benchmark::State& state) {
  MeasureKey(state, "", "", "right", "\x1bOC");
}
void BM_TerminalPageDown(benchmark::State& state) {
  MeasureKey(state, "enter", "\r", "pgdn", "\x1b[6~");
}
void BM_TerminalLineDown(benchmark::State& state) {
  MeasureKey(state, "enter", "\r", "down", "\x1bOB");
}

}  // namespace

BENCHMARK(BM_TerminalFirstScreen)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalItemMove)->Iterations(42)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalCategoryChange)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalPageDown)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalLineDown)->Iterations(40)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
