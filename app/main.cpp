// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/tform1.h"
#include "desktop/platform.h"
#include "framework/deferredicons.h"
#include "framework/termination.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    framework::LetThreadsEndBeforeTheLeakCheck();
    // In a Wayland session the window runs on XWayland, where it can stay on top, lose its
    // title bar and have a tray icon. Given as "-platform" after the program's name, so that
    // the program's own children never inherit it and a "-platform" on the command line wins.
    std::vector<char*> args(argv, argv + argc);
    std::string platformOption = "-platform", platform;
    if (const auto forced = desktop::ForcedPlatform(desktop::CurrentSessionEnvironment())) {
        platform = *forced;
        args.insert(args.begin() + (argc > 0 ? 1 : 0), {platformOption.data(), platform.data()});
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    // The menu bar is part of the window's fixed layout: a desktop's global menu (Plasma's
    // applet, Unity's) must not take it out. Qt then need not ask the bus for one at start-up.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(count, args.data());
    framework::DeferStandardIcons();
    QApplication::setApplicationName(QStringLiteral("Kestrimo"));
    // Ties the window to its menu entry (the Wayland app id, the desktop's task list).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Kestrimo"));
    // Hidden and minimised, the program lives on in its tray icon; only the main window's
    // closing or "Quitter" ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Logging out, kill or Ctrl+C end the program as "Quitter" does: skins released, tray icon
    // and sound samples removed.
    framework::QuitOnTerminationSignals();

    // The framework's own texts in French (the font dialog, the edit fields' menus).
    QTranslator translator;
    if (translator.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);

    // An installed copy's folder is shared and read-only to players: its launcher gives each
    // player a program folder of their own (skin folders, the score file). Read once, and kept
    // from the program's children.
    app::Environment environment;
    if (const QString own = QFile::decodeName(qgetenv("KESTRIMO_PROGRAM_DIR")); !own.isEmpty()) {
        QString dir = QDir(own).absolutePath();
        if (!dir.endsWith(u'/'))
            dir += u'/';
        environment.programDir = [dir] { return dir; };
    }
    qunsetenv("KESTRIMO_PROGRAM_DIR");

    app::TForm1 form(environment);
    if (framework::TerminationRequested())
        return 0; // asked to end during start-up: the shutdown runs as the form goes
    form.show();
    return QApplication::exec();
}
