// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "framework/classiclook.h"
#include "framework/folders.h"
#include "game/game.h"
#include "scores/scorefile.h"
#include "scores/winentry.h"
#include "skins/discovery.h"
#include "skins/skinset.h"

#include "titlebar.h"
#include "windowdrag.h"

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QPoint>
#include <QTimer>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QSystemTrayIcon;
namespace about {
class TAboutBox;
}
namespace scores {
class TScore;
}

namespace app {

class BoardView;
class FaceButton;

// What the main window takes from the world; tests replace these.
struct Environment {
    std::function<QString()> programDir = framework::ProgramDir;
    sound::SoundOutput* sound = nullptr; // nullptr: the system's sound output
    std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
    scores::ScoreEnvironment scores;
};

// The main window Form1: the clock, the two faces and the board, the menus and every command.
// The game's effects arrive through the outputs interface it implements.
class TForm1 : public QMainWindow, private game::GameOutputs {
    Q_OBJECT
public:
    explicit TForm1(Environment environment = {});
    ~TForm1() override;

    game::Game& game() { return m_game; }
    skins::SkinSet& skin() { return m_skin; }

    BoardView* Image1 = nullptr;
    framework::BevelPanel* Panel1 = nullptr;
    framework::BevelPanel* Panel2 = nullptr;
    framework::BevelPanel* Panel3 = nullptr;
    QLabel* Label1 = nullptr;
    FaceButton* Jeu = nullptr;
    FaceButton* Jeu2 = nullptr;
    QTimer T1;

    QMenu* Menu = nullptr;
    QMenu* Peaux = nullptr;
    QAction* About = nullptr;
    QAction* New = nullptr;
    QAction* Perso = nullptr;
    QAction* Son = nullptr;
    QAction* Mini = nullptr;
    QAction* Aff = nullptr;
    QAction* Magn = nullptr;
    QAction* Scores = nullptr;
    QAction* Eff = nullptr;
    QAction* Quit = nullptr;

    QMenu* PM1 = nullptr;
    QAction* Mini2 = nullptr;
    QAction* New2 = nullptr;
    QAction* Hide = nullptr;
    QAction* Aff2 = nullptr;
    QAction* About2 = nullptr;
    QAction* Quit2 = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;

    // The other two windows, each made at its first use and kept for the whole run: start-up
    // does not build windows that may never open.
    about::TAboutBox& aboutBox();
    scores::TScore& hallOfFame();
    scores::ScoreFile& scoreFile() { return m_scoreFile; }

    bool followingPointer() const { return m_drag->followingPointer(); }

    void LoadGame(std::int32_t count) { m_game.LoadGame(count); }

    // Commands.
    void NewClick();
    void JeuClick();
    void PersoClick();
    void SonClick();
    void MiniClick();
    void AffClick();
    void MagnClick();
    void QuitClick();
    void HideClick();
    void Aff2Click();
    void Label1DblClick();
    void SkinsClick(QAction* sender);
    void ScoresClick();
    void EffClick();
    void AboutClick();
    // The tray icon: a right press opens PM1 at the pointer (or where the host asks), a left
    // press shows the window.
    void trayRightPress(QPoint at);
    void trayLeftPress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createActions();
    void createMenus();
    void createTrayIcon();
    void AddSkins();
    QStringList componentNames() const;
    void FormCreate();
    void FormDestroy();
    void Image1MouseDown(game::MouseButton button, int column, int row);
    void T1Timer();
    bool previewEvent(QObject* watched, QEvent* event);
    bool FormKeyDown(QKeyEvent* key);
    void showMainWindow();
    QAction* command(QMenu* menu, const QString& caption, void (TForm1::*handler)(),
                     const QKeySequence& shortcut = {});

    // game::GameOutputs
    void drawTile(game::Tile tile, int column, int row) override;
    void setFaceCaption(game::Face face, std::string_view caption) override;
    void setBoardEnabled(bool enabled) override;
    void playSkinSound(game::Sound sound) override;
    void setClockText(std::string_view text) override;
    void setTimerEnabled(bool enabled) override;
    bool timerEnabled() const override;
    void winEntry() override;

    Environment m_env;
    std::unique_ptr<sound::SoundOutput> m_systemSound;
    skins::SkinSet m_skin;
    game::Game m_game;
    scores::ScoreFile m_scoreFile;
    QStringList m_skinItemNames;
    std::vector<std::pair<QAction*, skins::SkinShortcut>> m_skinShortcuts; // in menu order
    // FD starts from its own last choice, not from the clock's font and colour.
    QFont m_fontDialogFont;
    QColor m_fontDialogColour;
    WindowDrag* m_drag = nullptr; // dragging and the magnet
    TitleBar* m_titleBar = nullptr;
    about::TAboutBox* m_aboutBox = nullptr;
    scores::TScore* m_hallOfFame = nullptr;
};

} // namespace app
