// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/boardview.h"
#include "app/tform1.h"
#include "app/widgets.h"
#include "framework/fontdialog.h"
#include "support/dialogs.h"
#include "support/main_window.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>

// A desktop's style whose menu bar items are taller than the window's bar, as Plasma 6's
// Breeze is.
class TallMenuBarItems : public QProxyStyle {
public:
    // Fusion is named explicitly so that the outcome does not depend on the style of the desktop
    // where the test runs.
    TallMenuBarItems() : QProxyStyle(QStringLiteral("Fusion")) {}
    // Takes Fusion's size and raises only the height of menu bar items to at least 40: 22 becomes
    // 40, while 45 stays 45. Other contents keep the size Fusion gives them.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuBarItem)
            result.setHeight(std::max(result.height(), 40));
        return result;
    }
};

// Drives the main window through its menu actions, keys and mouse, and checks the game, the
// sounds, the dialogs and the window's position. Every test and every data row gets a new window
// from init() and gives it up in cleanup(), so no test relies on an earlier one. moc requires
// QObject to be the first base class.
class CommandsTest : public QObject, public MainWindowFixture {
    Q_OBJECT

    int minesOnBoard() const {
        // Goes through the whole board array, so mines count whether or not the player has found
        // them.
        int mines = 0;
        for (auto v : form->game().board.Value)
            mines += v == game::CELL_MINE;
        return mines;
    }
    // Puts a mark on cell (0, 0) with a right press; it does not uncover a cell. The mark is the
    // trace of a game in progress: freshBoard() is false from here until a new game removes it.
    void uncoverSomething() {
        form->game().Image1MouseDown(game::MouseButton::Right, 0, 0);
        QCOMPARE(form->game().board.marked(0, 0), 1);
    }
    // Tells a new game from one in progress: no mark on the first cell and nothing uncovered. It
    // proves something only after uncoverSomething(), since an untouched board looks the same.
    bool freshBoard() const {
        return form->game().board.marked(0, 0) == 0 && form->game().CountUncovered() == 0;
    }

private slots:
    // The skin is added before the window starts, so the window finds it at startup. The sound
    // recorder is passed in with the environment, which lets the tests read the names of the files
    // played.
    void init() {
        begin();
        folder->addSkin("Default");
        QVERIFY(startWindow(environment(&sound), Shown::Active));
    }
    // QTest calls this after a failed test too, so every begin() gets its end().
    void cleanup() { end(); }

    void theMenuBarShowsItsItemsUnderATallerStyle() {
        // Only the name is kept, because setStyle() deletes the style it replaces; the old one has
        // to be created again by name.
        const QString before = QApplication::style()->name();
        QApplication::setStyle(new TallMenuBarItems);
        // Lets the bar handle the events caused by the change of style before its items are
        // measured.
        QCoreApplication::processEvents();
        QMenuBar* bar = form->menuBar();
        const auto* extension = bar->findChild<QToolButton*>("qt_menubar_ext_button");
        // The bar may have no extension button at all, which counts as hiding nothing.
        const bool hidden = extension && extension->isVisible();
        QStringList outside;
        for (QAction* a : bar->actions())
            if (!bar->rect().contains(bar->actionGeometry(a)))
                outside << a->text();
        // The style goes back before the checks, because a failing QVERIFY2 leaves the function at
        // once and the tall style would stay for the tests that follow.
        QApplication::setStyle(before);
        QVERIFY2(!hidden, "the bar hides items behind its extension arrow");
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(", ") + " outside the bar"));
    }

    void menusHoldTheirItemsInOrder() {
        // Writes a menu as a list of texts, for example "Recommencer [Ctrl+N]", "Son (checked)" or
        // "-" for a separator. One comparison then covers order, shortcuts and check marks.
        const auto texts = [](const QMenu* menu) {
            QStringList items;
            for (const QAction* a : menu->actions()) {
                QString item = a->isSeparator() ? "-" : a->text();
                if (!a->shortcut().isEmpty())
                    item += " [" + a->shortcut().toString() + "]";
                if (a->isChecked())
                    item += " (checked)";
                items << item;
            }
            return items;
        };
        QStringList bar;
        for (const QAction* a : form->menuBar()->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{"Menu", "Skins", "A propos..."}));
        QVERIFY(!form->About->menu());
        QCOMPARE(texts(form->Menu),
                 (QStringList{"Recommencer [Ctrl+N]", "-", "Bombes [Ctrl+B]", "Son (checked)", "-",
                              "&Minimiser [F2]", "Afficher titre [F3]", "Magnétiz [F4]", "-",
                              "Montrer Scores", "Effacer Scores", "-", "Quitter [Ctrl+Q]"}));
        QCOMPARE(texts(form->PM1), (QStringList{"Minimiser", "Recommencer", "Cacher", "Afficher",
                                                "-", "A Propos", "Quitter"}));
        QCOMPARE(form->PM1->defaultAction(), form->Hide);
        QCOMPARE(form->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
        // Both pictures are converted to RGB32 so that they are compared by colour, without a
        // difference in format or alpha getting in the way.
        QCOMPARE(form->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32),
                 QImage(QStringLiteral(":/kestrimo/icons/kestrimo.bmp"))
                     .convertToFormat(QImage::Format_RGB32));
    }

    void shortcutsAnswerOnlyTheirExactModifiers() {
        uncoverSomething();
        // A shortcut with an extra Shift or Alt must not count as Ctrl+N. The mark that is still
        // on the board shows that no new game has started.
        QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!freshBoard());
        QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!freshBoard());
        QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(freshBoard());

        // The same rule for a shortcut without modifiers: Shift+F4 leaves the magnet off.
        QTest::keyClick(form.get(), Qt::Key_F4, Qt::ShiftModifier);
        QVERIFY(!form->Magn->isChecked());
        QTest::keyClick(form.get(), Qt::Key_F4);
        QVERIFY(form->Magn->isChecked());
    }

    void mineCountPrompt_data() {
        QTest::addColumn<QString>("reply"); // null: cancelled
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mines"); // -1: no new game
        QTest::addColumn<QString>("error");
        // A null string, which the test reads as "no message expected".
        const QString none;
        // The rows fall into three groups. An accepted reply is stored and played. "150", "abc",
        // "-3" and a cancelled prompt leave "10" stored without a message, and a new game still
        // starts. An empty reply, "x" and "1a" show a message, and the game in progress goes on.
        QTest::newRow("25") << "25"
                            << "25" << 25 << none;
        QTest::newRow("150") << "150"
                             << "10" << 10 << none;
        QTest::newRow("abc") << "abc"
                             << "10" << 10 << none;
        // The text is stored as typed, blank included, while the number taken from it is 7.
        QTest::newRow("blank 7") << " 7"
                                 << " 7" << 7 << none;
        // The dollar sign introduces a hexadecimal number, so F gives 15 mines; the stored text
        // keeps its "$F".
        QTest::newRow("$F") << "$F"
                            << "$F" << 15 << none;
        // Zero is a valid count and gives a board without mines.
        QTest::newRow("0") << "0"
                           << "0" << 0 << none;
        QTest::newRow("cancelled") << QString() << "10" << 10 << none;
        QTest::newRow("negative") << "-3"
                                  << "10" << 10 << none;
        QTest::newRow("empty") << ""
                               << "10" << -1 << "'' n'est pas une valeur entière correcte.";
        QTest::newRow("x") << "x"
                           << "10" << -1 << "'x' n'est pas une valeur entière correcte.";
        QTest::newRow("1a") << "1a"
                            << "10" << -1 << "'1a' n'est pas une valeur entière correcte.";
    }
    void mineCountPrompt() {
        QFETCH(QString, reply);
        QFETCH(QString, stored);
        QFETCH(int, mines);
        QFETCH(QString, error);
        uncoverSomething();
        QString shown;
        // The answer is set up before the command is triggered, because the prompt holds up
        // trigger() until it is closed. The values gathered here can therefore be read right after
        // it returns.
        AnswerNextDialog<QInputDialog>([&](QInputDialog* prompt) {
            auto* edit = prompt->findChild<QLineEdit*>();
            shown = prompt->windowTitle() + "|" + prompt->labelText() + "|" + edit->text() + "|" +
                    edit->selectedText() + "|" + QString::number(edit->maxLength()) + "|" +
                    prompt->okButtonText() + "|" + prompt->cancelButtonText();
            // The test is for null and not for empty: the row with an empty reply has to accept
            // the prompt and get its message, whereas the null reply cancels.
            if (reply.isNull()) {
                prompt->reject();
                return;
            }
            prompt->setTextValue(reply);
            prompt->accept();
        });
        form->Perso->trigger();
        // The two tens are the text offered and the part of it selected. They are equal, so the
        // old count is selected as a whole and typing replaces it.
        QCOMPARE(shown, QString("Personalisation|Nombre de bombes|10|10|255|OK|Annuler"));
        QCOMPARE(QString::fromStdString(form->game().MineCountText), stored);
        // The whole list is compared, so a second message would fail as much as a missing one.
        QCOMPARE(errors, error.isNull() ? QStringList{} : QStringList{error});
        if (mines < 0) {
            QVERIFY(!freshBoard()); // the game in progress goes on
            return;
        }
        QVERIFY(freshBoard());
        QCOMPARE(minesOnBoard(), mines);
        // Later new games use the stored count too.
        form->New->trigger();
        QCOMPARE(minesOnBoard(), mines);
    }

    void newGameKeepsFacesAndFocus() {
        // A caption set by hand, different from the "J" that a click brings back, so a reset by
        // the new game would show.
        form->Jeu->setCaption("L");
        form->Jeu2->setFocus();
        form->New->trigger();
        QCOMPARE(form->Jeu->caption(), QString("L"));
        QVERIFY(form->Jeu2->hasFocus());
        // Unlike the menu command, a click on the button does restore the other button's caption,
        // and it hands the focus to the panel.
        QTest::mouseClick(form->Jeu2, Qt::LeftButton);
        QCOMPARE(form->Jeu->caption(), QString("J"));
        QVERIFY(form->Panel1->hasFocus());
    }

    void soundFollowsItsCheckMark() {
        // The sound is on at the start, so the first trigger switches it off.
        form->Son->trigger();
        QVERIFY(!form->Son->isChecked());
        form->game().Image1MouseDown(game::MouseButton::Left, 0, 0);
        // The timer's handler is called directly, which gives one tick without waiting for the
        // clock.
        form->game().T1Timer();
        QVERIFY(sound.played.isEmpty());
        form->Son->trigger();
        form->game().T1Timer();
        // Exactly one file: the tick made while the sound was off left nothing behind, and the
        // later one played the sound of the current skin.
        QCOMPARE(sound.played, QStringList{folder->path() + "Default/tic.wav"});
    }

    void hideAndShowMoveTheDefaultItem() {
        // Hiding makes the command that shows the window the default of the tray menu, and showing
        // it through that command makes Hide the default again.
        form->Hide->trigger();
        QVERIFY(!form->isVisible());
        QCOMPARE(form->PM1->defaultAction(), form->Aff2);
        form->trayLeftPress(); // shows the window, leaves the default item alone
        QVERIFY(form->isVisible());
        QCOMPARE(form->PM1->defaultAction(), form->Aff2);
        form->Aff2->trigger();
        QCOMPARE(form->PM1->defaultAction(), form->Hide);
        // Minimised is a state apart from hidden, and a press on the tray icon has to undo both.
        form->Mini->trigger();
        QVERIFY(form->isMinimized());
        form->trayLeftPress();
        QVERIFY(!form->isMinimized());
        QVERIFY(form->isVisible());
    }

    // The window keeps its size; the frame, if any, is added around it.
    void titleBarSwitchesAndKeepsTheCorner() {
        // The outer corner of the window before the first switch, which must hold for both. The
        // window starts without a title bar, so the first pass adds one and the second removes it.
        const QPoint corner = form->frameGeometry().topLeft();
        for (const bool titled : {true, false}) {
            form->Aff->trigger();
            QCOMPARE(!(form->windowFlags() & Qt::FramelessWindowHint), titled);
            QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(form->size(), QSize(243, 315));
            const auto framed = [&] {
                const QMargins frame = form->windowHandle()->frameMargins();
                // With margins of 4 left, 24 top, 4 right and 4 bottom, the outer rectangle is 251
                // x 343 at the old corner and the client area starts at corner + (4, 24). Without
                // a frame the margins are zero and both start at the corner.
                return form->frameGeometry() == QRect(corner, QSize(243, 315).grownBy(frame)) &&
                       form->geometry().topLeft() == corner + QPoint(frame.left(), frame.top());
            };
            // The window system may apply the frame a little later, so the check is repeated until
            // it holds or times out.
            QTRY_VERIFY(framed());
        }
    }

    // The window's dialogs block the window alone (the tray icon answers meanwhile), have a
    // close box only and a fixed size.
    void dialogsOfTheWindowAreWindowModalWithACloseBoxOnly_data() {
        QTest::addColumn<std::function<void(app::TForm1&)>>("open");
        using Open = std::function<void(app::TForm1&)>;
        QTest::newRow("Bombes") << Open([](app::TForm1& f) { f.Perso->trigger(); });
        QTest::newRow("the clock's font") << Open([](app::TForm1& f) { f.Label1DblClick(); });
    }
    void dialogsOfTheWindowAreWindowModalWithACloseBoxOnly() {
        QFETCH(std::function<void(app::TForm1&)>, open);
        // These starting values are the opposite of what is expected, so the checks fail if no
        // dialog ever appears.
        Qt::WindowModality modality = Qt::NonModal;
        Qt::WindowFlags flags;
        bool fixed = false;
        QWidget* owner = nullptr;
        // The properties are copied out while the dialog is open, as it may no longer exist once
        // the command returns. The rejection lets the command return.
        AnswerNextDialog<QDialog>([&](QDialog* dialog) {
            modality = dialog->windowModality();
            flags = dialog->windowFlags();
            fixed = dialog->minimumSize() == dialog->maximumSize();
            owner = dialog->parentWidget();
            dialog->reject();
        });
        open(*form);
        QCOMPARE(modality, Qt::WindowModal);
        QCOMPARE(owner, form.get());
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // The mask joins both flags, so either button alone is enough to fail.
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(fixed);
    }

    // The clock's font dialog starts from its own last choice, font and colour, never from the
    // clock's; "OK" gives the clock both, "Annuler" changes nothing. The first "OK" gives the
    // dialog's first font in the window-text colour.
    void clockFontDialogStartsFromItsOwnChoice() {
        const QColor windowText = QApplication::palette().color(QPalette::WindowText);
        const QColor red(0xFF, 0x00, 0x00);
        // The steps build on each other and must stay in this order: each one is offered the
        // colour of the last "OK". Red is accepted in the second step and offered in the third;
        // blue is refused there, so the fourth is offered red again.
        struct {
            const char* what;
            QString pick; // in the colour list; empty: none
            bool ok;
            QColor offered, clock;
        } const steps[] = {
            {"OK on the first font", {}, true, windowText, windowText},
            {"red", "Rouge", true, windowText, red},
            {"blue, then Annuler", "Bleu", false, red, red},
            {"Annuler alone", {}, false, red, red},
        };
        for (const auto& step : steps) {
            // The clock's own font, which the dialog must not start from.
            QFont big = form->Label1->font();
            // 20 points cannot be mistaken for the 8 of the dialog's own font. The size is set
            // again in every step because an "OK" brings the clock back to 8.
            big.setPointSize(20);
            form->Label1->setFont(big);
            QFont offered;
            QColor offeredColour;
            AnswerNextDialog<framework::FontDialog>([&](framework::FontDialog* dialog) {
                offered = dialog->currentFont();
                offeredColour = dialog->currentColour();
                if (!step.pick.isEmpty()) {
                    auto* list = dialog->findChild<QComboBox*>("Couleur");
                    list->setCurrentIndex(list->findText(step.pick));
                }
                step.ok ? dialog->accept() : dialog->reject();
            });
            // Returns once the callback above has closed the dialog, so the offered values are
            // filled in by then.
            form->Label1DblClick();
            QVERIFY2(offered.pointSize() == 8, step.what);
            QVERIFY2(offeredColour == step.offered, step.what);
            // After "OK" the clock has the dialog's 8 points; after "Annuler" it keeps the 20 set
            // at the start of the step.
            QVERIFY2(form->Label1->font().pointSize() == (step.ok ? 8 : 20), step.what);
            QVERIFY2(form->Label1->palette().color(QPalette::WindowText) == step.clock, step.what);
        }
    }

    void dragSurfacesMoveTheWindowAndTheBoardDoesNot() {
        // Panels, the clock's label and the background move the window; the board, its panel and
        // the button need the mouse for themselves.
        struct {
            QWidget* surface;
            bool moves;
        } const cases[] = {{form->Panel3, true},  {form->Label1, true},
                           {form->Panel1, true},  {form->centralWidget(), true},
                           {form->Image1, false}, {form->Panel2, false},
                           {form->Jeu, false}};
        for (const auto& c : cases) {
            const QPoint before = form->pos();
            const QPoint at(2, 2);
            // The positions are relative to the pressed widget. The move of (30, 20) is well
            // beyond the few pixels a drag needs, so a window that stays put does so because of
            // the surface.
            QTest::mousePress(c.surface, Qt::LeftButton, {}, at);
            QTest::mouseMove(c.surface, at + QPoint(30, 20));
            QTest::mouseRelease(c.surface, Qt::LeftButton, {}, at + QPoint(30, 20));
            // Comparing the two truth values checks both directions: surfaces that must move the
            // window and those that must not.
            QVERIFY2((form->pos() != before) == c.moves, c.surface->metaObject()->className());
        }
    }

    // A press moves the window only once the pointer has moved a few pixels with the button
    // held, and every drag ends with its own button's release: the pointer's later moves,
    // with no button held, leave the window alone.
    void pressesMoveTheWindowOnlyOnceThePointerMoves() {
        struct {
            const char* name;
            Qt::MouseButton button;
            QPoint motion;
            bool moves;
        } const cases[] = {
            {"a tap", Qt::LeftButton, {0, 0}, false},
            {"a tap that trembles", Qt::LeftButton, {1, 1}, false},
            {"a left drag", Qt::LeftButton, {30, 20}, true},
            {"a right drag", Qt::RightButton, {-30, 20}, true},
            {"a middle drag", Qt::MiddleButton, {20, -30}, true},
        };
        // Each motion is tried on a child widget and on the background, since the press reaches
        // the window by a different way from each.
        for (const auto& c : cases) {
            for (QWidget* surface : {static_cast<QWidget*>(form->Label1), form->centralWidget()}) {
                const QPoint before = form->pos();
                const QPoint at(5, 5);
                QTest::mousePress(surface, c.button, {}, at);
                // A plain tap sends no move event at all, only the press and the release.
                if (!c.motion.isNull())
                    QTest::mouseMove(surface, at + c.motion);
                QTest::mouseRelease(surface, c.button, {}, at + c.motion);
                QVERIFY2((form->pos() != before) == c.moves, c.name);
                const QPoint after = form->pos();
                // No button is held any more, so this move must find the drag finished.
                QTest::mouseMove(surface, at + QPoint(40, 40));
                QCOMPARE(form->pos(), after);
                QVERIFY2(!form->followingPointer(), c.name);
            }
        }
    }

    void escDuringTheFollowPutsTheWindowBackAndQuitsNothing() {
        form->Magn->trigger();
        // Presses the panel and releases it 10 pixels further in both directions. With the magnet
        // on, the first such drag ends with its release and the second leaves the window following
        // the pointer.
        const auto drag = [this] {
            QTest::mousePress(form->Panel3, Qt::LeftButton, {}, {2, 2});
            QTest::mouseRelease(form->Panel3, Qt::LeftButton, {}, {12, 12});
        };
        drag();
        drag();
        QVERIFY(form->followingPointer());
        // Taken once the following has begun: this is the position Esc must bring back.
        const QPoint start = form->pos();
        // Two moves, so that undoing only the last one would not be enough to pass.
        QTest::mouseMove(form->centralWidget(), {60, 40});
        QTest::mouseMove(form->centralWidget(), {90, 20});
        QVERIFY(form->pos() != start);

        // The same key closes the window at other times, so while the window follows the pointer
        // it must end that first and go no further. It is sent to a child widget, which must not
        // keep it from the window.
        QTest::keyClick(form->Label1, Qt::Key_Escape);
        QVERIFY(!form->followingPointer());
        QCOMPARE(form->pos(), start);
        QVERIFY(form->isVisible());
        QTest::mouseMove(form->centralWidget(), {70, 70});
        QCOMPARE(form->pos(), start);

        // Esc ends the magnet's drag as a click does: the next drag follows again.
        drag();
        // A single drag is enough here, because the first one of the run is already spent.
        QVERIFY(form->followingPointer());
        // Esc at any other time closes the window.
        QTest::mouseClick(form->centralWidget(), Qt::LeftButton, {}, {60, 40});
        QVERIFY(!form->followingPointer());
        QTest::keyClick(form->Label1, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    void magnetMakesEveryLaterDragFollowThePointer() {
        form->Magn->trigger();
        const auto drag = [this] {
            QTest::mousePress(form->Panel3, Qt::LeftButton, {}, {2, 2});
            QTest::mouseRelease(form->Panel3, Qt::LeftButton, {}, {12, 12});
        };
        drag(); // the first drag of the run ends with its release
        QVERIFY(!form->followingPointer());
        drag();
        QVERIFY(form->followingPointer());
        const QPoint before = form->pos();
        // No button is pressed during this move, which is what sets following apart from an
        // ordinary drag.
        QTest::mouseMove(form->centralWidget(), {60, 40});
        QVERIFY(form->pos() != before);
        // A click anywhere in the window ends the following.
        QTest::mouseClick(form->centralWidget(), Qt::LeftButton, {}, {60, 40});
        QVERIFY(!form->followingPointer());

        // Switching the magnet off and on does not reset it: the next drag follows again.
        form->Magn->trigger();
        // The magnet is on again after these two switches. The single drag that comes next must
        // follow at once, without another drag that ends with its release.
        form->Magn->trigger();
        drag();
        QVERIFY(form->followingPointer());
        QTest::mouseClick(form->centralWidget(), Qt::LeftButton, {}, {60, 40});
        // The magnet is now off, so the last drag ends with its release like an ordinary one.
        form->Magn->trigger();
        drag();
        QVERIFY(!form->followingPointer());
    }
};

// As a QWidget application is needed, this macro creates a QApplication before it runs the tests;
// the .moc include supplies the meta-object code of the class above.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
