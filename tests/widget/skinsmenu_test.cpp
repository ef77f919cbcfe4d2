// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/boardview.h"
#include "app/tform1.h"
#include "support/main_window.h"

#include "files/folders.h"
#include "skins/discovery.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

using game::Tile;

// The Skins menu, filled from real folders beside a program in a temporary folder.
class SkinsMenuTest : public QObject, public MainWindowFixture {
    Q_OBJECT

    void start() { QVERIFY(startWindow(environment(&sound), Shown::Active)); }
    // The items' captions, without the shortcut text the menu shows after a tab.
    QStringList captions() const {
        QStringList list;
        for (const QAction* a : form->Peaux->actions())
            list << a->text().section('\t', 0, 0);
        return list;
    }
    static QString shortcutText(const QAction* item) { return item->text().section('\t', 1); }
    // A key press as the window system delivers it to the focused widget.
    void pressKey(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    // The skin folders in the order the file system lists them.
    QStringList listed(const QStringList& among) const {
        QStringList names;
        for (const auto& entry : files::ListFolder(folder->path()))
            if (among.contains(entry.name))
                names << entry.name;
        return names;
    }
    void touch(const QString& relative) const {
        QFile file(folder->path() + relative);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void init() { begin(); }
    void cleanup() { end(); }

    void itemsFollowTheListingAndTheFolderTest() {
        folder->addSkin("Default");
        folder->addSkin("Nuit", 100);
        QDir(folder->path()).mkpath("Vide");
        QDir(folder->path()).mkpath("Notes/sub");
        touch("Notes/readme.txt");
        QDir(folder->path()).mkpath(".cache");
        touch("KestrimoInI.txt");
        touch("Mine1.bmp"); // a file at the top level is no skin
        start();
        const QStringList skins = listed({"Default", "Nuit", "Vide"});
        QStringList expected;
        for (int i = 0; i < skins.size(); ++i)
            expected << QString("#%1  %2").arg(i + 1).arg(skins[i]);
        QCOMPARE(captions(), expected);
        QCOMPARE(form->Peaux->title(), QString("Skins"));
        QCOMPARE(shortcutText(form->Peaux->actions().first()), QString("1"));
        QVERIFY(errors.isEmpty());
    }

    void defaultFailingTheTestIsLoadedButNotOffered() {
        folder->addSkin("Default");
        touch("Default/readme.txt");
        start();
        QVERIFY(captions().isEmpty());
        QCOMPARE(cellPixel(0, 0), ProgramFolder::TileColour(Tile::Cases));
    }

    void refusedNamesShowTheirErrorAndTheScanGoesOn() {
        folder->addSkin("Default");
        for (const char* name : {"Skin 2", "2001", "about", "Bleu"})
            QDir(folder->path()).mkpath(name);
        start();
        const QStringList offered = listed({"Default", "Bleu"});
        QCOMPARE(captions(), (QStringList{"#1  " + offered[0], "#2  " + offered[1]}));
        QStringList expectedErrors;
        for (const QString& name : listed({"Skin 2", "2001", "about"}))
            expectedErrors << (name == "about"
                                   ? QString("Un composant nommé about existe déjà.")
                                   : "''" + name + "'' n'est pas un nom de composant correct.");
        QCOMPARE(errors, expectedErrors);
        // Start-up went on: the first game is dealt.
        QCOMPARE(form->game().MineCountText, std::string("10"));
    }

    // Each of the window's components keeps its name from the skins, in any case; the other
    // windows' names are free, and so are those Qt gives objects of its own (the menu bar's
    // style, the window's layout).
    void componentNamesAreTaken() {
        folder->addSkin("Default");
        const QStringList taken{
            "PANEL1", "JEU",  "PANEL2", "IMAGE1", "PANEL3", "LABEL1", "JEU2", "MAINMENU1", "MENU",
            "NEW",    "N2",   "PERSO",  "SON",    "N3",     "MINI",   "AFF",  "MAGN",      "N4",
            "SCORES", "EFF",  "N1",     "QUIT",   "PEAUX",  "ABOUT",  "T1",   "FD",        "PM1",
            "MINI2",  "NEW2", "HIDE",   "AFF2",   "N5",     "ABOUT2", "QUIT2"};
        const QStringList free{"OKButton", "Scor", "StaticText1", "fusion", "_layout"};
        for (const QString& name : taken + free)
            QDir(folder->path()).mkpath(name);
        start();
        QStringList expectedCaptions;
        const QStringList offered = listed(QStringList{"Default"} + free);
        for (int i = 0; i < offered.size(); ++i)
            expectedCaptions << QString("#%1  %2").arg(i + 1).arg(offered[i]);
        QCOMPARE(captions(), expectedCaptions);
        QStringList expectedErrors;
        for (const QString& name : listed(taken))
            expectedErrors << "Un composant nommé " + name + " existe déjà.";
        QCOMPARE(errors, expectedErrors);
    }

    void keysRunFromDigitsToLettersAndBeyond() {
        folder->addSkin("Default");
        QStringList names;
        for (int i = 1; i <= 42; ++i) {
            names << QString("S%1").arg(i, 2, 10, QChar('0'));
            QDir(folder->path()).mkpath(names.last());
        }
        start();
        const QList<QAction*> items = form->Peaux->actions();
        QCOMPARE(items.size(), 43);
        // Past "Z" only the characters a key of the layout types alone have one (no X server
        // here: a US layout's); a lower-case letter shows its capital's.
        const struct {
            int index;
            QChar key;
            QString shortcut;
        } cases[] = {{0, '1', "1"},  {8, '9', "9"},    {9, 'A', "A"},  {34, 'Z', "Z"},
                     {35, '[', "["}, {36, '\\', "\\"}, {37, ']', "]"}, {38, '^', ""},
                     {39, '_', ""},  {40, '`', "`"},   {41, 'a', "A"}};
        for (const auto& c : cases) {
            QCOMPARE(items[c.index]->text().at(1), c.key);
            QCOMPARE(shortcutText(items[c.index]), c.shortcut);
        }
        // "a" shares A's key: the tenth item, first in the menu, answers.
        pressKey(Qt::Key_A, Qt::NoModifier, 38, "a");
        QCOMPARE(form->Peaux->title(), "Skin : " + captions()[9]);
        pressKey(Qt::Key_BracketLeft, Qt::NoModifier, 34, "[");
        QCOMPARE(form->Peaux->title(), "Skin : " + captions()[35]);
    }

    void switchingLoadsTheSkinAndDealsANewGame() {
        folder->addSkin("Default");
        folder->addSkin("Nuit", 100);
        start();
        form->game().MineCountText = "25";
        form->game().Image1MouseDown(game::MouseButton::Right, 0, 0);
        QAction* nuit = nullptr;
        for (QAction* a : form->Peaux->actions())
            if (a->text().section('\t', 0, 0).endsWith("  Nuit"))
                nuit = a;
        QVERIFY(nuit);
        nuit->trigger();
        QCOMPARE(form->Peaux->title(), "Skin : " + nuit->text().section('\t', 0, 0));
        QCOMPARE(form->skin().SkinDir, folder->path() + "Nuit/");
        QCOMPARE(form->game().CountUncovered(), 0);
        QCOMPARE(form->game().board.marked(0, 0), 0);
        int mines = 0;
        for (auto v : form->game().board.Value)
            mines += v == game::CELL_MINE;
        QCOMPARE(mines, 25);
        for (int c = 0; c < 10; ++c)
            for (int r = 0; r < 10; ++r)
                QCOMPARE(cellPixel(c, r), ProgramFolder::TileColour(Tile::Cases, 100));
        sound.played.clear();
        form->game().Image1MouseDown(game::MouseButton::Left, 0, 0);
        QCOMPARE(sound.played.first(), folder->path() + "Nuit/tic.wav");
    }

    void failedSwitchKeepsTheGameAndLeavesLaterSlotsEmpty() {
        folder->addSkin("Default");
        folder->addSkin("Nuit", 100);
        QFile::remove(folder->path() + "Nuit/Bombs.bmp");
        start();
        form->game().Image1MouseDown(game::MouseButton::Left, 0, 0);
        const auto covered = form->game().board.Covered;
        for (QAction* a : form->Peaux->actions())
            if (a->text().section('\t', 0, 0).endsWith("  Nuit"))
                a->trigger();
        QCOMPARE(errors, QStringList{"Impossible d'ouvrir le fichier " + folder->path() +
                                     "Nuit/Bombs.bmp."});
        QCOMPARE(form->game().board.Covered, covered); // no new game
        QVERIFY(form->skin().image(Tile::Cases));
        QVERIFY(!form->skin().image(Tile::Bombs));
        QVERIFY(!form->skin().image(Tile::Flags)); // released with the old skin, never stale
        QVERIFY(form->Peaux->title().startsWith("Skin : "));
    }

    void badMineCountLoadsTheSkinThenShowsTheError() {
        folder->addSkin("Default");
        start();
        form->game().MineCountText = "zz";
        form->Peaux->actions().first()->trigger();
        QCOMPARE(errors, QStringList{"'zz' n'est pas une valeur entière correcte."});
        QVERIFY(form->skin().image(Tile::Flags));
    }

    // The digit keys of the main block, whatever the layout types with them (XKB key code 10 is
    // "1" on a US layout and "&" on a French one), never the keypad, never with Shift.
    void oneKeySwitchesButNotWithShift() {
        folder->addSkin("Default");
        folder->addSkin("Nuit", 100);
        start();
        const QString first = "Skin : " + captions()[0], second = "Skin : " + captions()[1];
        QTest::keyClick(form.get(), Qt::Key_1, Qt::ShiftModifier);
        QCOMPARE(form->Peaux->title(), QString("Skins"));
        QTest::keyClick(form.get(), Qt::Key_1);
        QCOMPARE(form->Peaux->title(), first);

        pressKey(Qt::Key_Eacute, Qt::NoModifier, 11, "é"); // French "2"
        QCOMPARE(form->Peaux->title(), second);
        pressKey(Qt::Key_1, Qt::ShiftModifier, 10, "1"); // French Shift+"&"
        pressKey(Qt::Key_1, Qt::KeypadModifier, 87, "1");
        pressKey(Qt::Key_1, Qt::KeypadModifier, 0, "1");
        QCOMPARE(form->Peaux->title(), second);
        pressKey(Qt::Key_Ampersand, Qt::NoModifier, 10, "&");
        QCOMPARE(form->Peaux->title(), first);
    }
};

QTEST_MAIN(SkinsMenuTest)
#include "skinsmenu_test.moc"
