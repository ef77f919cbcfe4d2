// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/boardview.h"
#include "app/tform1.h"
#include "framework/guard.h"
#include "support/play.h"
#include "support/skin_fixture.h"

#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

// The real main window in a test: a program folder of its own in a temporary directory, the
// sounds it plays recorded, the error box's texts captured, and the window built on them. A
// test class derives from it beside QObject, calls begin() before each test and end() after.
class MainWindowFixture {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    enum class Shown { Exposed, Active };

    MainWindowFixture() = default;
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;
    ~MainWindowFixture() { end(); }

protected:
    std::unique_ptr<ProgramFolder> folder; // empty: each test adds the skins it needs
    RecordingSound sound;
    QStringList errors; // what the error box showed, in order
    std::unique_ptr<app::TForm1> form;

    // A new, empty program folder, nothing recorded, and the error box captured.
    void begin() {
        form.reset();
        folder = std::make_unique<ProgramFolder>();
        sound.played.clear();
        errors.clear();
        framework::SetErrorBoxHandler([this](const QString& text) { errors << text; });
    }
    // The window goes before its folder, and the error box is the program's again.
    void end() {
        form.reset();
        framework::SetErrorBoxHandler(nullptr);
        folder.reset();
    }

    // The window's world: this program folder, the given sound output (nullptr: the system's,
    // as the program has it) and clock.
    app::Environment environment(sound::SoundOutput* output,
                                 Clock now = std::chrono::system_clock::now) const {
        app::Environment env;
        env.programDir = [this] { return folder->path(); };
        env.sound = output;
        env.now = std::move(now);
        return env;
    }

    // Builds the window without showing it, for a test that watches a part of it first.
    app::TForm1& makeWindow(const app::Environment& env) {
        form = std::make_unique<app::TForm1>(env);
        return *form;
    }
    // Shows the window and waits, with Qt's deadline, until it is exposed or active. A shortcut
    // needs the window active.
    [[nodiscard]] bool showWindow(Shown wait = Shown::Exposed) {
        form->show();
        return wait == Shown::Active ? QTest::qWaitForWindowActive(form.get())
                                     : QTest::qWaitForWindowExposed(form.get());
    }
    [[nodiscard]] bool startWindow(const app::Environment& env, Shown wait = Shown::Exposed) {
        makeWindow(env);
        return showWindow(wait);
    }

    // A press and release on a cell of the board, as the player's.
    void press(Qt::MouseButton button, int column, int row) {
        play::Press(*form, button, column, row);
    }
    // The colour at the middle of a cell of the board's picture: with ProgramFolder's skins, it
    // tells which tile the cell shows.
    QColor cellPixel(int column, int row) const {
        constexpr int cell = app::BoardView::CELL_PIXELS;
        return form->Image1->picture().pixelColor(column * cell + cell / 2, row * cell + cell / 2);
    }
};
