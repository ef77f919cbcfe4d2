// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/boardview.h"
#include "app/tform1.h"
#include "app/widgets.h"
#include "support/dialogs.h"
#include "support/main_window.h"
#include "support/recording_outputs.h"

#include "about/taboutbox.h"
#include "scores/scorelines.h"
#include "scores/shortdate.h"
#include "scores/tscore.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using game::Tile;
using namespace std::chrono;

namespace {

// 00:00:01.500 UTC: the generator starts from 1500.
system_clock::time_point KnownInstant() {
    // Fixing the clock makes the deal repeatable: a window started with this function deals the
    // same board as KnownBoard, so a test can know where the mines are before it presses.
    return sys_days{year{2026} / December / 15} + seconds{1} + milliseconds{500};
}

// The board the window will deal from the known instant.
game::Board KnownBoard(int mines = 10) {
    // A separate game with its own outputs deals the board, leaving the window under test alone.
    // Seeding must come before LoadGame, since the deal draws from the generator.
    RecordingOutputs out;
    game::Game reference(out);
    reference.random.SeedRandom(KnownInstant());
    reference.LoadGame(mines);
    return reference.board;
}

// Scans column by column, each from top to bottom, and returns the first match with the column in
// x and the row in y. Without a match it returns -1,-1, which the callers do not check, so they
// ask for values that the known board holds.
QPoint FindCell(const game::Board& board, auto predicate) {
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            if (predicate(board.value(c, r)))
                return {c, r};
    return {-1, -1};
}

} // namespace

// Qt Test calls init and cleanup around each test function and each data row. Starting the window
// is left to the tests, so that one can change the skin folder or the environment first. QObject
// has to be the first base class for moc.
class TForm1Test : public QObject, public MainWindowFixture {
    Q_OBJECT

    void start() { QVERIFY(startWindow(environment(&sound, KnownInstant))); }

private slots:
    void init() {
        begin();
        folder->addSkin("Default");
    }
    void cleanup() { end(); }

    void layoutOfTheMainWindow() {
        start();
        QCOMPARE(form->frameGeometry().size(), QSize(243, 315));
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(form->windowTitle(), QString("Kestrimo  OrvanelSoft   "));
        const QWidget* client = form->centralWidget();
        // Panel1 ends at 52 + 241 = 293 in the table below. With a window height of 315, the
        // client area must therefore begin at y = 22.
        QCOMPARE(client->mapTo(form.get(), QPoint(0, 0)).y() + 293, 315);
        const struct {
            QWidget* widget;
            QRect geometry;
        } controls[] = {{form->Panel1, {0, 52, 241, 241}},  {form->Jeu, {6, 7, 37, 37}},
                        {form->Panel2, {18, 70, 207, 207}}, {form->Image1, {3, 3, 200, 200}},
                        {form->Panel3, {50, 4, 137, 42}},   {form->Jeu2, {199, 7, 37, 37}}};
        // geometry() is relative to the widget's own parent, so the rectangles do not share one
        // origin. Image1 measures 200 by 200, which is ten cells of 20 pixels each way.
        for (const auto& c : controls)
            QCOMPARE(c.widget->geometry(), c.geometry);
        QCOMPARE(form->Image1->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(form->Label1->text(), QString(" 00:00"));
        QCOMPARE(form->Jeu->caption(), QString("J"));
        QCOMPARE(form->Jeu2->caption(), QString("J"));
        QVERIFY(form->Panel1->hasFocus());
        QVERIFY(errors.isEmpty());
    }

    void startDealsTenCoveredMinesFromTheClock() {
        start();
        QCOMPARE(form->game().MineCountText, std::string("10"));
        const game::Board expected = KnownBoard();
        QCOMPARE(form->game().board.Value, expected.Value);
        for (int c = 0; c < 10; ++c)
            for (int r = 0; r < 10; ++r)
                QCOMPARE(cellPixel(c, r), ProgramFolder::TileColour(Tile::Cases));
        // What is painted is the picture.
        const QImage shown = form->Image1->grab().toImage();
        // Pixel 195,5 lies in column 195 / 20 = 9, row 0, so this looks at the last column as the
        // widget renders it.
        QCOMPARE(shown.pixelColor(195, 5), ProgramFolder::TileColour(Tile::Cases));
    }

    void pressesMapToCellsAndDrawTheirTiles() {
        start();
        const game::Board board = KnownBoard();
        // A value from 1 to 8 keeps the press off a mine, which would end the game and stop the
        // clock checked below.
        const QPoint number = FindCell(board, [](int v) { return v >= 1 && v <= 8; });
        press(Qt::LeftButton, number.x(), number.y());
        QCOMPARE(cellPixel(number.x(), number.y()),
                 ProgramFolder::TileColour(game::NumberTile(board.value(number.x(), number.y()))));
        QCOMPARE(sound.played, QStringList{folder->path() + "Default/tic.wav"});
        QVERIFY(form->T1.isActive());

        // A right press elsewhere sets a flag; the clock runs, so no second tick.
        const QPoint other = number.x() == 9 ? QPoint(0, 0) : QPoint(9, 9);
        // The two cells always lie in different columns: a number in column 9 sends the flag to
        // 0,0, any other column sends it to 9,9. The flag therefore cannot land on the uncovered
        // cell.
        press(Qt::RightButton, other.x(), other.y());
        QCOMPARE(cellPixel(other.x(), other.y()), ProgramFolder::TileColour(Tile::Flags));
        QCOMPARE(sound.played.size(), 1);
    }

    // The board's pixels to its cells, at the cells' edges and the board's last pixel.
    // A tile is drawn at its own size, without transparency: a larger one spills into the
    // cells right and below, as far as the board goes; a smaller one leaves the rest.
    void tilesAreDrawnAtTheirOwnSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::newRow("a cell's size") << QSize(20, 20) << QImage::Format_RGB32 << 3 << 4;
        QTest::newRow("smaller") << QSize(7, 13) << QImage::Format_RGB32 << 0 << 0;
        // The tile starts at pixel 180,160. Its right edge would reach 213 and is cut at 200,
        // while its bottom edge at 187 runs into row 9.
        QTest::newRow("larger, past the board's edge")
            << QSize(33, 27) << QImage::Format_RGB32 << 9 << 8;
        // Starting at 100,180, the tile spills five pixels into column 6 and ends exactly at the
        // board's bottom edge, 180 + 20 = 200.
        QTest::newRow("another format") << QSize(25, 20) << QImage::Format_ARGB32 << 5 << 9;
    }
    void tilesAreDrawnAtTheirOwnSize() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(int, column);
        QFETCH(int, row);
        app::BoardView board;
        QImage before(board.picture().size(), QImage::Format_RGB32);
        // Coordinates stay below 200, so they fit a colour channel and each pixel gets a colour of
        // its own. A tile drawn even one pixel off then fails the comparison.
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                before.setPixel(x, y, qRgb(x, y, 7));
        // The order matters, because the image is as large as the board and each drawing covers
        // the cells right and below. Going left to right and top to bottom, later drawings never
        // reach back over a finished cell. Pixel 45,65, in cell 2,3, ends up with the colour of
        // pixel 5,5.
        for (int c = 0; c < 10; ++c)
            for (int r = 0; r < 10; ++r)
                board.drawTile(&before, c, r); // each cell shows the picture's top-left part
        QImage tile(size, format);
        // Blue is 50 here and 7 in the background, so tile pixels cannot be mistaken for what lay
        // beneath.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                tile.setPixel(x, y, qRgba(200 - x, 100 + y, 50, 255));
        QImage expected = board.picture();
        {
            // Source mode replaces pixels without blending, matching a tile drawn without
            // transparency. The enclosing block ends the painter before the image is compared.
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(column * 20, row * 20), tile);
        }
        board.drawTile(&tile, column, row);
        QCOMPARE(board.picture(), expected);
        QVERIFY(board.picture() != before.copy(board.picture().rect()));
    }

    void pressPixelsMapToCells() {
        start();
        struct {
            int x, y, column, row;
        } const cases[] = {{0, 0, 0, 0},    {19, 19, 0, 0}, {20, 0, 1, 0},  {0, 20, 0, 1},
                           {45, 130, 2, 6}, {199, 0, 9, 0}, {0, 199, 0, 9}, {199, 199, 9, 9}};
        for (const auto& c : cases) {
            // The first two cases hit the same cell, so a mark left from one would disturb the
            // next. Clearing them also lets the count below prove that this press marked one cell
            // and no other.
            form->game().board.Marked.fill(0);
            // Sent as is: QTest would take the point 0,0 for the widget's centre.
            const QPointF at(c.x, c.y);
            QMouseEvent press(QEvent::MouseButtonPress, at, form->Image1->mapToGlobal(at),
                              Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            // sendEvent delivers the event before it returns, so the marks can be read at once.
            QCoreApplication::sendEvent(form->Image1, &press);
            const auto& marked = form->game().board.Marked;
            QVERIFY2(form->game().board.marked(c.column, c.row) == 1 &&
                         std::count(marked.begin(), marked.end(), 1) == 1,
                     qPrintable(QString("%1,%2").arg(c.x).arg(c.y)));
        }
    }

    // Start-up builds neither the About box nor the Hall of Fame; each is built at its first use
    // and kept.
    void dialogsAreBuiltAtFirstUseAndKept() {
        start();
        QVERIFY(form->findChildren<about::TAboutBox*>().isEmpty());
        QVERIFY(form->findChildren<scores::TScore*>().isEmpty());

        // The first round builds each dialog and the second must reuse it: a count still at 1
        // after the second opening shows that no new one was made. Each answer is set up before
        // its action is triggered, because it applies to the next dialog.
        for (int opening = 0; opening < 2; ++opening) {
            AnswerNextDialog<about::TAboutBox>([](about::TAboutBox* box) { box->accept(); });
            form->About->trigger();
            QCOMPARE(form->findChildren<about::TAboutBox*>().size(), 1);
            AnswerNextDialog<scores::TScore>([](scores::TScore* hall) { hall->accept(); });
            form->Scores->trigger();
            QCOMPARE(form->findChildren<scores::TScore*>().size(), 1);
        }
        QCOMPARE(&form->aboutBox(), form->findChild<about::TAboutBox*>());
        QCOMPARE(&form->hallOfFame(), form->findChild<scores::TScore*>());
        QCOMPARE(errors, QStringList{});
    }

    void lossDisablesTheBoardUntilTheNextGame() {
        start();
        const game::Board board = KnownBoard();
        const QPoint mine = FindCell(board, [](int v) { return v == game::CELL_MINE; });
        press(Qt::LeftButton, mine.x(), mine.y());
        QCOMPARE(form->Jeu->caption(), QString("L"));
        QCOMPARE(form->Jeu2->caption(), QString("L"));
        QVERIFY(!form->T1.isActive());
        QCOMPARE(sound.played.last(), folder->path() + "Default/DEAD.wav");
        // This picture of the lost board is the baseline: neither a flag nor an uncovered cell may
        // alter it afterwards.
        const QImage lost = form->Image1->picture();

        const QPoint number = FindCell(board, [](int v) { return v != game::CELL_MINE; });
        press(Qt::RightButton, number.x(), number.y());
        press(Qt::LeftButton, number.x(), number.y());
        QCOMPARE(form->Image1->picture(), lost);
        QCOMPARE(form->Jeu->caption(), QString("L"));

        form->LoadGame(10); // a new game from a menu leaves the faces alone
        QCOMPARE(form->Jeu->caption(), QString("L"));
        // The faces change back at the first press on the new board, not at the deal. A right
        // press shows this without the risk of uncovering a mine.
        press(Qt::RightButton, 0, 0);
        QCOMPARE(form->Jeu->caption(), QString("J"));
    }

    void enablingTheRunningClockKeepsItsRhythm() {
        start();
        press(Qt::MiddleButton, 0, 0);
        QElapsedTimer waited;
        waited.start();
        // Processing events lets at least 30 ms pass on the running timer. If the second press
        // restarted it, the remaining time would be back near 1000 instead of at most 970.
        while (waited.elapsed() < 30)
            QCoreApplication::processEvents();
        press(Qt::MiddleButton, 0, 0);
        QVERIFY2(form->T1.remainingTime() <= 1000 - 30,
                 qPrintable(QString::number(form->T1.remainingTime())));
    }

    void missingDefaultSkinShowsTheErrorAndStillDealsAGame() {
        // The file has to go before start(), because the skin is loaded while the window starts.
        QFile::remove(folder->path() + "Default/Mine1.bmp");
        start();
        QCOMPARE(errors, QStringList{"Impossible d'ouvrir le fichier " + folder->path() +
                                     "Default/Mine1.bmp."});
        QCOMPARE(form->game().MineCountText, std::string("10"));
        QCOMPARE(form->Label1->text(), QString(" 00:00"));
        QVERIFY(form->isVisible());
        // Every slot is empty, so the board keeps its first picture, and presses still play.
        const QImage before = form->Image1->picture();
        press(Qt::LeftButton, 4, 4);
        QCOMPARE(form->Image1->picture(), before);
        // The picture cannot show that the press arrived, so the running clock serves as the
        // evidence.
        QVERIFY(form->T1.isActive());
    }

    void escapeClosesFromAnyControlWithAnyModifiers() {
        const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                   Qt::ControlModifier | Qt::AltModifier};
        for (const auto mods : modifiers)
            for (int target = 0; target < 3; ++target) {
                // Escape closes the window, so each of the nine combinations needs a new one. The
                // widget pointers below belong to that window and must be fetched after it starts.
                start();
                QWidget* focus[] = {form->Panel1, form->Jeu, form->Jeu2};
                focus[target]->setFocus();
                QTest::keyClick(focus[target], Qt::Key_Escape, mods);
                QVERIFY(!form->isVisible());
                form.reset();
            }
    }

    void enterStartsExactlyOneNewGame() {
        start();
        // The reference game takes over this state and deals once. Equal states afterwards mean
        // that the window dealt exactly once too, since a second deal would have moved the
        // generator further.
        const std::uint32_t before = form->game().random.RandomState;
        RecordingOutputs out;
        game::Game reference(out);
        reference.random.RandomState = before;
        reference.LoadGame(10);

        // Uncovering something first gives the later count of 0 a meaning: it can come only from a
        // new game.
        press(Qt::LeftButton, 0, 0);
        QTest::keyClick(form->Panel1, Qt::Key_Return);
        QCOMPARE(form->game().random.RandomState, reference.random.RandomState);
        QCOMPARE(form->game().CountUncovered(), 0);
        QVERIFY(form->Panel1->hasFocus());

        // Not with Ctrl, and not twice from a focused face.
        QTest::keyClick(form->Panel1, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(form->game().random.RandomState, reference.random.RandomState);
        form->Jeu2->setFocus();
        // The reference deals again to stay in step with the second new game. The keypad's Enter
        // carries KeypadModifier, which must not block the key as Ctrl does.
        reference.LoadGame(10);
        QTest::keyClick(form->Jeu2, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(form->game().random.RandomState, reference.random.RandomState);
        QVERIFY(form->Panel1->hasFocus());
    }

    // A window that names its winner with `askName`, won with one press on a board of no mine;
    // returns the score file's bytes. Counts the Hall of Fame's showings in `shown`.
    QByteArray winWithName(std::function<QString(QWidget*)> askName, int* shown = nullptr) {
        app::Environment env = environment(&sound, KnownInstant);
        env.scores.askName = std::move(askName);
        env.scores.today = [] { return QDate(2026, 12, 15); };
        if (!startWindow(env))
            return {};
        // The text supplies the last field of the score line, while the argument of LoadGame sets
        // how many mines are dealt.
        form->game().MineCountText = "0";
        form->LoadGame(0);
        // The answer must be ready before the press, because the win, the name prompt and the Hall
        // of Fame all happen while the press is being handled.
        AnswerNextDialog<scores::TScore>([shown](scores::TScore* hall) {
            if (shown)
                ++*shown;
            hall->accept();
        });
        press(Qt::LeftButton, 3, 3);
        QFile file(folder->path() + "KestrimoInI.txt");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void winAppendsTheScoreLineThenShowsTheHallOfFame() {
        int shown = 0;
        const QByteArray line = winWithName([](QWidget*) { return QString("ana|b"); }, &shown);
        QCOMPARE(shown, 1);
        QTRY_COMPARE(form->hallOfFame().model()->rowCount(), 1);
        // The bar separates fields, so the one inside the name is stored as byte A6, and the
        // letters become capitals. The literal is split because the compiler would otherwise read
        // the B as a further hex digit of the escape.
        QVERIFY2(line.startsWith("ANA\xA6"
                                 "B|") &&
                     line.endsWith("| 00:00|0\r\n"),
                 line.constData());
        QVERIFY(!form->Image1->pressesEnabled());
    }

    // The name prompt runs its own event loop: a command from the tray may change the clock and
    // the mine count while it is open. The line holds the won game's, as the board was revealed.
    void scoreLineTakesTheWonGamesClockAndCountAtTheReveal() {
        // The callback runs while the prompt is open, after the reveal. Neither its 7 nor its
        // 12:34 may reach the line, which must keep 0 and 00:00.
        const QByteArray line = winWithName([this](QWidget*) {
            form->game().MineCountText = "7";
            form->Label1->setText(" 12:34");
            return QString("zoe");
        });
        QCOMPARE(QString::fromLatin1(line),
                 "ZOE|" + scores::ShortDate(QDate(2026, 12, 15)) + "| 00:00|0\r\n");
    }

    void badMineCountShowsTheConversionErrorAndKeepsTheGame() {
        start();
        press(Qt::LeftButton, 0, 0);
        // This is a copy, not a reference, so it keeps the covered cells as they were after the
        // press. A new deal would cover the board again and the comparison would fail.
        const auto board = form->game().board;
        form->game().MineCountText = "ab";
        QTest::mouseClick(form->Jeu, Qt::LeftButton);
        QCOMPARE(errors, QStringList{"'ab' n'est pas une valeur entière correcte."});
        QCOMPARE(form->game().board.Covered, board.Covered);
    }
};

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
