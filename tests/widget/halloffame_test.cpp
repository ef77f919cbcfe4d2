// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Hall of Fame window, the name prompt, the win entry and the clearing, offscreen, on real
// files in a temporary program folder.
#include "support/dialogs.h"
#include "support/files.h"

#include "framework/classiclook.h"
#include "framework/guard.h"
#include "scores/scorefile.h"
#include "scores/scorelines.h"
#include "scores/tscore.h"
#include "scores/winentry.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using scores::TScore;

namespace {

// The match is exact and includes the mnemonic's ampersand, so the "Oui" button is found only as
// "&Oui". The search goes through every level below the dialog, which also reaches buttons inside
// a button box. Gives null when no text matches.
QPushButton* ButtonWithText(QWidget* dialog, const QString& text) {
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The ways a dialog can end without one of its buttons.
enum class Ending { Button, Enter, Escape, CloseBox };

// The button's text counts only with Ending::Button; the other endings ignore it, so their data
// rows leave it empty.
void End(QWidget* dialog, Ending ending, const QString& button = {}) {
    switch (ending) {
    case Ending::Button:
        if (QPushButton* b = ButtonWithText(dialog, button))
            QTest::mouseClick(b, Qt::LeftButton);
        break;
    case Ending::Enter:
        // Keys go to the widget that has the focus, as typed ones would, so the dialog's own
        // handling of Enter is what gets tested. The dialog itself takes them when nothing has the
        // focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                        Qt::Key_Return);
        break;
    case Ending::Escape:
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                        Qt::Key_Escape);
        break;
    case Ending::CloseBox:
        dialog->close(); // what the window manager's close box asks for
        break;
    }
}

} // namespace

// Lets an Ending travel through the data tables, which keep their cells as QVariant. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(Ending)

class HallOfFameTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The error texts the handler set in init() collects in place of a box on the screen.
    QStringList errors;
    // Made by window() on first use and dropped by cleanup(), so each data row starts with a new
    // window.
    std::unique_ptr<TScore> score;
    // Counts the model's resets. It is not set back between tests, so only its growth means
    // anything; showAndWait() compares it with an earlier value.
    int readings = 0;

    // Ends with the slash, because file names are appended to it as they are.
    QString folder() const { return dir.path() + '/'; }
    QString path() const { return folder() + "KestrimoInI.txt"; }

    // The signal is connected in the same branch that makes the window, so a reset counts once
    // however often window() is called, and resets during construction do not count.
    TScore& window() {
        if (!score) {
            score = std::make_unique<TScore>([this] { return folder(); });
            connect(score->model(), &QAbstractItemModel::modelReset, [this] { ++readings; });
        }
        return *score;
    }
    // Reads the text as displayed, so the blanks the model puts before the time and the mine count
    // are part of what the tests expect.
    QStringList row(int r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << window().model()->index(r, c).data().toString();
        return cells;
    }
    // Shows the window without a loop of its own and waits for its reading or its error.
    void showAndWait() {
        // Adding both counts makes either outcome end the wait: with one reading and one error so
        // far, the wait lasts until the sum passes 2. Errors left from an earlier showing
        // therefore do no harm here.
        const int before = readings + static_cast<int>(errors.size());
        window().show();
        QTRY_VERIFY(readings + errors.size() > before);
    }
    // Needed between two showings: show() on a window that is already visible would not be a new
    // showing, and nothing would be read.
    void hide() { window().hide(); }

private slots:
    // Runs before every test function and every data row, as cleanup() runs after each.
    void init() {
        errors.clear();
        framework::SetErrorBoxHandler([this](const QString& text) { errors << text; });
    }
    void cleanup() {
        // The window goes before the handler, so that no window outlives the place its errors are
        // collected. The file goes too, because the temporary folder is shared by all the tests:
        // one that needs a score file writes its own.
        score.reset();
        framework::SetErrorBoxHandler(nullptr);
        QFile::remove(path());
    }

    void layoutOfTheWindow() {
        TScore& w = window();
        QCOMPARE(w.windowTitle(), QString(26, ' ') + "Kestrimo  Hall Of Fame");
        QVERIFY(w.windowFlags().testFlag(Qt::Tool));
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        // A client area of 306 x 417 inside a border of 7 pixels, not resizable.
        QCOMPARE(w.minimumSize(), QSize(320, 431));
        // 306 + 2 x 7 = 320 and 417 + 2 x 7 = 431. Equal minimum and maximum sizes are what keep
        // the window from being resized.
        QCOMPARE(w.maximumSize(), QSize(320, 431));
        QCOMPARE(w.StaticText1->mapTo(&w, QPoint(0, 0)), QPoint(7, 7));

        // Each rectangle is relative to the parent beside it, so a control moved to another parent
        // fails even with the same numbers. The heights add up: Scor ends at 40 + 307 = 347, the
        // foot of Panel1, and Button1 at 392 + 25 = 417, the foot of the client area.
        const struct {
            QWidget* widget;
            QWidget* parent;
            QRect geometry;
        } controls[] = {
            {w.StaticText1, w.StaticText1->parentWidget(), {0, 0, 305, 33}},
            {w.Panel1, w.StaticText1->parentWidget(), {0, 41, 306, 347}},
            {w.Panel2, w.Panel1, {2, 3, 303, 30}},
            {w.Bevel1, w.Panel1, {3, 37, 300, 12}},
            {w.StaticText2, w.Panel1, {6, 8, 65, 19}},
            {w.StaticText3, w.Panel1, {75, 8, 67, 19}},
            {w.StaticText4, w.Panel1, {147, 8, 71, 19}},
            {w.StaticText5, w.Panel1, {224, 8, 71, 19}},
            {w.Scor, w.Panel1, {2, 40, 304, 307}},
            {w.Button1, w.StaticText1->parentWidget(), {106, 392, 75, 25}},
        };
        for (const auto& c : controls) {
            QCOMPARE(c.widget->parentWidget(), c.parent);
            QCOMPARE(c.widget->geometry(), c.geometry);
        }

        QCOMPARE(w.StaticText1->caption(), "       H I G H   S C O R E S  ");
        QCOMPARE(w.StaticText1->textColour(), framework::kMaroon);
        QCOMPARE(w.StaticText1->background(), framework::kInfoBackground);
        QCOMPARE(w.StaticText1->font().pixelSize(), 24);
        const QString headers[] = {"    N O M    ", "   D A T E   ", "  T E M P S ",
                                   "  M I N E S  "};
        const framework::StaticText* texts[] = {w.StaticText2, w.StaticText3, w.StaticText4,
                                                w.StaticText5};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(texts[i]->caption(), headers[i]);
            QCOMPARE(texts[i]->textColour(), framework::kAqua);
            QCOMPARE(texts[i]->background(), framework::kDesktop);
            QCOMPARE(texts[i]->font().pixelSize(), 13);
            QVERIFY(texts[i]->font().bold());
            // The stand-in font keeps the caption inside its border.
            QVERIFY(QFontMetrics(texts[i]->font()).horizontalAdvance(headers[i]) <=
                    texts[i]->width() - 2);
        }
        QCOMPARE(w.Button1->text(), "OK");
        QVERIFY(w.Button1->isDefault());

        const scores::ScoreGrid* grid = w.Scor;
        QVERIFY(!grid->showGrid());
        QCOMPARE(grid->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!grid->horizontalHeader()->isVisible() && !grid->verticalHeader()->isVisible());
        // Four columns of 70 take 280 of the grid's 304 pixels, which leaves room beside them for
        // the vertical scroll bar.
        for (int c = 0; c < 4; ++c)
            QCOMPARE(grid->columnWidth(c), 70);
        // Fifteen rows of 20 take 300 of the grid's 307 pixels, so the rows of an unread table fit
        // without scrolling.
        for (int r = 0; r < 15; ++r)
            QCOMPARE(grid->rowHeight(r), 20);
        QCOMPARE(grid->font().pixelSize(), 11);
        QVERIFY(grid->font().bold());

        // Only the grid and the button take the focus, and the grid has it first.
        QList<QWidget*> focusable;
        // The search covers every level, so the grid's own parts, such as its headers and scroll
        // bars, must refuse the focus as well.
        for (QWidget* child : w.findChildren<QWidget*>())
            if (child->focusPolicy() != Qt::NoFocus)
                focusable << child;
        QCOMPARE(focusable.size(), 2);
        QVERIFY(focusable.contains(w.Scor) && focusable.contains(w.Button1));
        // The focus is given only once the window shows. There is no score file here, so the
        // showing ends with an error, which satisfies the wait as a reading would.
        showAndWait();
        QCOMPARE(QApplication::focusWidget(), w.Scor);
    }

    // The window is made but never shown, so nothing has been read yet. These cells are entirely
    // empty, unlike those of an empty file, which hold the padding.
    void fifteenEmptyRowsUntilTheFirstReading() {
        QCOMPARE(window().model()->rowCount(), 15);
        QCOMPARE(window().model()->columnCount(), 4);
        for (int r = 0; r < 15; ++r)
            QCOMPARE(row(r), QStringList({"", "", "", ""}));
    }

    void everyShowingReadsTheFileAgain() {
        WriteBytes(path(), "BOSS|14/12/2024| 01:23|10\r\nA|B|01/01/2025| 00:07|5\r\n");
        showAndWait();
        QCOMPARE(window().model()->rowCount(), 2);
        QCOMPARE(row(0), QStringList({"BOSS", "14/12/2024", "    01:23", "        10"}));
        // Only the first three bars separate cells; the rest of the line, bars included, is the
        // fourth. The third cell gets 3 blanks in front and the fourth 8, on top of the blank
        // already in " 00:07|5".
        QCOMPARE(row(1), QStringList({"A", "B", "   01/01/2025", "         00:07|5"}));
        hide();

        // Edited by hand while the program runs: a last line without line end, Windows bytes.
        WriteBytes(path(), "\xC9LODIE|02/02/2025| 10:00|99");
        showAndWait();
        QCOMPARE(window().model()->rowCount(), 1);
        // Byte C9 is read as É, one byte to a character, and the missing line end does not cost
        // the row.
        QCOMPARE(row(0), QStringList({"ÉLODIE", "02/02/2025", "    10:00", "        99"}));
        QCOMPARE(window().Scor->currentIndex(), window().model()->index(0, 0));

        // An empty file, as after a clearing, shows one blank row.
        hide();
        WriteBytes(path(), "");
        showAndWait();
        QCOMPARE(window().model()->rowCount(), 1);
        // The single row comes from an empty line: no text, but still the 3 and 8 blanks of
        // padding.
        QCOMPARE(row(0), QStringList({"", "", "   ", "        "}));
        QVERIFY(errors.isEmpty());
    }

    void aFileThatCannotBeReadLeavesTheTableAsItWas() {
        const QString error = "Impossible d'ouvrir le fichier " + path() + ".";
        showAndWait();
        QCOMPARE(errors, QStringList{error});
        QVERIFY(window().isVisible());
        QCOMPARE(window().model()->rowCount(), 15);
        hide();

        WriteBytes(path(), "A|1|2|3\r\nB|4|5|6\r\n");
        showAndWait();
        QCOMPARE(window().model()->rowCount(), 2);
        hide();
        QFile::remove(path());
        // The first showing's error is still in the list, and the comparison below expects exactly
        // one.
        errors.clear();
        showAndWait();
        QCOMPARE(errors, QStringList{error});
        QVERIFY(window().isVisible());
        // The two rows of the last good reading stay, although the file behind them is gone.
        QCOMPARE(window().model()->rowCount(), 2);
        QCOMPARE(row(1), QStringList({"B", "4", "   5", "        6"}));
    }

    void cellsAreNeverSelectedAndRowsScroll() {
        QByteArray lines;
        for (int i = 0; i < 199; ++i)
            lines += "P" + QByteArray::number(i) + "|01/01/2025| 00:01|10\r\n";
        // With the 199 short lines this makes 200 rows, numbered 0 to 199. Its name must reach the
        // model whole, however little of it the cell can show.
        lines += QByteArray(500, 'W') + "|" + QByteArray(500, 'x') + "\r\n"; // one long line
        WriteBytes(path(), lines);
        showAndWait();
        scores::ScoreGrid* grid = window().Scor;
        QCOMPARE(window().model()->rowCount(), 200);
        QCOMPARE(row(199)[0], QString(500, 'W'));

        const QModelIndex first = window().model()->index(0, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(window().model()->index(3, 2)).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(window().model()->index(4, 1)).center());
        // Each of these would move the current cell in an ordinary item view. Key_P is among them
        // because typing a letter starts a search, and nearly every name here begins with P.
        for (auto key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown, Qt::Key_P})
            QTest::keyClick(grid, key);
        QCOMPARE(grid->currentIndex(), first);
        QVERIFY(!grid->selectionModel()->hasSelection());
        QVERIFY(window().isVisible());

        // The two hundredth row is reached with the scroll bar; there is no horizontal one.
        QScrollBar* bar = grid->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible()); // the view lays itself out after a reset
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        bar->setValue(bar->maximum());
        // With the bar at its maximum, the lowest pixel of the viewport must belong to row 199, or
        // the last row could not be reached.
        QCOMPARE(grid->rowAt(grid->viewport()->height() - 1), 199);
        QCOMPARE(grid->currentIndex(), first);
    }

    void cellTextIsCutAtTheCellEdge() {
        WriteBytes(path(), "WWWWWWWWWWWWWWW|\r\n");
        showAndWait();
        const QImage picture = window().Scor->viewport()->grab().toImage();
        // Looks for a dark pixel in the first row only, 20 pixels high, from left up to but not
        // including right. The picture is of the viewport, so x = 0 is the first cell's left edge
        // and 70 to 139 is the date's cell.
        const auto darkIn = [&](int left, int right) {
            for (int x = left; x < right; ++x)
                for (int y = 0; y < 20; ++y)
                    if (qGray(picture.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QVERIFY(!darkIn(0, 2));    // 2 pixels in from the left edge
        QVERIFY(darkIn(60, 70));   // the name runs to the edge of its cell...
        QVERIFY(!darkIn(70, 140)); // ...and no further; the date is empty
    }

    void closesWithOkEnterOrTheCloseBoxButNotEsc_data() {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << Ending::Button << int(QDialog::Accepted);
        QTest::newRow("Enter") << Ending::Enter << int(QDialog::Accepted);
        QTest::newRow("close box") << Ending::CloseBox << int(QDialog::Rejected);
    }
    void closesWithOkEnterOrTheCloseBoxButNotEsc() {
        QFETCH(Ending, ending);
        QFETCH(int, result);
        WriteBytes(path(), "");
        // Set inside the dialog's loop and checked after exec() returns. It starts false, so a
        // step that never ran fails the test too.
        bool openAfterEsc = false;
        // The script has to be ready before exec(), which does not return until something ends the
        // dialog. Esc goes to both widgets that can take the focus.
        ModalScript script({[&](QWidget* dialog) {
            QTest::keyClick(window().Scor, Qt::Key_Escape);
            QTest::keyClick(window().Button1, Qt::Key_Escape);
            openAfterEsc = dialog->isVisible();
            End(dialog, ending, "OK");
        }});
        QCOMPARE(window().exec(), result);
        QVERIFY(openAfterEsc);
        QVERIFY(script.done());
    }

    void winEntryAnsweredEachWay_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("name");
        // Letters a to z become capitals, while é keeps its byte E9. The bar becomes A6, because a
        // real one would split the name into two cells when the line is read back.
        QTest::newRow("typed, OK")
            << "zoé|x" << Ending::Button << "OK" << QByteArray("ZO\xE9\xA6X");
        QTest::newRow("Enter") << "" << Ending::Enter << "" << QByteArray("BOSS");
        // Refusing the prompt does not lose the win: the typed text is dropped and the offered
        // name is written, in capitals like any other.
        QTest::newRow("typed, Annuler")
            << "ann" << Ending::Button << "Annuler" << QByteArray("BOSS");
        QTest::newRow("typed, Esc") << "esc" << Ending::Escape << "" << QByteArray("BOSS");
        QTest::newRow("close box") << "" << Ending::CloseBox << "" << QByteArray("BOSS");
    }
    void winEntryAnsweredEachWay() {
        QFETCH(QString, typed);
        QFETCH(Ending, ending);
        QFETCH(QString, button);
        QFETCH(QByteArray, name);
        scores::ScoreFile file;
        // The win entry does not make a missing file; without this it would fail as in
        // aFailedWinEntryShowsNoHallOfFame().
        file.createIfMissing(folder());

        QString title, label, selected, buttons;
        int maxLength = 0;
        QStringList shown;
        // The two steps follow the order of the win entry: first the name prompt, then the Hall of
        // Fame.
        ModalScript script({[&](QWidget* dialog) {
                                auto* prompt = qobject_cast<QInputDialog*>(dialog);
                                QLineEdit* field = dialog->findChild<QLineEdit*>();
                                if (!prompt || !field) {
                                    // A dialog of another kind is closed so that its loop ends;
                                    // the values stay empty and the comparisons below report it.
                                    dialog->close();
                                    return;
                                }
                                title = prompt->windowTitle();
                                label = prompt->labelText();
                                // The offered name must be selected when the prompt opens, or
                                // typed text would be added to it instead of replacing it.
                                selected = field->selectedText();
                                maxLength = field->maxLength();
                                for (auto* b : dialog->findChildren<QPushButton*>())
                                    buttons += b->text() + (b->isDefault() ? "*;" : ";");
                                // Typing replaces the offered name; keyClicks types ASCII only.
                                for (const QChar c : typed)
                                    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown,
                                                        QString(c), Qt::NoModifier);
                                End(dialog, ending, button);
                            },
                            [&](QWidget* dialog) {
                                shown = row(0);
                                End(dialog, Ending::Button, "OK");
                            }});
        // Only the date is replaced, to make the written line predictable. askName is left alone,
        // so the real prompt opens.
        scores::ScoreEnvironment environment;
        environment.today = [] { return QDate(2024, 12, 14); };
        scores::WinEntry(nullptr, file, window(), {" 01:23", "10"}, environment);

        QVERIFY(script.done());
        QCOMPARE(script.unexpected, 0);
        QCOMPARE(title, "Vous avez gagné !!!");
        QCOMPARE(label, "Bravo !! Entrez votre nom (15 cars.)");
        QCOMPARE(selected, "Boss");
        QCOMPARE(maxLength, 255);
        QCOMPARE(buttons, "OK*;Annuler;");
        QCOMPARE(ReadBytes(path()), name + "|14/12/2024| 01:23|10\r\n");
        // value() gives an empty string if the second step never ran, so the test fails instead of
        // reading past the list's end.
        QCOMPARE(shown.value(1), "14/12/2024");
    }

    void aFailedWinEntryShowsNoHallOfFame() {
        scores::ScoreFile file;
        file.createIfMissing(folder());
        QFile::remove(path());
        scores::ScoreEnvironment environment;
        environment.askName = [](QWidget*) { return QString("Boss"); };
        // No steps: any dialog that opens, the Hall of Fame included, is one too many and shows in
        // the count checked below.
        ModalScript script({});
        const scores::WinFacts facts{" 00:09", "10"};
        // Guard() turns the failure of the win entry into an error text, which the handler from
        // init() collects.
        framework::Guard([&] { scores::WinEntry(nullptr, file, window(), facts, environment); });
        QCOMPARE(errors, QStringList{"Fichier introuvable."});
        QVERIFY(!window().isVisible());
        QCOMPARE(script.unexpected, 0);
        QVERIFY(!QFileInfo::exists(path()));

        // "Effacer Scores" then brings the file back, empty.
        environment.confirmClear = [](QWidget*) { return true; };
        scores::ClearScores(nullptr, file, environment);
        QVERIFY(QFileInfo(path()).isFile());
        QCOMPARE(QFileInfo(path()).size(), 0);
    }

    void clearingAnsweredEachWay_data() {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("Oui") << Ending::Button << "&Oui" << true;
        // Enter clears because "Oui" is the default button; Esc and the close box spare the scores
        // because "Non" is the escape button.
        QTest::newRow("Enter") << Ending::Enter << "" << true;
        QTest::newRow("Non") << Ending::Button << "&Non" << false;
        QTest::newRow("Esc") << Ending::Escape << "" << false;
        QTest::newRow("close box") << Ending::CloseBox << "" << false;
    }
    void clearingAnsweredEachWay() {
        QFETCH(Ending, ending);
        QFETCH(QString, button);
        QFETCH(bool, cleared);
        const QByteArray lines("A|1|2|3\r\nB|4|5|6\r\n");
        WriteBytes(path(), lines);
        scores::ScoreFile file;
        file.createIfMissing(folder());

        QString title, text, buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalScript script({[&](QWidget* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                // Puts the box's buttons into one string, in order, with * for the default and ^
                // for the one Esc stands for, so that one comparison covers texts, order and both
                // roles.
                for (auto* b : box->buttons())
                    buttons += b->text() + (b == box->defaultButton() ? "*" : "") +
                               (b == box->escapeButton() ? "^;" : ";");
            }
            End(dialog, ending, button);
        }});
        // No environment is passed, so the real question box opens and the script answers it.
        scores::ClearScores(nullptr, file);
        QVERIFY(script.done());
        QCOMPARE(title, "Avertissement");
        QCOMPARE(text, "Voulez-vous vraiment effacer les scores");
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, "&Oui*;&Non^;");
        // A refusal must leave the file the same byte for byte. A clearing empties it but does not
        // delete it, as the next check shows.
        QCOMPARE(ReadBytes(path()), cleared ? QByteArray() : lines);
        QVERIFY(QFileInfo(path()).isFile());
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the meta-object code, necessary here because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(HallOfFameTest)
#include "halloffame_test.moc"
