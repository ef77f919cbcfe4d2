// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "skins/skinset.h"
#include "support/child_step.h"
#include "support/raised.h"
#include "support/skin_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using game::Tile;

// The two skins of the test's program folder, told apart by their tiles' shade.
constexpr int DefaultShade = 0, OtherShade = 100;

QColor TileColour(int slot, int shade) {
    return ProgramFolder::TileColour(static_cast<Tile>(slot), shade);
}
QString SlotFile(const QString& dir, int slot) {
    return dir + skins::SkinSet::fileName(static_cast<Tile>(slot));
}

// Copies a skin's tiles into another folder, all but one slot's.
void CopySkin(const QString& from, const QString& to, int except = -1) {
    for (int i = 0; i < game::kTileCount; ++i)
        if (i != except)
            QVERIFY(QFile::copy(SlotFile(from, i), SlotFile(to, i)));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class SkinSetTest : public QObject {
    Q_OBJECT

    ProgramFolder m_folder;
    QString m_default, m_other; // skin folders, ending in "/"

private slots:
    void initTestCase() {
        m_folder.addSkin("Default", DefaultShade);
        m_folder.addSkin("Other", OtherShade);
        m_default = m_folder.path() + "Default/";
        m_other = m_folder.path() + "Other/";
    }

    void fullSkinFillsEverySlot() {
        skins::SkinSet set;
        set.SkinDir = m_other;
        set.LoadSkin();
        for (int i = 0; i < game::kTileCount; ++i) {
            const QImage* image = set.image(static_cast<Tile>(i));
            QVERIFY(image);
            QCOMPARE(image->size(), QSize(20, 20));
            QCOMPARE(image->pixelColor(10, 10), TileColour(i, OtherShade));
        }
    }

    void failureStopsAtItsSlot_data() {
        QTest::addColumn<bool>("switching"); // from a loaded skin, or at start-up
        QTest::addColumn<int>("slot");
        QTest::addColumn<QByteArray>("content"); // a null array: no file at all
        QTest::addColumn<QString>("message");    // %1: the file's path
        const QString cannotOpen = "Impossible d'ouvrir le fichier %1";
        QTest::newRow("start-up, Mine1 missing") << false << 0 << QByteArray() << cannotOpen;
        QTest::newRow("switch, Flags missing") << true << 11 << QByteArray() << cannotOpen;
        QFile cases(SlotFile(m_other, 9));
        QVERIFY(cases.open(QIODevice::ReadOnly));
        QTest::newRow("switch, Cases cut short")
            << true << 9 << cases.readAll().chopped(1) << "Erreur de lecture du flux";
        QTest::newRow("switch, Mine4 not a bitmap")
            << true << 3 << QByteArray("This is a text file, not a picture.\n")
            << "Image bitmap incorrecte";
    }
    void failureStopsAtItsSlot() {
        QFETCH(bool, switching);
        QFETCH(int, slot);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString broken = SlotFile(dir.path() + '/', slot);
        CopySkin(m_other, dir.path() + '/', slot);
        if (!content.isNull()) {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        skins::SkinSet set;
        if (switching) {
            set.SkinDir = m_default;
            set.LoadSkin();
            set.FreeSkin();
        }
        set.SkinDir = dir.path() + '/';
        QCOMPARE(Raised([&] { set.LoadSkin(); }),
                 message.contains("%1") ? message.arg(broken) : message);
        // The slots before hold the new skin; the failing one and those after draw nothing,
        // and none shows the previous skin.
        for (int i = 0; i < game::kTileCount; ++i) {
            const QImage* image = set.image(static_cast<Tile>(i));
            if (i < slot) {
                QVERIFY(image);
                QCOMPARE(image->pixelColor(0, 0), TileColour(i, OtherShade));
            } else {
                QVERIFY2(!image, qPrintable(QString("slot %1").arg(i)));
            }
        }
        set.FreeSkin();
        set.SkinDir = m_default;
        set.LoadSkin();
        QCOMPARE(set.image(Tile::Flags)->pixelColor(0, 0), TileColour(11, DefaultShade));
    }

    // A tile that is no regular file is refused at once: a FIFO would hold the open until a
    // writer came (the game froze), a device such as /dev/zero would be read for ever. Each
    // load runs in a child process, so that a load that waits fails instead of hanging.
    void tileThatIsNoFileIsRefusedAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("link to /dev/zero") << "/dev/zero";
        QTest::newRow("link to /dev/null") << "/dev/null";
        QTest::newRow("FIFO in capitals") << "FIFO";
    }
    void tileThatIsNoFileIsRefusedAtOnce() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString skin = dir.path() + '/';
        CopySkin(m_other, skin, 3);
        const QString mine4 = SlotFile(skin, 3);
        if (kind == "fifo" || kind == "FIFO") {
            const QString at = kind == "fifo" ? mine4 : skin + "MINE4.BMP";
            QCOMPARE(::mkfifo(QFile::encodeName(at).constData(), 0644), 0);
        } else if (kind == "link to fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(skin + "pipe").constData(), 0644), 0);
            QVERIFY(QFile::link("pipe", mine4));
        } else {
            QVERIFY(QFile::link(kind, mine4));
        }
        const auto raised = InChildProcess([&] {
            skins::SkinSet set;
            set.SkinDir = skin;
            const std::string message = RaisedMessage([&] { set.LoadSkin(); });
            if (message.empty())
                return std::string("no error");
            // The slots before hold their tiles; the failing one and those after nothing.
            const bool filled =
                set.image(Tile::Mine3) && !set.image(Tile::Mine4) && !set.image(Tile::Flags);
            return message + (filled ? "" : " (slots wrong)");
        });
        QVERIFY2(raised, "the load waited or never ended");
        QCOMPARE(QString::fromStdString(*raised), "Impossible d'ouvrir le fichier " + mine4);
    }

    // A skin made on Windows: files in capitals, and a skin folder named in capitals where
    // "Default" is asked for. The tiles load; sounds go out by the names found.
    void skinInCapitalsLoadsAndSounds() {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/DEFAULT/";
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < game::kTileCount; ++i)
            QVERIFY(QFile::copy(
                SlotFile(m_other, i),
                folder + QString(skins::SkinSet::fileName(static_cast<Tile>(i))).toUpper()));
        WriteFile(folder + "TIC.WAV", "RIFF");
        WriteFile(folder + "dead.wav", "RIFF");
        RecordingSound sound;
        skins::SkinSet set(&sound);
        set.SkinDir = dir.path() + "/Default/";
        set.LoadSkin();
        for (int i = 0; i < game::kTileCount; ++i) {
            const QImage* image = set.image(static_cast<Tile>(i));
            QVERIFY(image);
            QCOMPARE(image->pixelColor(10, 10), TileColour(i, OtherShade));
        }
        set.PlaySkinSound(game::Sound::Tic);
        set.PlaySkinSound(game::Sound::Dead);
        set.PlaySkinSound(game::Sound::Good); // missing: the name asked for, which plays the alert
        QCOMPARE(sound.played, QStringList({folder + "TIC.WAV", folder + "dead.wav",
                                            dir.path() + "/Default/GOOD.wav"}));

        // A file missing in every case is named as asked for.
        QVERIFY(QFile::remove(folder + "CASES.BMP"));
        set.FreeSkin();
        QCOMPARE(Raised([&] { set.LoadSkin(); }),
                 "Impossible d'ouvrir le fichier " + dir.path() + "/Default/Cases.bmp");
    }

    void zeroLengthFileIsAnEmptyImage() {
        QTemporaryDir dir;
        CopySkin(m_default, dir.path() + '/');
        QFile cases(dir.path() + "/Cases.bmp");
        QVERIFY(cases.resize(0));
        skins::SkinSet set;
        set.SkinDir = dir.path() + '/';
        set.LoadSkin();
        QVERIFY(!set.image(Tile::Cases));
        QVERIFY(set.image(Tile::Bombs));
        QVERIFY(set.image(Tile::Flags));
    }

    void freeSkinEmptiesEverySlot() {
        skins::SkinSet set;
        set.FreeSkin(); // nothing loaded yet: nothing happens
        set.SkinDir = m_default;
        set.LoadSkin();
        set.FreeSkin();
        set.FreeSkin();
        for (int i = 0; i < game::kTileCount; ++i)
            QVERIFY(!set.image(static_cast<Tile>(i)));
    }

    void soundsFollowTheSwitch() {
        RecordingSound sound;
        skins::SkinSet set(&sound);
        set.SkinDir = m_default;
        set.PlaySkinSound(game::Sound::Tic);
        set.SoundOn = false;
        set.PlaySkinSound(game::Sound::Dead);
        set.PlaySkinSound(game::Sound::Good);
        set.SoundOn = true;
        set.PlaySkinSound(game::Sound::Good);
        QCOMPARE(sound.played, QStringList({set.SkinDir + "tic.wav", set.SkinDir + "GOOD.wav"}));
    }
};

QTEST_GUILESS_MAIN(SkinSetTest)
#include "skinset_test.moc"
