// The Hall of Fame on a score file of a million lines: reading and splitting it, and opening
// the window on it (reading, rebuilding the table, laying out and painting), offscreen.
// Budget: opening the window stays under one second.
#include "scores/scorelines.h"
#include "scores/tscore.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void ReadMillionLines(benchmark::State& state) {
    const QString path = Folder().path() + "/KestrimoInI.txt";
    for (auto _ : state) {
        const scores::ScoreLines lines = scores::ScoreLines::Read(path);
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
