// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/folders.h"
#include "game/outputs.h"
#include "skins/discovery.h"
#include "support/files.h"
#include "support/raised.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The fifteen files of a skin: the tiles, then the sounds.
const QStringList kSkinFiles = [] {
    // Filled during static initialisation, before main, so the data functions can use the list as
    // their base. The names become QString because the rows are QStringLists and get extra entries
    // appended.
    QStringList files;
    for (const std::string_view file : game::kTileFiles)
        files << QString::fromLatin1(file);
    for (const std::string_view file : game::kSoundFiles)
        files << QString::fromLatin1(file);
    return files;
}();

} // namespace

// Qt Test runs the private slots in order and calls each test once per row of the slot of the same
// name ending in _data. Tests that need files build them in their own QTemporaryDir, so no row
// sees what another left behind.
class DiscoveryTest : public QObject {
    Q_OBJECT

private slots:
    // Entries are written in the notation of MakeEntries: "a/b" puts a file in a subfolder, a
    // trailing slash makes a folder, and "x -> y" makes a link x to y. A folder is valid when no
    // file directly in it fails the name test, so one bad name is enough to refuse it.
    void skinFolderTest_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("valid");
        QTest::newRow("the fifteen files") << kSkinFiles << true;
        QTest::newRow("readme.txt beside them") << kSkinFiles + QStringList{"readme.txt"} << false;
        QTest::newRow("hidden file") << kSkinFiles + QStringList{".x", ".DS_Store"} << true;
        // Close to a real prefix but no match: "des" differs from the accepted "dea" in its third
        // letter. It has no leading dot either, so it isn't skipped as hidden.
        QTest::newRow("desktop.ini") << kSkinFiles + QStringList{"desktop.ini"} << false;
        // Both names begin with "Min"; what follows, the extension included, plays no part.
        QTest::newRow("only three letters count")
            << QStringList{"Mine9.bmp", "Minefield.txt"} << true;
        QTest::newRow("lower and upper case")
            << QStringList{"tic.wav", "TIC.WAV", "bOmBs.bMp"} << true;
        QTest::newRow("exactly a prefix") << QStringList{"MIN", "dea"} << true;
        // "M" does begin a valid prefix, but a name shorter than three characters can't match one.
        // The valid tic.wav beside it leaves the short name as the only reason for refusal.
        QTest::newRow("one character") << QStringList{"tic.wav", "M"} << false;
        QTest::newRow("two characters") << QStringList{"tic.wav", "Mi"} << false;
        // If the prefixes were searched for as text in one string joined by "|", this name would
        // be found there; it must still be refused.
        QTest::newRow("the separator as a name") << QStringList{"|"} << false;
        QTest::newRow("upper case of a non-ASCII letter") << QStringList{"tıc.wav"} << false;
        QTest::newRow("accented letter") << QStringList{"Mïne1.bmp"} << false;
        // With no file to judge, nothing can fail.
        QTest::newRow("empty folder") << QStringList{} << true;
        QTest::newRow("only tic.wav") << QStringList{"tic.wav"} << true;
        QTest::newRow("junk in a subfolder") << QStringList{"tic.wav", "docs/readme.txt"} << true;
        QTest::newRow("folder with any name") << QStringList{"readme/"} << true;
        QTest::newRow("hidden folder") << QStringList{".git/config"} << true;
        // Links are followed to learn their kind: "notes" leads to a folder, so its name is not
        // judged.
        QTest::newRow("link to a folder") << QStringList{"docs/x", "notes -> docs"} << true;
        // The link counts as a file under its own name, "readme", and the good name of its target
        // doesn't help.
        QTest::newRow("link to a file") << QStringList{"tic.wav", "readme -> tic.wav"} << false;
        // With no target it can't count as a folder, so "junk" is judged like a file name.
        QTest::newRow("dangling link") << QStringList{"junk -> nowhere"} << false;
    }
    void skinFolderTest() {
        QFETCH(QStringList, entries);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        MakeEntries(dir.path() + "/Skin", entries);
        QCOMPARE(skins::IsSkinFolder(dir.path() + '/', "Skin"), valid);
    }

    // Names are bytes, and need not be UTF-8 (a Latin-1 name from an old archive): the folder
    // the listing names is the one tested, and its files are judged on their own bytes.
    void namesThatAreNotUtf8_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a skin file") << QByteArray("Mine1.bmp") << true;
        QTest::newRow("readme.txt") << QByteArray("readme.txt") << false;
        // The first three bytes are plain "Min"; the byte 0xE9 comes fourth, past the part that is
        // compared.
        QTest::newRow("a Latin-1 skin file") << QByteArray("Min\xe9.bmp") << true;
        // Here 0xE9 is the first of the three bytes compared. A conversion that dropped the
        // undecodable byte would leave tic.wav and wrongly accept the file.
        QTest::newRow("a Latin-1 letter first") << QByteArray("\xe9tic.wav") << false;
    }
    void namesThatAreNotUtf8() {
        QFETCH(QByteArray, file);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        // The raw byte 0xE8 is appended after encoding, and the folder is made with mkdir rather
        // than through a QString, which would write è as the two UTF-8 bytes C3 A8.
        const QByteArray folder = QFile::encodeName(dir.path()) + "/Th\xe8me";
        QCOMPARE(mkdir(folder.constData(), 0755), 0);
        const int fd = open((folder + '/' + file).constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        close(fd);
        const QList<files::FolderEntry> entries = files::ListFolder(dir.path());
        // QCOMPARE leaves the function on failure, so entries[0] below is read only when it
        // exists.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(skins::IsSkinFolder(dir.path() + '/', entries[0].name), valid);
        // A folder that can't be listed counts as valid, so the rows expecting true would pass
        // even if the name had lost its byte. Finding the one file again through the listed name
        // proves that it still leads to the real folder.
        QCOMPARE(files::ListFolder(dir.path() + '/' + entries[0].name).size(), 1);
    }

    // Neither a missing folder nor a plain file yields entries, so nothing can fail. The file is
    // called readme.txt, a name that would be refused if it were judged itself.
    void unlistableFolderIsValid() {
        QTemporaryDir dir;
        MakeEntries(dir.path(), {"readme.txt"});
        QVERIFY(skins::IsSkinFolder(dir.path() + '/', "missing"));
        QVERIFY(skins::IsSkinFolder(dir.path() + '/', "readme.txt"));
    }

    // Queued events run before the folder is listed: here one of them spoils the folder.
    void queuedEventsAreHandledFirst() {
        QTemporaryDir dir;
        MakeEntries(dir.path() + "/Skin", {"tic.wav"});
        // Declared after dir, so it is destroyed first, and with it any call still pending that
        // refers to dir.
        QObject context; // drops the call should it not have run by the end
        const auto spoil = [&] { MakeEntries(dir.path() + "/Skin", {"readme.txt"}); };
        // The queued call only runs once events are processed, which nothing in this test does
        // itself. Until then the folder holds just tic.wav and is valid, so a false result shows
        // that IsSkinFolder ran the event before listing.
        QMetaObject::invokeMethod(&context, spoil, Qt::QueuedConnection);
        QVERIFY(!skins::IsSkinFolder(dir.path() + '/', "Skin"));
    }

    void componentName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("message"); // empty when the name is accepted
        // Names already in use, against which the candidates are compared without regard to case.
        const QStringList window{"Panel1", "About", "Default"};
        // The quotes in the message are doubled apostrophes: 2001 gives ''2001'' and the empty
        // name gives four in a row.
        const auto bad = [](const QString& name) {
            return "''"_L1 + name + "'' n'est pas un nom de composant correct"_L1;
        };
        // The message repeats the name as asked for, not as already taken: "about" is reported as
        // about although the list has About. The text holds é, hence the UTF-16 literals instead
        // of Latin-1 ones.
        const auto clash = [](const QString& name) {
            return u"Un composant nommé "_s + name + u" existe déjà"_s;
        };
        QTest::newRow("plain") << u"Contraste"_s << window << QString();
        QTest::newRow("underscore first") << u"_x1"_s << window << QString();
        QTest::newRow("underscore alone") << u"_"_s << window << QString();
        // A clash needs the whole name to be equal; "Panel" is free although "Panel1" is taken.
        QTest::newRow("prefix of a taken name") << u"Panel"_s << window << QString();
        QTest::newRow("space") << u"Skin 2"_s << window << bad("Skin 2");
        QTest::newRow("digit first") << u"2001"_s << window << bad("2001");
        QTest::newRow("accented letter") << u"é"_s << window << bad("é");
        // The superscript two is a digit character in Unicode but not one of 0 to 9, so it is
        // refused even after a valid first letter.
        QTest::newRow("non-ASCII digit") << u"x²"_s << window << bad("x²");
        QTest::newRow("hyphen") << u"a-b"_s << window << bad("a-b");
        QTest::newRow("full stop") << u"a.b"_s << window << bad("a.b");
        QTest::newRow("empty") << u""_s << window << bad("");
        QTest::newRow("taken, other case") << u"about"_s << window << clash("about");
        QTest::newRow("taken, same case") << u"Default"_s << window << clash("Default");
        QTest::newRow("taken, upper case") << u"PANEL1"_s << window << clash("PANEL1");
        // With both faults present the spelling is reported, so it has to be checked before the
        // clash.
        QTest::newRow("bad and taken") << u"a b"_s << QStringList{"a b"} << bad("a b");
    }
    void componentName() {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, message);
        // Raised turns the outcome into text to compare: the message of a refusal, or an empty
        // string when the name is accepted.
        QCOMPARE(Raised([&] { skins::CheckComponentName(name, taken); }), message);
    }

    // Every skin the program ships is offered and gets its item.
    void shippedSkinsPassBothTests() {
        // Names taken before any skin is added. The loop appends each skin it accepts, so two
        // shipped folders whose names differ only in case would clash as well.
        QStringList taken{"Panel1",    "Jeu",   "Panel2", "Image1", "Panel3", "Label1", "Jeu2",
                          "MainMenu1", "Menu",  "New",    "N2",     "Perso",  "Son",    "N3",
                          "Mini",      "Aff",   "Magn",   "N4",     "Scores", "Eff",    "N1",
                          "Quit",      "Peaux", "About",  "T1",     "FD",     "PM1",    "Mini2",
                          "New2",      "Hide",  "Aff2",   "N5",     "About2", "Quit2"};
        // The macro must expand to a string literal, since the slash is joined to it at compile
        // time.
        const QString shipped = QStringLiteral(KESTRIMO_SHIPPED_SKINS "/");
        for (const auto& entry : files::ListFolder(shipped)) {
            QVERIFY2(entry.isFolder && !entry.name.startsWith('.'), qPrintable(entry.name));
            QVERIFY2(skins::IsSkinFolder(shipped, entry.name), qPrintable(entry.name));
            // A refusal is raised as an exception; uncaught here, it makes the test fail.
            skins::CheckComponentName(entry.name, taken);
            taken << entry.name;
        }
        // Without this an empty listing would pass, as the loop would check nothing. "Default"
        // isn't in the initial list, so it can only come from a shipped folder.
        QVERIFY(taken.contains("Default"));
    }

    void keyCharactersRunDigitsThenCapitalsThenOn() {
        QString keys{QChar(u'1')};
        // Nine digits, 26 capitals and seven more characters make 42. After 9 the sequence jumps
        // to A, skipping the punctuation between them in ASCII; after Z it follows the character
        // codes, through [ and ` to a.
        while (keys.size() < 42)
            keys += skins::NextKeyCharacter(keys.back());
        QCOMPARE(keys, QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`a"));
    }

    // The text each key character's shortcut shows, on a layout whose plain keys beyond the
    // digits and letters are those of a US one.
    void shortcutText_data() {
        QTest::addColumn<QChar>("key");
        QTest::addColumn<QString>("text"); // empty: no shortcut
        const struct {
            char16_t key;
            const char16_t* text;
        } rows[] = {{u'1', u"1"}, {u'9', u"9"},   {u'A', u"A"},   {u'Z', u"Z"}, {u'a', u"A"},
                    {u'z', u"Z"}, {u'[', u"["},   {u'\\', u"\\"}, {u']', u"]"}, {u'^', u""},
                    {u'_', u""},  {u'`', u"`"},   {u'{', u""},    {u'|', u""},  {u'}', u""},
                    {u'~', u""},  {u'\x7f', u""}, {u'é', u""}};
        for (const auto& row : rows)
            QTest::newRow(qPrintable(QString(QChar(row.key))))
                << QChar(row.key) << QString::fromUtf16(row.text);
    }
    void shortcutText() {
        QFETCH(QChar, key);
        QFETCH(QString, text);
        // Tells which characters the layout types without a modifier. Digits and letters are not
        // in the string and still get a shortcut, so they don't depend on this answer; ^, _ and {
        // are absent and get none.
        const auto usLayout = [](QChar c) { return QStringLiteral("`-=[]\\;',./").contains(c); };
        QCOMPARE(skins::SkinShortcut(key, usLayout).text(), text);
    }

    // Which presses a shortcut answers: the digits by the main block's physical key (XKB key
    // codes 10 ... 18 here; a French layout types "&", "é" ... with them), never the keypad,
    // letters as the layout types them (on layouts of other scripts, by the X keymap, which
    // the end-to-end tests try), nothing with Shift, Ctrl or Alt.
    void shortcutAnswers_data() {
        // Each row is one key character and one simulated press. For digits the scan code decides
        // when there is one: 1 is code 10, so 9 is 10 + 8 = 18, whatever the layout types there.
        QTest::addColumn<QChar>("key");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("scanCode"); // 0: the event has none (a test's own)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answers");
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("1, US layout") << QChar(u'1') << int(Qt::Key_1) << none << 10 << "1" << true;
        QTest::newRow("1, French layout: &")
            << QChar(u'1') << int(Qt::Key_Ampersand) << none << 10 << "&" << true;
        QTest::newRow("2, French layout: é")
            << QChar(u'2') << int(Qt::Key_Eacute) << none << 11 << "é" << true;
        QTest::newRow("9, French layout: ç")
            << QChar(u'9') << int(Qt::Key_Ccedilla) << none << 18 << "ç" << true;
        QTest::newRow("1 is not 2's key")
            << QChar(u'1') << int(Qt::Key_Eacute) << none << 11 << "é" << false;
        // On this layout Shift is what types a real "1", and Qt reports Key_1, yet the modifier
        // alone rules the press out.
        QTest::newRow("Shift+1, French layout")
            << QChar(u'1') << int(Qt::Key_1) << shift << 10 << "1" << false;
        QTest::newRow("Shift+1, US layout")
            << QChar(u'1') << int(Qt::Key_Exclam) << shift << 10 << "!" << false;
        QTest::newRow("keypad 1") << QChar(u'1') << int(Qt::Key_1) << keypad << 87 << "1" << false;
        // With no scan code to tell the keypad key from the main one, only the keypad modifier is
        // left to refuse it.
        QTest::newRow("keypad 1, no scan code")
            << QChar(u'1') << int(Qt::Key_1) << keypad << 0 << "1" << false;
        // With scan code 0 the Qt key is compared instead.
        QTest::newRow("1, no scan code")
            << QChar(u'1') << int(Qt::Key_1) << none << 0 << "1" << true;
        QTest::newRow("Ctrl+1") << QChar(u'1') << int(Qt::Key_1) << int(Qt::ControlModifier) << 10
                                << "" << false;
        QTest::newRow("Alt+1") << QChar(u'1') << int(Qt::Key_1) << int(Qt::AltModifier) << 10 << ""
                               << false;
        // Letters go by what is typed, not by position: code 24 is where a US layout has Q, but
        // the press means A.
        QTest::newRow("A, French layout (Q's place)")
            << QChar(u'A') << int(Qt::Key_A) << none << 24 << "a" << true;
        QTest::newRow("Q's place is no A on a French layout")
            << QChar(u'Q') << int(Qt::Key_A) << none << 24 << "a" << false;
        QTest::newRow("A, no scan code")
            << QChar(u'A') << int(Qt::Key_A) << none << 0 << "a" << true;
        // The Qt key is the code of the Cyrillic capital Й, no Latin letter, and there is no
        // keymap here to translate it, so Q gets no answer.
        QTest::newRow("Q's place on a Russian layout, no X keymap")
            << QChar(u'Q') << 0x419 << none << 24 << "й" << false;
        QTest::newRow("Shift+A") << QChar(u'A') << int(Qt::Key_A) << shift << 38 << "A" << false;
        QTest::newRow("a answers to A")
            << QChar(u'a') << int(Qt::Key_A) << none << 38 << "a" << true;
        QTest::newRow("[") << QChar(u'[') << int(Qt::Key_BracketLeft) << none << 34 << "[" << true;
        QTest::newRow("Shift+[ is {")
            << QChar(u'[') << int(Qt::Key_BraceLeft) << shift << 34 << "{" << false;
        QTest::newRow("_ has no key")
            << QChar(u'_') << int(Qt::Key_Underscore) << shift << 20 << "_" << false;
        // The press types the right character with no modifier, but the layout function used below
        // denies "_" a plain key, so there is no shortcut to answer.
        QTest::newRow("_ typed by the digit 8 of a French layout")
            << QChar(u'_') << int(Qt::Key_Underscore) << none << 17 << "_" << false;
        // That same function does grant "^" a plain key, so this refusal has to come from
        // SkinShortcut itself.
        QTest::newRow("^ has no key")
            << QChar(u'^') << int(Qt::Key_AsciiCircum) << none << 34 << "^" << false;
    }
    void shortcutAnswers() {
        QFETCH(QChar, key);
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(int, scanCode);
        QFETCH(QString, typed);
        QFETCH(bool, answers);
        // The layout here has a plain key for every character but "_".
        const skins::SkinShortcut shortcut(key, [](QChar c) { return c != u'_'; });
        // The two zeros are the native virtual key and native modifiers; of the native values only
        // the scan code varies between rows.
        const QKeyEvent press(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers),
                              quint32(scanCode), 0, 0, typed);
        QCOMPARE(shortcut.matches(press), answers);
    }

    // Windows skins name their files in capitals: a file, and the skin folder itself, is found
    // whatever its case where its exact name is missing.
    void skinFileFoundWhateverItsCase_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("found"); // relative to the program folder
        QTest::newRow("exact name") << QStringList{"Nuit/Mine1.bmp"} << "Nuit/Mine1.bmp";
        QTest::newRow("capitals") << QStringList{"Nuit/MINE1.BMP"} << "Nuit/MINE1.BMP";
        QTest::newRow("exact name first")
            << QStringList{"Nuit/MINE1.BMP", "Nuit/Mine1.bmp", "Nuit/mine1.bmp"}
            << "Nuit/Mine1.bmp";
        // Capitals sort before small letters: all the candidates start with m or M, and MINE1.BMP
        // beats Mine1.BMP at the second byte, I (0x49) against i (0x69).
        QTest::newRow("several: byte order")
            << QStringList{"Nuit/mine1.bmp", "Nuit/MINE1.BMP", "Nuit/Mine1.BMP"}
            << "Nuit/MINE1.BMP";
        // The folder would come first in byte order, but a folder can't serve as the file, so the
        // later name wins.
        QTest::newRow("a file before a folder")
            << QStringList{"Nuit/MINE1.BMP/", "Nuit/mine1.bmp"} << "Nuit/mine1.bmp";
        // A failed search still returns a usable path, the one asked for, not an empty string.
        QTest::newRow("missing: the name asked for")
            << QStringList{"Nuit/Mine2.bmp"} << "Nuit/Mine1.bmp";
        QTest::newRow("only ASCII letters fold")
            << QStringList{"Nuit/MİNE1.BMP"} << "Nuit/Mine1.bmp";
        // The folder and the file are matched separately, and the result has both names as they
        // are on disk.
        QTest::newRow("the folder in capitals")
            << QStringList{"NUIT/mine1.bmp"} << "NUIT/mine1.bmp";
        // The reverse of the rule for files: NUIT sorts first but is a plain file, so the folder
        // nuit is taken.
        QTest::newRow("a folder before a file")
            << QStringList{"NUIT", "nuit/MINE1.BMP"} << "nuit/MINE1.BMP";
        // The fallback is the whole path as asked for; the folder's real spelling, NUIT, is not
        // kept in it.
        QTest::newRow("folder found, file missing: the name asked for")
            << QStringList{"NUIT/Mine2.bmp"} << "Nuit/Mine1.bmp";
    }
    void skinFileFoundWhateverItsCase() {
        QFETCH(QStringList, entries);
        QFETCH(QString, found);
        QTemporaryDir dir;
        MakeEntries(dir.path(), entries);
        const QString programDir = dir.path() + '/';
        // The folder is passed with its trailing slash, and the result is a full path, so the
        // expected value gets the program folder in front.
        QCOMPARE(skins::FindSkinFile(programDir + "Nuit/", "Mine1.bmp"), programDir + found);
    }
};

// Creates a QCoreApplication only, so the tests run without a display; the key presses are built
// as objects and never sent to a window.
QTEST_GUILESS_MAIN(DiscoveryTest)
#include "discovery_test.moc"
