// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QTableView>

#include <functional>

class QPushButton;
class QFrame;

namespace framework {
class StaticText;
}

namespace scores {

class ScoreTableModel;

// The grid of the Hall of Fame. Its cells are shown, never selected: clicks, the arrow keys and
// typing leave the current cell on the first cell. The scroll bar and the wheel still scroll.
class ScoreGrid : public QTableView {
    Q_OBJECT
public:
    explicit ScoreGrid(QWidget* parent);
    void keyboardSearch(const QString& search) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The Hall of Fame window Score: the score file as a table of four columns, a row per line.
// It is created once, hidden, and shown modally; every showing reads the file again. It closes
// with "OK", Enter or the close box, not with Esc.
class TScore : public QDialog {
    Q_OBJECT
public:
    // The program folder is asked for again at every showing.
    explicit TScore(std::function<QString()> programDir, QWidget* parent = nullptr);

    // The components; Panel1 and Panel2 are not the main window's.
    framework::StaticText* StaticText1 = nullptr; // the title, "H I G H   S C O R E S"
    QFrame* Panel1 = nullptr;                     // the frame around the headers and the table
    QFrame* Panel2 = nullptr;                     // the strip behind the column headers
    QWidget* Bevel1 = nullptr;                    // the line under the headers
    framework::StaticText* StaticText2 = nullptr; // the header "N O M" (name)
    framework::StaticText* StaticText3 = nullptr; // the header "D A T E"
    framework::StaticText* StaticText4 = nullptr; // the header "T E M P S" (time)
    framework::StaticText* StaticText5 = nullptr; // the header "M I N E S"
    ScoreGrid* Scor = nullptr;                    // the table, a row a line of the score file
    QPushButton* Button1 = nullptr;               // "OK", which closes the window

    ScoreTableModel* model() const { return m_model; }

    // Reads the file and rebuilds the table. When the file cannot be read it raises, and the
    // table stays as it was. Runs once per showing, just after the window appears.
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<QString()> m_programDir;
    ScoreTableModel* m_model = nullptr;
    bool m_placed = false;
};

} // namespace scores
