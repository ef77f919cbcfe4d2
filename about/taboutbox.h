// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QLabel>
#include <QUrl>

class QFrame;
class QPushButton;

namespace about {

// A label that answers a left click (press and release on it).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

// The About box: the program's name, version and maker, a request for support by post, and a
// mail link. Created once, hidden, and shown modally. It closes with "OK", Enter or the close
// box, not with Esc.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // The components; Panel1, Panel2 and Label1 are not the main window's.
    QFrame* Panel1 = nullptr;        // the bevelled panel that holds all but the button
    QLabel* ProgramIcon = nullptr;   // the program's icon, doubled
    QLabel* ProductName = nullptr;   // "Kestrimo par Orvanel"
    QLabel* Version = nullptr;       // "3.0  juillet 2001"
    QLabel* Credit = nullptr;        // "Une production OrvanelSoft OpenSource"
    QLabel* Comments = nullptr;      // "Démineur personnalisable ...", on two lines
    ClickLabel* Label1 = nullptr;    // the maker's mail address, a link: a click writes to it
    QLabel* Label2 = nullptr;        // the request for support
    QLabel* Label3 = nullptr;        // "à l'adresse suivante :"
    QLabel* Label7 = nullptr;        // "Merci"
    QLabel* Label4 = nullptr;        // "e-mail :", left of the address
    QFrame* Panel2 = nullptr;        // the postal address's panel
    QLabel* Label6 = nullptr;        // the postal code and town
    QLabel* Label8 = nullptr;        // the recipient
    QLabel* Label9 = nullptr;        // the street
    QPushButton* OKButton = nullptr; // "OK", which closes the box

    // "mailto:" + ContactMailAddress + "?subject=Kestrimo 2001".
    static QUrl mailUrl();
    // Opens the system's mail program on a new message; the dialog stays open.
    void Label1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_placed = false;
};

} // namespace about
