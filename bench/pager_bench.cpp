// The pager's worst keys on a full article of short lines: every move to a line
// scans the text from its start. Also the load of that file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dispatch/program.h"
#include "machine/host.h"
#include "reader_state/menu_state.h"
#include "viewer/article_loader.h"
#include "viewer/pager.h"

namespace {

// Feeds the pager a fixed list of keys, then Esc.
class KeyFeed : public machine::Host {
 public:
  std::vector<std::uint8_t> keys;
  std::size_t next = 0;
  void AwaitKey() override {
    // Once the list is used up every further wait gets Esc, so ViewText is not left waiting for a
    // key.
    const std::uint8_t key = next < keys.size() ? keys[next++] : machine::scan::Esc;
    machine::KeyPress(key, 0);
    machine::KeyRelease(key);
  }
  // Reports the refresh as passed without sleeping, so the display's pace stays out of the times.
  void AwaitRetrace() override { machine::RefreshPassed(); }
};

// 65,520 bytes of lines of 8 characters: 6,552 lines.
void PrepareArticle() {
  // The process stays in the new folder and the program stays loaded, so the benchmarks share one
  // setup, whichever runs first.
  static bool ready = false;
  if (ready) return;
  char dir[] = "/tmp/kesh-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) std::abort();
  std::string text;
  while (text.size() + 10 <= 65520) text += "a line..\r\n";
  // The unnamed stream closes at the end of this statement, so the whole file is written before
  // anything loads it.
  std::ofstream("article.1_1", std::ios::binary) << text;
  machine::PowerOn();
  kesh::LoadProgram();
  ready = true;
}

// The article is loaded once, outside the timed loop. An item is one key of the list; the closing
// Esc is timed but not counted.
void Page(benchmark::State& state, std::vector<std::uint8_t> keys) {
  PrepareArticle();
  KeyFeed feed;
  machine::AttachHost(&feed);
  if (!kesh::LoadArticle()) std::abort();
  for (auto _ : state) {
    feed.keys = keys;
    feed.next = 0;
    kesh::ViewText(kesh::ArticleBuffer, kesh::ArticleTextEnd);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
  // The feed is local to this function, so it is detached before it goes out of scope.
  machine::AttachHost(nullptr);
}

std::vector<std::uint8_t> Repeat(std::vector<std::uint8_t> pattern, int times) {
  std::vector<std::uint8_t> keys;
  for (int i = 0; i < times; ++i) keys.insert(keys.end(), pattern.begin(), pattern.end());
  return keys;
}

// 500 pairs make 1000 keys, as many as BM_Home sends. Each End returns to the bottom, so Up is
// measured from there every time.
void BM_EndThenUp(benchmark::State& state) {
  Page(state, Repeat({machine::scan::End, machine::scan::Up}, 500));
}
void BM_PgUpFromTheEnd(benchmark::State& state) {
  Page(state, Repeat({machine::scan::End, machine::scan::PgUp}, 500));
}
void BM_Home(benchmark::State& state) {
  Page(state, Repeat({machine::scan::Home}, 1000));
}

void BM_LoadArticle(benchmark::State& state) {
  PrepareArticle();
  for (auto _ : state) {
    if (!kesh::LoadArticle()) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * 65520);
}

}  // namespace

BENCHMARK(BM_EndThenUp);
BENCHMARK(BM_PgUpFromTheEnd);
BENCHMARK(BM_Home);
BENCHMARK(BM_LoadArticle);
BENCHMARK_MAIN();
