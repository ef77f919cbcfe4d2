// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The game core's hot paths, through an outputs sink that does nothing.
#include "game/game.h"
#include "support/null_outputs.h"

#include <benchmark/benchmark.h>

namespace {

void LoadGame(benchmark::State& state) {
    NullOutputs out;
    game::Game g(out);
    g.random.RandomState = 1;
    for (auto _ : state) {
        g.LoadGame(static_cast<std::int32_t>(state.range(0)));
        benchmark::DoNotOptimize(g.board);
    }
}
BENCHMARK(LoadGame)->Arg(10)->Arg(99);

// A board without mines: one press floods all 100 cells, 100 levels deep.
void FloodWholeBoard(benchmark::State& state) {
    NullOutputs out;
    game::Game g(out);
    g.MineCountText = "0";
    for (auto _ : state) {
        state.PauseTiming();
        g.LoadGame(0);
        state.ResumeTiming();
        g.Image1MouseDown(game::MouseButton::Left, 0, 0);
        benchmark::DoNotOptimize(g.board);
    }
}
BENCHMARK(FloodWholeBoard);

} // namespace

BENCHMARK_MAIN();
