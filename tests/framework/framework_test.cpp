// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Our layer over Qt and the system, on real files and real locales: the program folder, folder
// listings, Windows-1252 text, the I/O errors' texts, the short date.
#include "support/files.h"

#include "files/ansi.h"
#include "files/folders.h"
#include "files/textfile.h"
#include "scores/shortdate.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The listing as a sorted list of names, folders marked with a trailing "/".
QStringList Names(const QList<files::FolderEntry>& entries) {
    // Sorted because a folder is read in no fixed order. The sort goes by character code, so names
    // starting with a dot come first and "é" after the plain letters; expected lists must follow
    // that.
    QStringList names;
    for (const auto& e : entries)
        names << e.name + (e.isFolder ? "/" : "");
    names.sort();
    return names;
}

} // namespace

// Holds no state: each slot makes its own files or takes its rows from the slot of the same name
// ending in "_data", so the tests can run alone or in any order.
class FrameworkTest : public QObject {
    Q_OBJECT

private slots:
    // --- The program folder and folder listings -------------------------------------------------

    void programDirIsTheExecutablesFolder() {
        QCOMPARE(files::ProgramDir(), QCoreApplication::applicationDirPath() + '/');
    }

    // One separator, also for a program at the root of the file system.
    void programDirEndsInOneSlash_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dir");
        // The separator that ends the folder is the root itself here, so adding another would give
        // "//".
        QTest::newRow("root") << "/kestrimo"
                              << "/";
        QTest::newRow("a folder") << "/opt/jeux/kestrimo"
                                  << "/opt/jeux/";
        // Linux adds " (deleted)" to the path of a running program whose file is gone. It belongs
        // to the last part of the path and goes away with the file name.
        QTest::newRow("replaced while running") << "/opt/kestrimo (deleted)"
                                                << "/opt/";
    }
    void programDirEndsInOneSlash() {
        QFETCH(QString, file);
        QFETCH(QString, dir);
        QCOMPARE(files::ProgramDirOf(file), dir);
        QCOMPARE(files::ProgramDirOf(file) + "Default/", dir + "Default/");
    }

    void listingHoldsEveryEntryOnceAndTellsFolders() {
        QTemporaryDir dir;
        // "sub/inner.txt" is there to show that the listing stays on one level: "sub/" is
        // expected, the file inside it is not.
        MakeEntries(dir.path(), {"a.txt", ".hidden", "sub/inner.txt", ".git/", "é.bmp",
                                 "to-sub -> sub", "to-file -> a.txt", "dangling -> nowhere"});
        // A link counts as what it leads to: "to-sub" is a folder, "to-file" is not, and a link
        // that leads nowhere is still listed, as a file. Hidden entries are listed too, but not
        // "." and "..".
        const QStringList expected{".git/", ".hidden", "a.txt",   "dangling",
                                   "sub/",  "to-file", "to-sub/", "é.bmp"};
        QCOMPARE(Names(files::ListFolder(dir.path())), expected);
        QCOMPARE(Names(files::ListFolder(dir.path() + '/')), expected);
    }

    void unlistableFolderListsNothing() {
        QTemporaryDir dir;
        MakeEntries(dir.path(), {"file"});
        // A folder that is missing and a path that is a file both give an empty list, so callers
        // cannot tell them from an empty folder.
        QVERIFY(files::ListFolder(dir.path() + "/missing").isEmpty());
        QVERIFY(files::ListFolder(dir.path() + "/file").isEmpty());
    }

    // --- Text -----------------------------------------------------------------------------------

    void windows1252OnDisk_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "BOSS|14/12/2024| 01:23|10"
                               << QByteArray("BOSS|14/12/2024| 01:23|10");
        QTest::newRow("latin letters") << "éàçÿ" << QByteArray("\xE9\xE0\xE7\xFF");
        // Unlike the letters above, whose code is their byte, these need the table: € is U+20AC
        // but byte 0x80.
        QTest::newRow("windows extras") << "€œ‰" << QByteArray("\x80\x9C\x89");
        QTest::newRow("broken bar") << "¦" << QByteArray("\xA6");
        // One "?" for each character outside the code page: ő does not become a plain o.
        QTest::newRow("outside the code page") << "aőb日本" << QByteArray("a?b??");
        // The emoji takes two UTF-16 units in a QString, yet must give a single "?".
        QTest::newRow("outside the basic plane") << "x😀y" << QByteArray("x?y");
    }
    void windows1252OnDisk() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::string written = files::ToWindows1252(text);
        QCOMPARE(QByteArray::fromStdString(written), bytes);
        // A character written as "?" is lost, so the way back is tried only on rows without one.
        if (!bytes.contains('?'))
            QCOMPARE(files::FromWindows1252(written), text);
    }

    void bytesWindows1252LeavesUnassignedAreKept() {
        // Each unassigned byte becomes the control character of the same number, 0x81 giving
        // U+0081, so reading loses nothing.
        const QString text = files::FromWindows1252("\x81\x8D\x8F\x90\x9D|x");
        QCOMPARE(text, QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D|x"));
    }

    void ioErrorTexts_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("ENOENT") << ENOENT << "Fichier introuvable";
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "Nom de fichier incorrect";
        QTest::newRow("ENOTDIR") << ENOTDIR << "Nom de fichier incorrect";
        QTest::newRow("EMFILE") << EMFILE << "Trop de fichiers ouverts";
        QTest::newRow("EACCES") << EACCES << "Accès au fichier refusé";
        QTest::newRow("EPERM") << EPERM << "Accès au fichier refusé";
        QTest::newRow("EROFS") << EROFS << "Accès au fichier refusé";
        QTest::newRow("ENOSPC") << ENOSPC << "Disque plein";
        // Codes without a text of their own show their number, here Linux's: EIO is 5 and EBUSY is
        // 16.
        QTest::newRow("EIO") << EIO << "Erreur E/S 5";
        QTest::newRow("EBUSY") << EBUSY << "Erreur E/S 16";
    }
    void ioErrorTexts() {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(files::IoErrorText(error)), text);
    }

    // The date of a win is the C library's short date of the LC_TIME locale, as `date +%x`
    // writes it, in the locale's own codeset (ja_JP.EUC-JP: not ASCII, not UTF-8).
    void dateIsTheShortDateOfTheLocale_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("date");
        QTest::newRow("fr_FR") << QByteArray("fr_FR.UTF-8") << "15/12/2026";
        QTest::newRow("C") << QByteArray("C") << "12/15/26";
        QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << "12/15/2026";
        QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8") << "15.12.2026";
        QTest::newRow("ja_JP.EUC-JP") << QByteArray("ja_JP.EUC-JP") << "2026年12月15日";
    }
    void dateIsTheShortDateOfTheLocale() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, date);
        QProcess date1;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL wins over LC_TIME and LANG, whatever the environment of the test run says.
        env.insert("LC_ALL", QString::fromLatin1(locale));
        date1.setProcessEnvironment(env);
        // Without the locale both sides would fall back to C and agree: it must be there.
        date1.start("sh",
                    {"-c", "locale -a | grep -qix \"$(echo \"$LC_ALL\" | sed 's/UTF-8/utf8/;"
                           "s/EUC-JP/eucjp/')\" || [ \"$LC_ALL\" = C ] || echo missing; "
                           "date -d 2026-12-15 +%x | iconv -f \"$(locale charmap)\" -t UTF-8"});
        QVERIFY(date1.waitForFinished(10000));
        // The shell has already turned the date from the locale's codeset into UTF-8. A missing
        // locale is reported before the date, hence the look at the start of the text below.
        const QString printed = QString::fromUtf8(date1.readAllStandardOutput()).trimmed();
        QVERIFY2(!printed.startsWith("missing"),
                 qPrintable("locale " + locale + " missing: scripts/setup makes it"));

        // Changed for this one call and put back before any comparison, because a failing QCOMPARE
        // leaves the function at once and later tests would run in the wrong locale.
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", locale);
        const QString written = scores::ShortDate(QDate(2026, 12, 15));
        qputenv("LC_ALL", saved);
        // Checked twice: against what the system's own date command prints, and against the fixed
        // text, which catches both sides being wrong alike.
        QCOMPARE(written, printed);
        QCOMPARE(written, date);
    }
};

// No window system is needed, but the application object is: applicationDirPath depends on it.
QTEST_GUILESS_MAIN(FrameworkTest)
#include "framework_test.moc"
