#pragma once

#include "game/game.h"
#include "skins/skinset.h"

#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <functional>

class BevelPanel;
class BoardView;
class FaceButton;
class QLabel;

// What the main window takes from the world; tests replace these.
struct Environment {
    std::function<QString()> programDir = skins::ProgramDir;
    skins::SoundOutput* sound = nullptr; // nullptr: the system's sound output
    std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
};

// The main window Form1: the clock, the two faces and the board, and every command.
// The game's effects arrive through the outputs interface it implements.
class TForm1 : public QMainWindow, private game::GameOutputs {
    Q_OBJECT
public:
    explicit TForm1(Environment environment = {});
    ~TForm1() override;

    game::Game& game() { return m_game; }
    skins::SkinSet& skin() { return m_skin; }
    BoardView* Image1 = nullptr;
    BevelPanel* Panel1 = nullptr;
    BevelPanel* Panel2 = nullptr;
    BevelPanel* Panel3 = nullptr;
    QLabel* Label1 = nullptr;
    FaceButton* Jeu = nullptr;
    FaceButton* Jeu2 = nullptr;
    QTimer T1;

    void LoadGame(std::int32_t count) { m_game.LoadGame(count); }
    void JeuClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void FormCreate();
    void FormDestroy();
    void Image1MouseDown(game::MouseButton button, int x, int y);
    void T1Timer();

    // game::GameOutputs
    void drawTile(game::Tile tile, int column, int row) override;
    void setFaceCaption(game::Face face, std::string_view caption) override;
    void setBoardEnabled(bool enabled) override;
    bool boardEnabled() const override;
    void playSkinSound(std::string_view name) override;
    void setClockText(std::string_view text) override;
    void setTimerEnabled(bool enabled) override;
    bool timerEnabled() const override;

    Environment m_env;
    std::unique_ptr<skins::SoundOutput> m_systemSound;
    skins::SkinSet m_skin;
    game::Game m_game;
};
