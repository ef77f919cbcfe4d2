// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A long session through the real main window, offscreen, with the system's sound output: ten
// thousand games (KESTRIMO_SOAK_GAMES sets fewer), each begun by another of the commands that
// start one, and won, lost or abandoned. A win every ten games, its name answered, its Hall of
// Fame closed. Afterwards the score file holds exactly one line per win, in order, and the
// memory taken after the first hundred games has not grown.
#include "app/tform1.h"
#include "app/widgets.h"
#include "support/dialogs.h"
#include "support/main_window.h"
#include "support/play.h"

#include "scores/scorelines.h"
#include "scores/tscore.h"

#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

// The same boards at every run.
std::chrono::system_clock::time_point FixedInstant() {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(86'399'000));
}

// What the process holds: resident memory, and the part of the heap in use, in kB.
struct Memory {
    long residentKb = 0;
    long heapKb = 0;

    static Memory Now() {
        Memory now;
        QFile status("/proc/self/status");
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    now.residentKb = line.mid(6).trimmed().split(' ').first().toLong();
#if !defined(__SANITIZE_ADDRESS__)
        const struct mallinfo2 heap = mallinfo2();
        now.heapKb = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
#endif
        return now;
    }
    Memory operator-(const Memory& other) const {
        return {residentKb - other.residentKb, heapKb - other.heapKb};
    }
};

// Growth allowed between the hundredth game and the last. Some is by design: the score file
// that the Hall of Fame reads grows by a line a win. Some is Qt's: offscreen, each activation of
// a window keeps a signal connection (about 100 bytes; not so on xcb under a window manager),
// and every win activates the Hall of Fame. Measured over ten thousand games: +0.9 MB resident,
// +0.35 MB in use. A leak of a hundred bytes a game would pass the second limit.
constexpr long ResidentToleranceKb = 3 * 1024;
constexpr long HeapToleranceKb = 1024;

} // namespace

class SoakTest : public QObject, public MainWindowFixture {
    Q_OBJECT

private slots:
    void init() {
        begin();
        folder->addSkin("Default");
        folder->addSkin("Nuit", 100);
    }
    void cleanup() { end(); }

    void tenThousandGames() {
        const int games = qEnvironmentVariableIsSet("KESTRIMO_SOAK_GAMES")
                              ? qEnvironmentVariableIntValue("KESTRIMO_SOAK_GAMES")
                              : 10'000;
        std::vector<int> winCounts; // the mine count of each win, in order
        int mineCount = 10;
        app::Environment env = environment(nullptr, FixedInstant);
        env.scores.askName = [&](QWidget* parent) {
            winCounts.push_back(mineCount);
            const QString name = QString("j%1").arg(winCounts.size());
            // Every hundredth name is typed into the real prompt.
            if (winCounts.size() % 100 != 1)
                return name;
            AnswerNextDialog<QInputDialog>([name](QInputDialog* prompt) {
                prompt->setTextValue(name);
                prompt->accept();
            });
            return scores::AskName(parent);
        };
        const auto* hallOfFame = new play::CloseOnShow(&makeWindow(env).hallOfFame());
        QVERIFY(showWindow(Shown::Active));
        QAction* skins[] = {form->Peaux->actions()[0], form->Peaux->actions()[1]};

        // Every way to start a new game, in turn.
        const std::vector<std::function<void(int game)>> commands = {
            [&](int) { form->New->trigger(); },
            [&](int) { form->New2->trigger(); },
            [&](int) { form->Jeu->click(); },
            [&](int) { QTest::mouseClick(form->Jeu2, Qt::LeftButton); },
            [&](int) { QTest::keyClick(form.get(), Qt::Key_Return); },
            [&](int) {
                // A shortcut needs the window active. Offscreen, no window manager gives the
                // focus back to it when a dialog closes, so the test does.
                form->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(form.get()));
                QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
            },
            [&](int game) { skins[game / 8 % 2]->trigger(); },
            [&](int game) {
                // The mine-count prompt, answered with a count of 8 to 12.
                mineCount = 8 + game / 8 % 5;
                AnswerNextDialog<QInputDialog>([&](QInputDialog* prompt) {
                    prompt->setTextValue(QString::number(mineCount));
                    prompt->accept();
                });
                form->Perso->trigger();
            },
        };

        Memory warmedUp;
        for (int game = 0; game < games; ++game) {
            commands[game % commands.size()](game);
            if (form->game().CountUncovered() != 0 || !form->Image1->pressesEnabled())
                QFAIL(qPrintable(QString("game %1 did not start").arg(game)));
            const int outcome = game % 10;
            if (outcome == 0) {
                play::Win(*form);
                QCOMPARE(hallOfFame->shown, static_cast<int>(winCounts.size()));
            } else {
                // A flag set and taken away, a cell or two, then a mine, or a new game.
                press(Qt::RightButton, outcome, 9 - outcome);
                press(Qt::RightButton, outcome, 9 - outcome);
                press(Qt::RightButton, 9 - outcome, outcome);
                press(Qt::MiddleButton, 5, 5);
                press(Qt::LeftButton, outcome, outcome);
                if (outcome % 2 == 1)
                    play::Lose(*form);
            }
            if (game == 99)
                warmedUp = Memory::Now();
        }
        QCOMPARE(errors, QStringList{});
        // "Montrer Scores" shows every win.
        form->Scores->trigger();
        QCOMPARE(hallOfFame->shown, static_cast<int>(winCounts.size()) + 1);
        QCOMPARE(form->hallOfFame().model()->rowCount(), static_cast<int>(winCounts.size()));

        // One line per win, in order, whole.
        const scores::ScoreLines lines =
            scores::ScoreLines::read(folder->path() + scores::ScoreFile::fileName());
        QCOMPARE(winCounts.size(), static_cast<size_t>((games + 9) / 10));
        QCOMPARE(lines.size(), static_cast<qsizetype>(winCounts.size()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpression line(QString("^J%1\\|[^|]+\\| \\d\\d:\\d\\d\\|%2$")
                                              .arg(i + 1)
                                              .arg(winCounts[static_cast<size_t>(i)]));
            QVERIFY2(line.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        }

#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer holds freed memory back, so memory grows by design; its leak
        // checker reports what would be lost instead.
        Q_UNUSED(warmedUp);
#else
        if (games >= 1000) {
            const Memory grown = Memory::Now() - warmedUp;
            qInfo("after %d games, %+ld kB resident, %+ld kB in use", games, grown.residentKb,
                  grown.heapKb);
            QVERIFY2(grown.residentKb <= ResidentToleranceKb,
                     qPrintable(QString::number(grown.residentKb)));
            QVERIFY2(grown.heapKb <= HeapToleranceKb, qPrintable(QString::number(grown.heapKb)));
        }
#endif
    }
};

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
