// Headless play without pacing: frames per second of the frame loop with all its
// drawing, while both ships move and fire.
#include <benchmark/benchmark.h>

#include "dispatch/program.h"
#include "game/game.h"
#include "game/game_state.h"
#include "machine/host.h"
#include "support/play.h"

namespace {

void BM_GameFrame(benchmark::State& state) {
  testing_support::RetraceTicks host;
  machine::AttachHost(&host);
  testing_support::StartPlay();
  // Up and down with Space between, so that the ship, the enemy and both missiles
  // are all moving most of the time.
  const std::uint8_t pattern[] = {0x48, 0x48, 0x39, 0x50, 0x50, 0x39, 0x4D, 0x4B};
  std::uint64_t frame = 0;
  for (auto _ : state) {
    machine::KeyPress(pattern[(frame / 16) % sizeof pattern], 0);
    benchmark::DoNotOptimize(kesh::GameFrame());
    // A new game before either ship can be destroyed and stop moving.
    if (++frame % 150 == 0) {
      state.PauseTiming();
      testing_support::StartPlay();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  machine::AttachHost(nullptr);
}

}  // namespace

BENCHMARK(BM_GameFrame);
BENCHMARK_MAIN();
