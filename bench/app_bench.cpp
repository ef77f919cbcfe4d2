// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's own budgets, offscreen, on the shipped skins:
// - a press that floods the whole board (no mines), from the mouse event to the repainted
//   board picture, under 1 ms;
// - a skin switch (free, load the twelve tiles, new game, repaint), under 5 ms.
// The press arrives as Qt delivers it: a QMouseEvent sent to the board widget, through the
// application's event filters.
#include "app/boardview.h"
#include "app/tform1.h"
#include "budget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Sound is not part of these budgets: it plays on the sound server, through the sound module.
class SilentSound : public sound::SoundOutput {
public:
    void play(const QString&) override {}
};

// The main window in a program folder that holds copies of the shipped skins, shown.
class Window {
public:
    Window() {
        const QDir shipped(QStringLiteral(KESTRIMO_SHIPPED_SKINS));
        for (const QString& skin : shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDir(m_dir.path()).mkpath(skin);
            for (const QString& file : QDir(shipped.filePath(skin)).entryList(QDir::Files))
                QFile::copy(shipped.filePath(skin + '/' + file),
                            m_dir.path() + '/' + skin + '/' + file);
        }
        app::Environment env;
        const QString folder = m_dir.path() + '/';
        env.programDir = [folder] { return folder; };
        env.sound = &m_sound;
        form = std::make_unique<app::TForm1>(std::move(env));
        form->show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<app::TForm1> form;

private:
    QTemporaryDir m_dir;
    SilentSound m_sound;
};

void Press(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

void SetPercentiles(benchmark::State& state, const std::vector<double>& samplesUs) {
    state.counters["p50_us"] = bench::Percentile(samplesUs, 50);
    state.counters["p99_us"] = bench::Percentile(samplesUs, 99);
    state.counters["max_us"] = bench::Percentile(samplesUs, 100);
}

void FloodPressToPicture(benchmark::State& state) {
    Window window;
    app::TForm1& form = *window.form;
    app::BoardView* board = form.Image1;
    // More mines counted than the board has cells, on a board without mines: the flood uncovers
    // all 100 cells and never wins, as the name prompt and the Hall of Fame that would follow
    // are no part of this budget, and would wait for a player.
    form.game().MineCountText = std::string("101");
    std::vector<double> samples;
    for (auto _ : state) {
        form.LoadGame(0);
        board->repaint();
        const auto start = Clock::now();
        Press(board, QPointF(5, 5));
        board->repaint();
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e6);
        if (form.game().CountUncovered() != 100) {
            state.SkipWithError("the press did not uncover the whole board");
            break;
        }
    }
    SetPercentiles(state, samples);
}
BENCHMARK(FloodPressToPicture)->UseManualTime()->Unit(benchmark::kMicrosecond);

void SkinSwitch(benchmark::State& state) {
    Window window;
    app::TForm1& form = *window.form;
    const QList<QAction*> items = form.Peaux->actions();
    if (items.size() < 2) {
        state.SkipWithError("fewer than two skins");
        return;
    }
    std::vector<double> samples;
    qsizetype next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        items[next++ % items.size()]->trigger();
        form.repaint();
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e6);
        if (!form.skin().image(game::Tile::Cases)) {
            state.SkipWithError("the skin did not load");
            break;
        }
    }
    SetPercentiles(state, samples);
}
BENCHMARK(SkinSwitch)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    bench::BudgetReporter reporter;
    bench::RunInApplication(argc, argv, reporter);

    const auto ms = [&](const char* name, const char* counter) -> std::unique_ptr<double> {
        const auto* result = reporter.find(name);
        if (!result || !result->counters.count(counter))
            return nullptr;
        return std::make_unique<double>(result->counters.at(counter) / 1e3);
    };
    // Judged on the median press: on a loaded machine the slowest ones are the scheduler's
    // time slices given to other programs (p99 and max are in the table).
    std::printf("\n");
    const auto flood = ms("FloodPressToPicture", "p50_us");
    bench::PrintBudget("flood press to repainted picture (median)", flood.get(), 1, "ms");
    const auto skin = ms("SkinSwitch", "p50_us");
    bench::PrintBudget("skin switch: free, load, new game, repaint (median)", skin.get(), 5, "ms");
    return 0;
}
