// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Hall of Fame on a score file of a million lines: reading and splitting it, and opening
// the window on it (reading, rebuilding the table, laying out and painting), offscreen.
// Budgets: opening the window stays under one second, and the memory it takes at its peak
// under three times the file's size. And what a win and a clearing cost, flushed to the disk.
#include "budget.h"

#include "scores/scorefile.h"
#include "scores/scorelines.h"
#include "scores/tscore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int Lines = 1'000'000;

// A program folder whose score file holds a million wins of varied names and lengths.
const QTemporaryDir& Folder() {
    static const QTemporaryDir dir = [] {
        QTemporaryDir d;
        QFile file(d.path() + "/KestrimoInI.txt");
        if (file.open(QIODevice::WriteOnly)) {
            QByteArray bytes;
            bytes.reserve(Lines * 36);
            for (int i = 0; i < Lines; ++i) {
                bytes += "PLAYER\xC9" + QByteArray::number(i % 100'000) + "|14/12/2024| " +
                         QByteArray::number(i % 100).rightJustified(2, '0') + ":" +
                         QByteArray::number(i % 60).rightJustified(2, '0') + "|" +
                         QByteArray::number(i % 100) + "\r\n";
            }
            file.write(bytes);
        }
        return d;
    }();
    return dir;
}

// A field of /proc/self/status, in bytes ("VmRSS", "VmHWM").
double StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ':', 0) == 0)
            return std::stod(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// The memory the first opening takes, from the resident size before it to the peak during it
// (the kernel's high-water mark, reset just before). Runs first, in a heap nothing has grown.
void HallOfFameMemoryOnMillionLines(benchmark::State& state) {
    const QString folder = Folder().path() + '/';
    const double fileBytes = static_cast<double>(QFileInfo(folder + "KestrimoInI.txt").size());
    for (auto _ : state) {
        malloc_trim(0);
        const double before = StatusBytes("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5"; // resets VmHWM
        {
            scores::TScore score([&folder] { return folder; });
            score.show();
            QCoreApplication::processEvents();
            score.repaint();
            const double peak = std::max(StatusBytes("VmHWM"), StatusBytes("VmRSS"));
            state.counters["file_MiB"] = fileBytes / (1 << 20);
            state.counters["peak_MiB"] = (peak - before) / (1 << 20);
            state.counters["held_MiB"] = (StatusBytes("VmRSS") - before) / (1 << 20);
            state.counters["peak_per_file"] = (peak - before) / fileBytes;
            score.hide();
            QCoreApplication::processEvents();
        }
    }
}
BENCHMARK(HallOfFameMemoryOnMillionLines)->Iterations(1)->Unit(benchmark::kMillisecond);

void ReadMillionLines(benchmark::State& state) {
    const QString path = Folder().path() + "/KestrimoInI.txt";
    for (auto _ : state) {
        const scores::ScoreLines lines = scores::ScoreLines::read(path);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(ReadMillionLines)->Unit(benchmark::kMillisecond);

void OpenHallOfFameOnMillionLines(benchmark::State& state) {
    const QString folder = Folder().path() + '/';
    scores::TScore score([&folder] { return folder; });
    for (auto _ : state) {
        score.show();
        QCoreApplication::processEvents(); // the reading, queued by the showing
        score.repaint();                   // lays out and paints the rows in view
        state.PauseTiming();
        if (score.model()->rowCount() != Lines)
            state.SkipWithError("the table does not hold every line");
        score.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenHallOfFameOnMillionLines)->Unit(benchmark::kMillisecond);

// A win's line, and a clearing, written to a score file and flushed to the disk, in a folder
// of the current one: run from the build folder, on the disk a program folder is on (/tmp may
// be in memory, where a flush costs nothing).
void WinWrittenToTheDisk(benchmark::State& state) {
    const QTemporaryDir dir(QDir::currentPath() + "/kestrimo-bench-XXXXXX");
    scores::ScoreFile file;
    file.createIfMissing(dir.path() + '/');
    for (auto _ : state)
        file.appendLine("PLAYER|14/12/2024| 01:23|10");
}
BENCHMARK(WinWrittenToTheDisk)->Unit(benchmark::kMillisecond);

void ClearingWrittenToTheDisk(benchmark::State& state) {
    const QTemporaryDir dir(QDir::currentPath() + "/kestrimo-bench-XXXXXX");
    scores::ScoreFile file;
    file.createIfMissing(dir.path() + '/');
    for (auto _ : state) {
        state.PauseTiming();
        file.appendLine("PLAYER|14/12/2024| 01:23|10");
        state.ResumeTiming();
        file.clear();
    }
}
BENCHMARK(ClearingWrittenToTheDisk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::BudgetReporter reporter;
    bench::RunInApplication(argc, argv, reporter);

    std::printf("\n");
    const auto* open = reporter.find("OpenHallOfFameOnMillionLines");
    const auto openMs = open ? std::make_unique<double>(open->ms) : nullptr;
    bench::PrintBudget("Hall of Fame opened on 1,000,000 lines", openMs.get(), 1000, "ms");
    const auto* memory = reporter.find("HallOfFameMemoryOnMillionLines");
    const auto ratio = memory && memory->counters.count("peak_per_file")
                           ? std::make_unique<double>(memory->counters.at("peak_per_file"))
                           : nullptr;
    bench::PrintBudget("its memory at the peak, per byte of the file", ratio.get(), 3, "x");
    return 0;
}
