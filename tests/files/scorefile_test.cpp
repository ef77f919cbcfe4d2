// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The score file on real files in temporary folders: its bytes, its errors, its reading.
#include "support/child_step.h"
#include "support/files.h"
#include "support/raised.h"

#include "scores/scorefile.h"
#include "scores/scorelines.h"

#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

using scores::ScoreFile;

namespace {

// Every flush to the disk asked of the C library: the file, and what it held by then (written
// before the flush, or lost at a power cut). The definitions of fsync and fdatasync below stand
// in for the library's in this program, and go on to them unless a failure is asked for.
struct Flush {
    QString path;
    QByteArray bytes;
};
std::vector<Flush> g_flushes;
int g_flushFailure = 0; // an errno the flushes fail with, or 0

int Flushed(int fd, const char* name) {
    char link[PATH_MAX] = {};
    const QString proc = QString("/proc/self/fd/%1").arg(fd);
    const ssize_t length = ::readlink(QFile::encodeName(proc).constData(), link, sizeof link - 1);
    const QString path = length > 0 ? QFile::decodeName(QByteArray(link, length)) : QString();
    g_flushes.push_back({path, ReadBytes(path)});
    if (g_flushFailure != 0) {
        errno = g_flushFailure;
        return -1;
    }
    using Call = int (*)(int);
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name))(fd);
}

} // namespace

extern "C" int fsync(int fd) {
    return Flushed(fd, "fsync");
}
extern "C" int fdatasync(int fd) {
    return Flushed(fd, "fdatasync");
}

namespace {

QStringList Lines(const scores::ScoreLines& lines) {
    QStringList list;
    for (qsizetype i = 0; i < lines.size(); ++i)
        list << lines[i];
    return list;
}

// Lowers the limit of open files so that the next open fails: a new descriptor takes the
// lowest free number, which the limit then excludes.
class NoMoreFiles {
public:
    NoMoreFiles() {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit low = m_saved;
        low.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &low);
    }
    ~NoMoreFiles() { setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved{};
};

// The ways a score file can refuse to be written: a fault in the file's place (FileFault), or
// one of these.
enum class Trouble { InPlace, DiskFull, TooManyFiles, LongName, NotAFolder };

// The k-th win of one of the copies of the game writing to one score file at once.
QString WinOf(int copy, int k) {
    return QString("COPY%1|01/01/2025| %2|10").arg(copy).arg(k, 4, 10, QChar('0'));
}

// Reads the lines of copies writing at once: every line whole, ended by CR LF and one of their
// wins, and each copy's wins in their order, the last ones it wrote (a clearing takes the
// first). Gives how many wins each copy has in the file, or the first fault.
struct Wins {
    QList<int> counts;
    QString fault;
};
Wins ReadWins(const QByteArray& bytes, int copies, int appends) {
    static const QRegularExpression win(
        QRegularExpression::anchoredPattern("COPY(\\d+)\\|01/01/2025\\| (\\d{4})\\|10"));
    Wins wins{QList<int>(copies, 0), {}};
    QList<int> next(copies, -1);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = bytes.indexOf("\r\n", at);
        if (end < 0)
            return {{}, "the last line has no CR LF"};
        const QString line = QString::fromLatin1(bytes.mid(at, end - at));
        at = end + 2;
        const QRegularExpressionMatch match = win.match(line);
        const int copy = match.hasMatch() ? match.captured(1).toInt() : -1;
        const int k = match.hasMatch() ? match.captured(2).toInt() : -1;
        if (copy < 0 || copy >= copies || (next[copy] >= 0 && k != next[copy]))
            return {{}, "a torn or misplaced line: \"" + line + '"'};
        next[copy] = k + 1;
        ++wins.counts[copy];
    }
    for (int copy = 0; copy < copies; ++copy) {
        if (next[copy] >= 0 && next[copy] != appends)
            return {{}, QString("copy %1 lost its win %2").arg(copy).arg(next[copy])};
    }
    return wins;
}

} // namespace

Q_DECLARE_METATYPE(Trouble)

class ScoreFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString folder() const { return dir.path() + '/'; }
    QString path() const { return folder() + "KestrimoInI.txt"; }

    // A bound score file holding these bytes.
    ScoreFile fileWith(const QByteArray& bytes) {
        WriteBytes(path(), bytes);
        ScoreFile file;
        file.createIfMissing(folder());
        return file;
    }

private slots:
    void cleanup() {
        QFile::remove(path());
        QDir(path()).removeRecursively();
    }

    void startUpCreatesOnlyAMissingFile() {
        ScoreFile file;
        file.createIfMissing(folder());
        QCOMPARE(file.path(), path());
        QVERIFY(QFileInfo(path()).isFile());
        QCOMPARE(QFileInfo(path()).size(), 0);

        const QByteArray edited("anything at all\r\nno end");
        WriteBytes(path(), edited);
        file.createIfMissing(folder());
        QCOMPARE(ReadBytes(path()), edited);
    }

    void startUpFailures() {
        // A folder of that name counts as no file, and is left as it is.
        QDir().mkpath(path() + "/inside");
        ScoreFile file;
        QCOMPARE(Raised([&] { file.createIfMissing(folder()); }), "Accès au fichier refusé");
        QCOMPARE(file.path(), path());
        QVERIFY(QFileInfo::exists(path() + "/inside"));
        cleanup();

        const Immutable readOnly(dir.path());
        if (!readOnly.ok())
            QSKIP("The folder cannot be made immutable here (needs root on ext4).");
        QCOMPARE(Raised([&] { file.createIfMissing(folder()); }), "Accès au fichier refusé");
        QVERIFY(!QFileInfo::exists(path()));
    }

    void theLineOfAWin_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("the example") << "Boss" << QByteArray("BOSS");
        QTest::newRow("20 letters") << "abcdefghijklmnopqrst" << QByteArray("ABCDEFGHIJKLMNO");
        QTest::newRow("accents stay") << "éric e" << QByteArray("\xE9RIC E");
        QTest::newRow("composed first") << QString::fromUtf16(u"e\u0301e")
                                        << QByteArray("\xE9"
                                                      "E");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("blanks stay") << "  a b  " << QByteArray("  A B  ");
        QTest::newRow("bar is broken") << "a|b"
                                       << QByteArray("A\xA6"
                                                     "B");
        QTest::newRow("no room in 1252") << "zoë ő" << QByteArray("ZO\xEB ?");
        QTest::newRow("15 characters, not units")
            << QString("😀").repeated(15) + "x" << QByteArray(15, '?');
        QTest::newRow("pasted lines: the first") << "jean\npaul" << QByteArray("JEAN");
        QTest::newRow("a line end first") << "\r\nzoe" << QByteArray();
        QTest::newRow("lone CR") << "zoé\r" << QByteArray("ZO\xE9");
        QTest::newRow("a lone surrogate is one character")
            << QChar(0xD83D) + QString("abcdefghijklmnop") << QByteArray("?ABCDEFGHIJKLMN");
    }
    void theLineOfAWin() {
        QFETCH(QString, entered);
        QFETCH(QByteArray, name);
        ScoreFile file = fileWith({});
        file.appendLine(scores::ScoreLine(entered, "14/12/2024", " 01:23", "10"));
        QCOMPARE(ReadBytes(path()), name + "|14/12/2024| 01:23|10\r\n");
    }

    void appendingAfterEachKindOfLastLine_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("empty file") << QByteArray() << QByteArray("L\r\n");
        QTest::newRow("CR LF") << QByteArray("A\r\n") << QByteArray("A\r\nL\r\n");
        QTest::newRow("lone LF") << QByteArray("A\n") << QByteArray("A\nL\r\n");
        QTest::newRow("lone CR") << QByteArray("A\r") << QByteArray("A\rL\r\n");
        QTest::newRow("no line end") << QByteArray("A|b") << QByteArray("A|b\r\nL\r\n");
    }
    void appendingAfterEachKindOfLastLine() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        ScoreFile file = fileWith(before);
        file.appendLine("L");
        QCOMPARE(ReadBytes(path()), after);
    }

    void winsReadBackInTheirOrder() {
        ScoreFile file = fileWith({});
        QStringList written;
        for (int i = 10; i >= 1; --i) {
            written << QString("N%1|01/01/2025| 00:%2|10").arg(i).arg(i, 2, 10, QChar('0'));
            file.appendLine(written.last());
        }
        QCOMPARE(Lines(scores::ScoreLines::read(path())), written);
    }

    void failuresLeaveTheFileAndCloseIt_data() {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<FileFault>("fault"); // with Trouble::InPlace
        QTest::addColumn<QString>("message");
        const auto inPlace = [](const char* name, FileFault fault, const char* message) {
            QTest::newRow(name) << Trouble::InPlace << fault << message;
        };
        const auto row = [](const char* name, Trouble trouble, const char* message) {
            QTest::newRow(name) << trouble << FileFault{} << message;
        };
        inPlace("deleted", FileFault::Deleted, "Fichier introuvable");
        inPlace("a folder", FileFault::Folder, "Accès au fichier refusé");
        inPlace("read-only", FileFault::Immutable, "Accès au fichier refusé");
        row("disk full", Trouble::DiskFull, "Disque plein");
        inPlace("a device", FileFault::Device, "Accès au fichier refusé");
        row("too many files", Trouble::TooManyFiles, "Trop de fichiers ouverts");
        row("name too long", Trouble::LongName, "Nom de fichier incorrect");
        row("folder is a file", Trouble::NotAFolder, "Nom de fichier incorrect");
    }
    void failuresLeaveTheFileAndCloseIt() {
        QFETCH(Trouble, trouble);
        QFETCH(FileFault, fault);
        QFETCH(QString, message);
        const QByteArray lines("A|1/1/2025| 00:01|10\r\n");
        ScoreFile file = fileWith(lines);
        std::optional<FaultyFile> faulty;
        std::unique_ptr<FullDisk> full;
        switch (trouble) {
        case Trouble::InPlace:
            faulty.emplace(path(), fault);
            if (!faulty->ok() && fault == FileFault::Immutable)
                QSKIP("The file cannot be made immutable here (needs root on ext4).");
            QVERIFY(faulty->ok());
            break;
        case Trouble::DiskFull:
            // A whole page of lines, the last one ended: the new line needs a page more.
            full = std::make_unique<FullDisk>(
                dir.path(), path(),
                lines + QByteArray(FullDisk::PageSize - lines.size() - 2, 'x') + "\r\n");
            if (!full->ok())
                QSKIP("No file system of its own can be mounted here (needs root).");
            break;
        case Trouble::LongName: // the file is not created, but the path is set
            Raised([&] { file.createIfMissing(folder() + QString(300, 'x') + '/'); });
            break;
        case Trouble::NotAFolder:
            Raised([&] { file.createIfMissing(path() + '/'); });
            break;
        case Trouble::TooManyFiles:
            break;
        }
        const QByteArray before = ReadBytes(path());
        const int descriptors = OpenDescriptors();
        const auto append = [&] { file.appendLine("NEW|1/1/2025| 00:02|10"); };
        if (trouble == Trouble::TooManyFiles) {
            const NoMoreFiles limit;
            QCOMPARE(Raised(append), message);
        } else {
            QCOMPARE(Raised(append), message);
        }
        QCOMPARE(OpenDescriptors(), descriptors);
        QCOMPARE(ReadBytes(path()), before);
        if (faulty && fault == FileFault::Deleted)
            QVERIFY(!QFileInfo::exists(path())); // appending never creates it

        // Clearing is refused the same way, and keeps the lines; a device is no file: not even
        // written ("/dev/full").
        if (faulty && fault != FileFault::Deleted) {
            QCOMPARE(Raised([&] { file.clear(); }), message);
            QCOMPARE(ReadBytes(path()), before);
            QCOMPARE(OpenDescriptors(), descriptors);
        }
    }

    // A FIFO named like the score file, which start-up leaves in place as an existing file:
    // each operation is refused at once, where it would wait for ever for the FIFO's other end,
    // and the FIFO stays as it was.
    void fifoIsRefusedAtOnce_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message"); // %1: the path
        QTest::newRow("append after a win") << "append"
                                            << "Accès au fichier refusé";
        QTest::newRow("Effacer Scores") << "clear"
                                        << "Accès au fichier refusé";
        QTest::newRow("Hall of Fame") << "read"
                                      << "Impossible d'ouvrir le fichier %1";
    }
    void fifoIsRefusedAtOnce() {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0644), 0);
        ScoreFile file;
        file.createIfMissing(folder());
        const auto raised = InChildProcess([&] {
            return Raised([&] {
                       if (operation == "append")
                           file.appendLine("NEW|1/1/2025| 00:02|10");
                       else if (operation == "clear")
                           file.clear();
                       else
                           scores::ScoreLines::read(path());
                   })
                .toStdString();
        });
        QVERIFY2(raised, "the operation waited for the FIFO's other end");
        QCOMPARE(QString::fromStdString(*raised),
                 message.contains("%1") ? message.arg(path()) : message);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    void clearingEmptiesOrCreates() {
        ScoreFile file = fileWith("A|b|c|d\r\nE|f|g|h\r\n");
        file.clear();
        QVERIFY(QFileInfo(path()).isFile());
        QCOMPARE(QFileInfo(path()).size(), 0);
        QFile::remove(path());
        file.clear();
        QVERIFY(QFileInfo(path()).isFile());
        QCOMPARE(QFileInfo(path()).size(), 0);
    }

    // A win and a clearing are on the disk before the file is closed: each flushes the file
    // once, holding then the very bytes it keeps.
    void winsAndClearingsReachTheDisk_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("before"); // "-": no file
        QTest::addColumn<QByteArray>("after");
        const QByteArray line("A|1/1/2025| 00:01|10\r\n");
        QTest::newRow("a win") << "append" << line << line + "NEW|1/1/2025| 00:02|10\r\n";
        QTest::newRow("a win after a hand-edited line")
            << "append" << QByteArray("EDITED")
            << QByteArray("EDITED\r\nNEW|1/1/2025| 00:02|10\r\n");
        QTest::newRow("a clearing") << "clear" << line + line << QByteArray();
        QTest::newRow("a clearing that makes the file")
            << "clear" << QByteArray("-") << QByteArray();
    }
    void winsAndClearingsReachTheDisk() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        ScoreFile file = fileWith({});
        if (before == "-")
            QFile::remove(path());
        else
            WriteBytes(path(), before);
        g_flushes.clear();
        operation == "append" ? file.appendLine("NEW|1/1/2025| 00:02|10") : file.clear();
        QCOMPARE(ReadBytes(path()), after);
        QList<QByteArray> flushed;
        for (const Flush& flush : g_flushes)
            if (flush.path == path())
                flushed << flush.bytes;
        QCOMPARE(flushed, QList<QByteArray>{after});
    }

    // A flush the disk refuses is the player's to know: the win may be lost. A file system that
    // cannot flush a file at all is no failure.
    void aFailedFlushIsReported_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("disk error") << EIO << "Erreur E/S 5";
        QTest::newRow("disk full at the flush") << ENOSPC << "Disque plein";
        QTest::newRow("no flush on this file system") << EINVAL << "";
    }
    void aFailedFlushIsReported() {
        QFETCH(int, error);
        QFETCH(QString, message);
        const QByteArray line("A|1/1/2025| 00:01|10\r\n");
        for (const bool append : {true, false}) {
            ScoreFile file = fileWith(line);
            const int descriptors = OpenDescriptors();
            g_flushFailure = error;
            const QString raised =
                Raised([&] { append ? file.appendLine("NEW|1/1/2025| 00:02|10") : file.clear(); });
            g_flushFailure = 0;
            QCOMPARE(raised, message);
            QCOMPARE(OpenDescriptors(), descriptors);
            // Nothing undone: what the system has may still reach the disk.
            QCOMPARE(ReadBytes(path()),
                     append ? line + "NEW|1/1/2025| 00:02|10\r\n" : QByteArray());
        }
    }

    // Copies of the game started twice or more win at once. The file ends inside a hand-edited
    // line, which the first of their wins ends, and only the first: the system keeps each
    // line's write whole by itself, but not the look at the last line before it. Each round
    // starts the copies together again.
    void copiesWritingAtOnceKeepEveryWinWhole() {
        constexpr int kCopies = 6, kWins = 10, kRounds = 5;
        const QByteArray edited("EDITED BY HAND");
        for (int round = 0; round < kRounds; ++round) {
            ScoreFile file = fileWith(edited);
            QVERIFY(InChildProcessesAtOnce(kCopies, [&](int copy) {
                for (int k = 0; k < kWins; ++k)
                    file.appendLine(WinOf(copy, k));
                return true;
            }));
            const QByteArray bytes = ReadBytes(path());
            QVERIFY2(bytes.startsWith(edited + "\r\n"), bytes.left(40).constData());
            const Wins wins = ReadWins(bytes.mid(edited.size() + 2), kCopies, kWins);
            QVERIFY2(wins.fault.isEmpty(),
                     qPrintable(QString("round %1: ").arg(round) + wins.fault));
            QCOMPARE(wins.counts, QList<int>(kCopies, kWins));
        }
    }

    // "Effacer Scores" in one copy while others win: the file keeps whole wins only, each
    // copy's last ones, never a win lost between two it kept.
    void clearingWhileCopiesWinLeavesWholeWins() {
        constexpr int kCopies = 4, kWins = 40;
        ScoreFile file = fileWith({});
        QVERIFY(InChildProcessesAtOnce(kCopies + 1, [&](int copy) {
            for (int k = 0; k < kWins; ++k)
                copy < kCopies ? file.appendLine(WinOf(copy, k)) : file.clear();
            return true;
        }));
        const Wins wins = ReadWins(ReadBytes(path()), kCopies, kWins);
        QVERIFY2(wins.fault.isEmpty(), qPrintable(wins.fault));
    }

    // Another copy holding the file past the deadline: the win or the clearing is refused as
    // by a file that cannot be written, and the file is left as it was.
    void fileHeldByAnotherCopy_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("append after a win") << "append";
        QTest::newRow("Effacer Scores") << "clear";
    }
    void fileHeldByAnotherCopy() {
        QFETCH(QString, operation);
        const QByteArray lines("A|1/1/2025| 00:01|10\r\n");
        ScoreFile file = fileWith(lines);
        const auto run = [&] {
            const int descriptors = OpenDescriptors();
            const QString raised = Raised([&] {
                operation == "append" ? file.appendLine("NEW|1/1/2025| 00:02|10") : file.clear();
            });
            return (OpenDescriptors() == descriptors ? "" : "descriptor left open: ") +
                   raised.toStdString();
        };
        const int holder = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX), 0);
        const auto held = InChildProcess(run);
        ::close(holder);
        QVERIFY2(held, "the operation waited for ever");
        QCOMPARE(QString::fromStdString(*held), "Accès au fichier refusé");
        QCOMPARE(ReadBytes(path()), lines);

        // Released, the file takes the operation again.
        QCOMPARE(InChildProcess(run), std::optional<std::string>(""));
        QCOMPARE(ReadBytes(path()),
                 operation == "append" ? lines + "NEW|1/1/2025| 00:02|10\r\n" : QByteArray());
    }

    void linesEndAtCrLfLoneCrOrLoneLf_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("no line end") << QByteArray("a") << QStringList{"a"};
        QTest::newRow("final CR LF adds no line") << QByteArray("a\r\n") << QStringList{"a"};
        QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("all three ends")
            << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("empty line inside") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("LF then CR") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("windows bytes") << QByteArray("\xC9LODIE|\x80") << QStringList{"ÉLODIE|€"};
    }
    void linesEndAtCrLfLoneCrOrLoneLf() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        WriteBytes(path(), bytes);
        QCOMPARE(Lines(scores::ScoreLines::read(path())), lines);
    }

    void aLineGivesItsCells_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        const QString t = "   ", m = "        ";
        QTest::newRow("four fields") << "BOSS|14/12/2024| 01:23|10"
                                     << QStringList{"BOSS", "14/12/2024", t + " 01:23", m + "10"};
        QTest::newRow("more separators")
            << "a|b|c|d|e" << QStringList{"a", "b", t + "c", m + "d|e"};
        QTest::newRow("an old name with a bar")
            << "A|B|14/12/2024| 01:23|10"
            << QStringList{"A", "B", t + "14/12/2024", m + " 01:23|10"};
        QTest::newRow("two separators") << "a|b|c" << QStringList{"a", "b", t, m + "c"};
        QTest::newRow("one separator") << "a|b" << QStringList{"a", "", t, m + "b"};
        QTest::newRow("no separator") << "a" << QStringList{"", "", t, m + "a"};
        QTest::newRow("empty line") << "" << QStringList{"", "", t, m};
        QTest::newRow("bars only") << "|||" << QStringList{"", "", t, m};
    }
    void aLineGivesItsCells() {
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        const auto row = scores::RowCells(line);
        QCOMPARE(QStringList(row.begin(), row.end()), cells);
    }

    void nextFieldTakesTheTextBeforeTheFirstBar() {
        QStringView line = u"ab|cd|";
        QCOMPARE(scores::NextField(line).toString(), "ab");
        QCOMPARE(line.toString(), "cd|");
        QCOMPARE(scores::NextField(line).toString(), "cd");
        QCOMPARE(line.toString(), "");
        line = u"whole";
        QCOMPARE(scores::NextField(line).toString(), "");
        QCOMPARE(line.toString(), "whole");
    }

    void readingAMissingFileNamesItsPath() {
        QCOMPARE(Raised([&] { scores::ScoreLines::read(path()); }),
                 "Impossible d'ouvrir le fichier " + path());
        QDir().mkpath(path());
        QCOMPARE(Raised([&] { scores::ScoreLines::read(path()); }),
                 "Impossible d'ouvrir le fichier " + path());
        QDir(path()).removeRecursively();
        QVERIFY(QFile::link("/dev/zero", path())); // no end: refused, not read for ever
        QCOMPARE(Raised([&] { scores::ScoreLines::read(path()); }),
                 "Impossible d'ouvrir le fichier " + path());
    }
};

QTEST_GUILESS_MAIN(ScoreFileTest)
#include "scorefile_test.moc"
