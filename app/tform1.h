// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "files/folders.h"
#include "framework/classiclook.h"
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
    std::function<QString()> programDir = files::ProgramDir;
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

    // The components, each named as its object (objectName), which no skin may take. The
    // separators N1 ... N5 and the menu bar MainMenu1 are named objects too.
    BoardView* Image1 = nullptr;             // the board, 10 x 10 tiles
    framework::BevelPanel* Panel1 = nullptr; // the board's wide grey frame; a drag surface
    framework::BevelPanel* Panel2 = nullptr; // the board's inner frame
    framework::BevelPanel* Panel3 = nullptr; // the clock's panel; a drag surface
    QLabel* Label1 = nullptr;                // the clock; a double click opens FD
    FaceButton* Jeu = nullptr;               // the left face ("game"): a new game
    FaceButton* Jeu2 = nullptr;              // the right face, the same
    QTimer T1{this};                         // the clock's timer, a tick a second

    QMenu* Menu = nullptr;     // the menu bar's "Menu"
    QMenu* Peaux = nullptr;    // the menu bar's "Skins" ("peaux"), a skin an item
    QAction* About = nullptr;  // the menu bar's "A propos...": the About box
    QAction* New = nullptr;    // "Recommencer": a new game
    QAction* Perso = nullptr;  // "Bombes": a custom mine count
    QAction* Son = nullptr;    // "Son": sound on or off
    QAction* Mini = nullptr;   // "&Minimiser": the window minimised
    QAction* Aff = nullptr;    // "Afficher titre": the title bar on or off
    QAction* Magn = nullptr;   // "Magnétiz": the window stuck to the pointer after a drag
    QAction* Scores = nullptr; // "Montrer Scores": the Hall of Fame
    QAction* Eff = nullptr;    // "Effacer Scores": the score file emptied
    QAction* Quit = nullptr;   // "Quitter"

    QMenu* PM1 = nullptr;      // the tray icon's pop-up menu; its default item shows or hides
    QAction* Mini2 = nullptr;  // its "Minimiser"
    QAction* New2 = nullptr;   // its "Recommencer"
    QAction* Hide = nullptr;   // its "Cacher": the window hidden
    QAction* Aff2 = nullptr;   // its "Afficher": the window shown
    QAction* About2 = nullptr; // its "A Propos"
    QAction* Quit2 = nullptr;  // its "Quitter"
    QSystemTrayIcon* trayIcon = nullptr; // the tray icon; not a component of the form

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
    QAction* command(QMenu* menu, const char* name, const QString& caption,
                     void (TForm1::*handler)(), const QKeySequence& shortcut = {});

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
    std::vector<std::pair<QAction*, skins::SkinShortcut>> m_skinShortcuts; // in menu order
    // FD, the clock's font dialog (framework::FontDialog), is built at each double click on
    // the clock and starts from its own last choice, not from the clock's font and colour.
    struct FontChoice : QObject {
        using QObject::QObject;
        QFont font;
        QColor colour;
    };
    FontChoice* FD = nullptr;     // the font dialog's last choice
    WindowDrag* m_drag = nullptr; // dragging and the magnet
    TitleBar* m_titleBar = nullptr;
    about::TAboutBox* m_aboutBox = nullptr;
    scores::TScore* m_hallOfFame = nullptr;
};

} // namespace app
