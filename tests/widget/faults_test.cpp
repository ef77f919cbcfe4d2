// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Faults from outside, injected while the real main window runs offscreen: the score file and
// the skin files taken away, locked or spoilt between start-up and their next use, a read-only
// program folder, broken sounds, and folders far bigger than anyone makes. Each gives the
// program's own message, the program goes on, and no line of the score file is lost or merged.
#include "app/tform1.h"
#include "support/files.h"
#include "support/main_window.h"
#include "support/play.h"

#include "scores/scorelines.h"
#include "scores/tscore.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <optional>

using game::Tile;

namespace {

// A skin item's caption, without the shortcut text the menu shows after a tab.
QString Caption(const QAction* item) {
    return item->text().section('\t', 0, 0);
}

// What happens to a skin file: a fault in its place (FileFault), or its bytes spoilt.
enum class Trouble { InPlace, Truncated, NotABitmap, Empty };

const QByteArray TwoLines = "ANA|01/12/2026| 00:42|10\r\nBOB|02/12/2026| 01:07|10\r\n";

QStringList Lines(const QString& path) {
    const scores::ScoreLines lines = scores::ScoreLines::read(path);
    QStringList list;
    for (qsizetype i = 0; i < lines.size(); ++i)
        list << lines[i];
    return list;
}

// The same boards at every run.
std::chrono::system_clock::time_point FixedInstant() {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1'728'000'001'500));
}

// The name each win gives, and the line it leaves.
QString Player(int win) {
    return QString("joueur%1").arg(win);
}
QRegularExpression LineOf(int win) {
    return QRegularExpression(QString("^JOUEUR%1\\|[^|]+\\| \\d\\d:\\d\\d\\|10$").arg(win));
}

} // namespace

Q_DECLARE_METATYPE(Trouble)

class FaultsTest : public QObject, public MainWindowFixture {
    Q_OBJECT

    play::CloseOnShow* hallOfFame = nullptr; // counts the showings of the Hall of Fame
    int wins = 0;

    QString scorePath() const { return folder->path() + scores::ScoreFile::fileName(); }

    // Starts the program; each win is named "joueur<n>" and clearing is always confirmed.
    void start(sound::SoundOutput* output) {
        app::Environment env = environment(output, FixedInstant);
        env.scores.askName = [this](QWidget*) { return Player(++wins); };
        env.scores.confirmClear = [](QWidget*) { return true; };
        hallOfFame = new play::CloseOnShow(&makeWindow(env).hallOfFame());
        QVERIFY(showWindow());
    }
    void winAGame() {
        form->New->trigger();
        play::Win(*form);
        QVERIFY(!form->Image1->pressesEnabled());
    }
    QAction* skinItem(const QString& name) const {
        for (QAction* item : form->Peaux->actions())
            if (Caption(item).endsWith("  " + name))
                return item;
        return nullptr;
    }
    QPoint safeCell() const {
        for (int c = 0; c < game::BOARD_SIZE; ++c)
            for (int r = 0; r < game::BOARD_SIZE; ++r)
                if (form->game().board.value(c, r) != game::CELL_MINE)
                    return {c, r};
        return {};
    }

private slots:
    void init() {
        begin();
        folder->addSkin("Default");
        wins = 0;
    }
    void cleanup() { end(); }

    // --- The score file -------------------------------------------------------------------

    void scoreFileTroubleWhileRunning_data() {
        QTest::addColumn<FileFault>("trouble");
        QTest::addColumn<QString>("onWin");
        QTest::addColumn<QString>("onShow"); // %1: the file's path
        QTest::addColumn<QString>("onClear");
        const QString cannotOpen = "Impossible d'ouvrir le fichier %1.";
        QTest::newRow("deleted") << FileFault::Deleted << "Fichier introuvable." << cannotOpen
                                 << QString();
        QTest::newRow("read-only") << FileFault::Immutable << "Accès au fichier refusé."
                                   << QString() << "Accès au fichier refusé.";
        QTest::newRow("a folder") << FileFault::Folder << "Accès au fichier refusé." << cannotOpen
                                  << "Accès au fichier refusé.";
        QTest::newRow("a link to a device") << FileFault::Device << "Accès au fichier refusé."
                                            << cannotOpen << "Accès au fichier refusé.";
    }
    void scoreFileTroubleWhileRunning() {
        QFETCH(FileFault, trouble);
        QFETCH(QString, onWin);
        QFETCH(QString, onShow);
        QFETCH(QString, onClear);
        WriteBytes(scorePath(), TwoLines);
        start(&sound);
        FaultyFile fault(scorePath(), trouble);
        if (!fault.ok() && trouble == FileFault::Immutable)
            QSKIP("The file cannot be made immutable here (needs root on ext4).");
        QVERIFY(fault.ok());

        // The win's line is refused; the Hall of Fame does not show and the game stays won.
        winAGame();
        QCOMPARE(errors, QStringList{onWin});
        QCOMPARE(hallOfFame->shown, 0);
        errors.clear();
        // "Montrer Scores" still opens the window, over the error when the file cannot be read.
        form->Scores->trigger();
        QCOMPARE(hallOfFame->shown, 1);
        QCOMPARE(errors, onShow.isNull() ? QStringList{} : QStringList{onShow.arg(scorePath())});
        if (trouble == FileFault::Immutable)
            QCOMPARE(form->hallOfFame().model()->rowCount(), 2);
        errors.clear();
        form->Eff->trigger();
        QCOMPARE(errors, onClear.isNull() ? QStringList{} : QStringList{onClear});
        errors.clear();

        // Nothing was written anywhere else meanwhile.
        if (trouble == FileFault::Folder)
            QVERIFY(QDir(scorePath()).isEmpty());
        if (trouble == FileFault::Device)
            QCOMPARE(QFile::symLinkTarget(scorePath()), QString("/dev/full"));
        // Once the file is back, the next win adds its line and nothing else. A deleted file
        // was made again, empty, by the clearing.
        QByteArray before = TwoLines;
        if (trouble == FileFault::Deleted)
            before.clear();
        else
            fault.restore();
        QCOMPARE(ReadBytes(scorePath()), before);
        winAGame();
        QCOMPARE(errors, QStringList{});
        QCOMPARE(hallOfFame->shown, 2);
        const QByteArray after = ReadBytes(scorePath());
        QVERIFY(after.startsWith(before));
        QVERIFY2(
            LineOf(2).match(QString::fromLatin1(after.mid(before.size()).chopped(2))).hasMatch(),
            after.constData());
        QVERIFY(after.endsWith("\r\n"));
    }

    // Wins with the file unavailable in every way in between: the file ends with the lines of
    // the wins that could be written, whole, in their order, after a hand-edited last line.
    void linesSurviveEveryFailure() {
        WriteBytes(scorePath(), "CLAUDE|30/11/2026| 03:00|10");
        start(&sound);
        QStringList expected{"CLAUDE|30/11/2026| 03:00|10"};
        const auto expectWin = [&] {
            winAGame();
            QCOMPARE(errors, QStringList{});
            expected << Lines(scorePath()).last();
            QVERIFY(LineOf(wins).match(expected.last()).hasMatch());
        };
        expectWin();
        for (const FileFault trouble :
             {FileFault::Immutable, FileFault::Deleted, FileFault::Folder, FileFault::Device}) {
            FaultyFile fault(scorePath(), trouble);
            winAGame();
            QCOMPARE(errors.size(), 1);
            errors.clear();
            fault.restore();
            QCOMPARE(Lines(scorePath()), expected);
            expectWin();
        }
        QCOMPARE(Lines(scorePath()), expected);
        QCOMPARE(expected.size(), 6);
        QVERIFY(ReadBytes(scorePath()).endsWith("|10\r\n"));
    }

    // --- The program folder ---------------------------------------------------------------

    void readOnlyProgramFolder_data() {
        QTest::addColumn<bool>("scoreFileThere");
        QTest::newRow("first start") << false;
        QTest::newRow("score file there") << true;
    }
    void readOnlyProgramFolder() {
        QFETCH(bool, scoreFileThere);
        if (scoreFileThere)
            WriteBytes(scorePath(), TwoLines);
        const Immutable readOnly(folder->path());
        if (!readOnly.ok())
            QSKIP("The folder cannot be made immutable here (needs root on ext4).");
        start(&sound);
        // The file that cannot be made is reported; the rest of the start-up still runs.
        QCOMPARE(errors, scoreFileThere ? QStringList{} : QStringList{"Accès au fichier refusé."});
        QCOMPARE(form->game().MineCountText, std::string("10"));
        QCOMPARE(form->game().CountUncovered(), 0);
        QCOMPARE(cellPixel(0, 0), ProgramFolder::TileColour(Tile::Cases));
        errors.clear();

        winAGame();
        if (scoreFileThere) {
            QCOMPARE(errors, QStringList{});
            QCOMPARE(Lines(scorePath()).size(), 3);
        } else {
            QCOMPARE(errors, QStringList{"Fichier introuvable."});
            errors.clear();
            form->Eff->trigger();
            QCOMPARE(errors, QStringList{"Accès au fichier refusé."});
            QVERIFY(!QFile::exists(scorePath()));
        }
        form.reset(); // before the folder is writable again
    }

    // A folder in the score file's place is also an empty folder in the scan, so its name is
    // refused first; then the file cannot be made. The game starts all the same.
    void scoreFileNameTakenByAFolderAtStartUp() {
        QDir().mkpath(scorePath());
        start(&sound);
        QCOMPARE(errors, (QStringList{"''KestrimoInI.txt'' n'est pas un nom de composant correct.",
                                      "Accès au fichier refusé."}));
        QCOMPARE(form->game().MineCountText, std::string("10"));
        QVERIFY(form->Image1->pressesEnabled());
    }

    // --- Skin files -----------------------------------------------------------------------

    void skinFileTroubleBeforeASwitch_data() {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<FileFault>("fault"); // with Trouble::InPlace
        QTest::addColumn<QString>("message"); // %1: the file's path
        const QString cannotOpen = "Impossible d'ouvrir le fichier %1.";
        QTest::newRow("deleted") << Trouble::InPlace << FileFault::Deleted << cannotOpen;
        QTest::newRow("a folder") << Trouble::InPlace << FileFault::Folder << cannotOpen;
        QTest::newRow("truncated")
            << Trouble::Truncated << FileFault{} << "Erreur de lecture du flux.";
        QTest::newRow("not a bitmap")
            << Trouble::NotABitmap << FileFault{} << "Image bitmap incorrecte.";
        QTest::newRow("emptied") << Trouble::Empty << FileFault{} << QString();
    }
    void skinFileTroubleBeforeASwitch() {
        QFETCH(Trouble, trouble);
        QFETCH(FileFault, fault);
        QFETCH(QString, message);
        constexpr int Nuit = 100;
        folder->addSkin("Nuit", Nuit);
        start(&sound);
        press(Qt::LeftButton, safeCell().x(), safeCell().y()); // a game under way

        const QString path = folder->path() + "Nuit/Mine3.bmp";
        const QByteArray bytes = ReadBytes(path);
        if (trouble == Trouble::Truncated)
            WriteBytes(path, bytes.left(bytes.size() / 2));
        else if (trouble == Trouble::NotABitmap)
            WriteBytes(path, "Mine3: a picture of three mines\n");
        else if (trouble == Trouble::Empty)
            WriteBytes(path, {});
        else if (!FaultyFile(path, fault).ok())
            QFAIL("cannot spoil the file");
        const int uncovered = form->game().CountUncovered();
        QVERIFY(uncovered > 0);

        QAction* item = skinItem("Nuit");
        QVERIFY(item);
        item->trigger();
        QCOMPARE(errors, message.isNull()         ? QStringList{}
                         : message.contains("%1") ? QStringList{message.arg(path)}
                                                  : QStringList{message});
        QCOMPARE(form->Peaux->title(), "Skin : " + Caption(item));
        // The slots before the file hold the new skin; the file's own slot and, after a
        // failure, the slots after it hold nothing, never the old skin's pictures.
        for (int i = 0; i < game::kTileCount; ++i) {
            const auto tile = static_cast<Tile>(i);
            const QImage* image = form->skin().image(tile);
            if (i < static_cast<int>(Tile::Mine3) || (message.isNull() && tile != Tile::Mine3)) {
                QVERIFY(image);
                QCOMPARE(image->pixelColor(0, 0), ProgramFolder::TileColour(tile, Nuit));
            } else {
                QVERIFY2(!image, qPrintable(skins::SkinSet::fileName(tile)));
            }
        }
        // A failed switch starts no game: the one under way goes on.
        QCOMPARE(form->game().CountUncovered(), message.isNull() ? 0 : uncovered);
        play::Win(*form);
        QVERIFY(!form->Image1->pressesEnabled());
    }

    // Sounds that are no waves: the alert plays in their place, never an error, never a hang.
    void brokenSoundsThroughTheSystemOutput() {
        const QString skin = folder->path() + "Default/";
        WriteBytes(skin + "tic.wav", "tic tac\n");
        WriteBytes(skin + "DEAD.wav", QByteArray("RIFF\x24\x10\0\0WAVEfmt ", 16));
        QDir().mkpath(skin + "GOOD.wav");
        start(nullptr);
        press(Qt::LeftButton, 0, 0);
        form->New->trigger();
        QVERIFY(play::Lose(*form));
        winAGame();
        winAGame();
        QCOMPARE(errors, QStringList{});
        QCOMPARE(hallOfFame->shown, 2);
        QCOMPARE(Lines(scorePath()).size(), 2);
    }

    // A 50 MB bitmap is a bitmap: it loads, and each cell shows its top-left corner.
    void fiftyMegabyteBitmap() {
        folder->addSkin("Grand");
        QImage huge(4096, 4300, QImage::Format_RGB888);
        huge.fill(QColor(10, 200, 30));
        const QString path = folder->path() + "Grand/Cases.bmp";
        QVERIFY(huge.save(path, "BMP"));
        QVERIFY(QFileInfo(path).size() > 50'000'000);
        start(&sound);
        skinItem("Grand")->trigger();
        QCOMPARE(errors, QStringList{});
        QCOMPARE(form->game().CountUncovered(), 0);
        for (const QPoint cell : {QPoint(0, 0), QPoint(5, 7), QPoint(9, 9)})
            QCOMPARE(cellPixel(cell.x(), cell.y()), QColor(10, 200, 30));
    }

    // --- Folders of every size ------------------------------------------------------------

    // Ten thousand files: all of them skin files, or one among them that is not.
    void skinFoldersOfTenThousandFiles() {
        folder->addSkin("Grand", 50);
        folder->addSkin("Presque", 60);
        for (const char* skin : {"Grand", "Presque"})
            for (int i = 0; i < 10'000 - game::kTileCount; ++i) {
                QFile file(folder->path() + skin +
                           QString("/Mine%1.bmp").arg(i, 5, 10, QChar('0')));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        QFile::rename(folder->path() + "Presque/Mine00000.bmp",
                      folder->path() + "Presque/notes.txt");
        QCOMPARE(QDir(folder->path() + "Grand").count(), 10'000u + 2);
        start(&sound);
        QVERIFY(skinItem("Grand"));
        QVERIFY(!skinItem("Presque"));
        skinItem("Grand")->trigger();
        QCOMPARE(errors, QStringList{});
        QCOMPARE(cellPixel(3, 3), ProgramFolder::TileColour(Tile::Cases, 50));
    }

    // Five hundred skins: an item each, keyed "1" to "9", then "A" and every code after it.
    void programFolderOfFiveHundredSkins() {
        for (int i = 1; i < 500; ++i)
            QVERIFY(QDir(folder->path()).mkdir(QString("Skin%1").arg(i, 3, 10, QChar('0'))));
        start(&sound);
        QCOMPARE(errors, QStringList{});
        const QList<QAction*> items = form->Peaux->actions();
        QCOMPARE(items.size(), 500);
        for (int i = 0; i < items.size(); ++i) {
            const QChar key(static_cast<char16_t>(i < 9 ? u'1' + i : u'A' + i - 9));
            QCOMPARE(items[i]->text().left(4), QString("#") + key + "  ");
        }
        // The last listed empty folder fails on its first file; Default switches back.
        QAction* empty = Caption(items.last()).endsWith("Default") ? items.first() : items.last();
        empty->trigger();
        QCOMPARE(errors, QStringList{"Impossible d'ouvrir le fichier " + folder->path() +
                                     Caption(empty).mid(4) + "/Mine1.bmp."});
        errors.clear();
        skinItem("Default")->trigger();
        QCOMPARE(errors, QStringList{});
        QCOMPARE(cellPixel(9, 0), ProgramFolder::TileColour(Tile::Cases));
    }
};

QTEST_MAIN(FaultsTest)
#include "faults_test.moc"
