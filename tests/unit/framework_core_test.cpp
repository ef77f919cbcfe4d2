// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/files.h"
#include "framework/error.h"
#include "framework/strtoint.h"
#include "support/child_step.h"
#include "support/raised.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// Tests the conversion of text to a 32-bit integer, the full stop added to an error box's text,
// and the opening and reading of regular files. The conversion and the opening are driven by
// tables, each row being a struct that runs as a test of its own. An opening row first builds its
// entry in a fresh temporary folder, then opens it in a child process, whose answer comes back as
// the decimal text of an error number, "0" for success.
struct Conversion {
    const char* text;
    std::optional<std::int32_t> value; // nullopt: the conversion error
};

class StrToIntTest : public testing::TestWithParam<Conversion> {};

TEST_P(StrToIntTest, ConvertsOrRaisesTheConversionError) {
    const Conversion& c = GetParam();
    // Tests whether a value is present, not whether it is nonzero: the row "-0" expects 0 and
    // still belongs here.
    if (c.value) {
        EXPECT_EQ(framework::StrToInt(c.text), *c.value) << "'" << c.text << "'";
        return;
    }
    // The message must quote the text unchanged, spaces included: "1 " gives "'1 ' n'est pas une
    // valeur entière correcte".
    EXPECT_EQ(RaisedMessage([&] { framework::StrToInt(c.text); }),
              "'" + std::string(c.text) + "' n'est pas une valeur entière correcte");
}

// Leading spaces are skipped, but a tab before the number or a space after it is an error.
// Hexadecimal starts with "$", "x", "X" or "0x", not "0X", and takes no minus sign. Decimal must
// fit the signed range, while hexadecimal may fill all 32 bits: "$FFFFFFFF" is -1, and
// "$100000000", one bit longer, fails.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntTest,
    testing::Values(Conversion{"10", 10}, Conversion{" 7", 7}, Conversion{"   25", 25},
                    Conversion{"$F", 15}, Conversion{"0x1f", 31}, Conversion{"x1F", 31},
                    Conversion{"X10", 16}, Conversion{"-3", -3}, Conversion{"+5", 5},
                    Conversion{"007", 7}, Conversion{"-0", 0}, Conversion{"2147483647", 2147483647},
                    Conversion{"-2147483648", INT32_MIN}, Conversion{"$7FFFFFFF", INT32_MAX},
                    Conversion{"$FFFFFFFF", -1}, Conversion{"+", std::nullopt},
                    Conversion{"-", std::nullopt}, Conversion{"", std::nullopt},
                    Conversion{" ", std::nullopt}, Conversion{"1 ", std::nullopt},
                    Conversion{"x", std::nullopt}, Conversion{"0x", std::nullopt},
                    Conversion{"$", std::nullopt}, Conversion{"abc", std::nullopt},
                    Conversion{"1a", std::nullopt}, Conversion{"- 5", std::nullopt},
                    Conversion{"-$5", std::nullopt}, Conversion{"0X1F", std::nullopt},
                    Conversion{"\t5", std::nullopt}, Conversion{"2147483648", std::nullopt},
                    Conversion{"-2147483649", std::nullopt}, Conversion{"$100000000", std::nullopt},
                    Conversion{"99999999999999999999", std::nullopt}));

// The last character decides: "-" (0x2D) sorts just below "." (0x2E) and "/" (0x2F) just above.
// "Accès refusé" ends in the byte 0xA9 in UTF-8, which is above "." only as an unsigned value;
// compared as a signed char it would be negative and get no stop.
TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterAboveIt) {
    struct {
        const char* message;
        const char* shown;
    } const cases[] = {
        {"Erreur de lecture du flux", "Erreur de lecture du flux."},
        {"Déjà fini.", "Déjà fini."},
        {"'abc' n'est pas une valeur entière correcte",
         "'abc' n'est pas une valeur entière correcte."},
        {"Fichier 'x'", "Fichier 'x'"}, // "'" sorts below "."
        {"a-", "a-"},
        {"a ", "a "},
        {"a/", "a/."}, // "/" sorts above "."
        {"Accès refusé", "Accès refusé."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framework::ErrorBoxText(c.message), c.shown) << c.message;
}

} // namespace

namespace {

// What stands at the path a file is opened from.
enum class Entry { Regular, Missing, Folder, Fifo, LinkToFifo, DevZero, DevNull, Socket };
// How it is opened: as the readers, the score file's append, and its rewrite.
enum class Use { Read, Append, Rewrite };

struct Opening {
    Entry entry;
    Use use;
    int error; // 0: opened
};

// GoogleTest prints a failing row with this operator instead of dumping its bytes. The enums show
// as positions counted from 0, so "entry 3, use 0" is a FIFO opened for reading.
std::ostream& operator<<(std::ostream& out, const Opening& o) {
    return out << "entry " << static_cast<int>(o.entry) << ", use " << static_cast<int>(o.use);
}

class OpenRegularFileTest : public testing::TestWithParam<Opening> {
protected:
    void SetUp() override {
        char name[] = "/tmp/kestrimo-files-XXXXXX";
        // mkdtemp writes the final name over the X's, so the template has to be a writable array.
        // Each row gets its own folder and finds nothing left by another.
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
    }
    // Symbolic links are removed without being followed, so the rows that link to /dev/zero and
    // /dev/null leave the devices alone.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Puts the entry in place and returns its path, also for Missing, where nothing is created.
    // The checks are EXPECT_ ones because ASSERT_ can only be used in a function that returns
    // void.
    std::string Make(Entry entry) const {
        const std::string path = m_dir + "/KestrimoInI.txt";
        namespace fs = std::filesystem;
        switch (entry) {
        case Entry::Regular:
            // One check covers both calls: if open fails it returns -1, and closing -1 fails too.
            EXPECT_EQ(::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
            break;
        case Entry::Missing:
            break;
        case Entry::Folder:
            fs::create_directory(path);
            break;
        case Entry::Fifo:
            EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case Entry::LinkToFifo:
            EXPECT_EQ(::mkfifo((m_dir + "/fifo").c_str(), 0644), 0);
            // The target is relative, so it is resolved from the folder that holds the link.
            fs::create_symlink("fifo", path);
            break;
        case Entry::DevZero:
            fs::create_symlink("/dev/zero", path);
            break;
        case Entry::DevNull:
            fs::create_symlink("/dev/null", path);
            break;
        case Entry::Socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // bind creates the socket's file, which stays when the descriptor is closed, so the
            // entry is still there for the open under test.
            EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(s);
            break;
        }
        }
        return path;
    }

    std::string m_dir;
};

// Nothing but a regular file is opened, and nothing waits: a FIFO without its other end, a
// device and a socket are refused at once, whichever way they are opened.
TEST_P(OpenRegularFileTest, OnlyARegularFileOpensAndNothingWaits) {
    const Opening& o = GetParam();
    const std::string path = Make(o.entry);
    struct stat before = {};
    // lstat looks at a link itself, not at its target, so the later comparison also notices a link
    // that was replaced.
    const bool existed = ::lstat(path.c_str(), &before) == 0;
    // Only Rewrite carries O_CREAT, which is why a missing path opens for it and gives ENOENT for
    // Append.
    const int flags = o.use == Use::Read     ? O_RDONLY
                      : o.use == Use::Append ? O_WRONLY | O_APPEND
                                             : O_WRONLY | O_CREAT | O_TRUNC;
    // An open that waits for the other end of a FIFO would hang the whole test program; in a child
    // it only leaves this row without an outcome.
    const auto outcome = InChildProcess([&] {
        std::string bytes;
        if (o.use == Use::Read)
            return std::to_string(files::ReadRegularFile(path, bytes));
        const int fd = files::OpenRegularFile(path, flags);
        if (fd < 0)
            return std::to_string(errno);
        // A descriptor that still has O_NONBLOCK set yields a text that matches no row, so the
        // caller must get an ordinary blocking one.
        const bool blocking = (::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0;
        ::close(fd);
        return blocking ? std::string("0") : std::string("left non-blocking");
    });
    ASSERT_TRUE(outcome) << "the open did not end";
    EXPECT_EQ(*outcome, std::to_string(o.error));
    // A refused path is left as it was.
    struct stat after = {};
    if (existed && o.error != 0) {
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

// For a FIFO opened for reading, /dev/zero and /dev/null, a plain non-blocking open would succeed
// on Linux, so ENXIO there has to come from the function's own check of the file type.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenRegularFileTest,
    testing::Values(
        Opening{Entry::Regular, Use::Read, 0}, Opening{Entry::Regular, Use::Append, 0},
        Opening{Entry::Regular, Use::Rewrite, 0}, Opening{Entry::Missing, Use::Read, ENOENT},
        Opening{Entry::Missing, Use::Append, ENOENT}, Opening{Entry::Missing, Use::Rewrite, 0},
        Opening{Entry::Folder, Use::Read, EISDIR}, Opening{Entry::Folder, Use::Rewrite, EISDIR},
        Opening{Entry::Fifo, Use::Read, ENXIO}, Opening{Entry::Fifo, Use::Append, ENXIO},
        Opening{Entry::Fifo, Use::Rewrite, ENXIO}, Opening{Entry::LinkToFifo, Use::Read, ENXIO},
        Opening{Entry::LinkToFifo, Use::Append, ENXIO}, Opening{Entry::DevZero, Use::Read, ENXIO},
        Opening{Entry::DevZero, Use::Rewrite, ENXIO}, Opening{Entry::DevNull, Use::Append, ENXIO},
        Opening{Entry::Socket, Use::Read, ENXIO}, Opening{Entry::Socket, Use::Append, ENXIO}));

// A file read whole, however its size compares with a first guess.
TEST(ReadRegularFileTest, ReadsEveryByte) {
    char name[] = "/tmp/kestrimo-read-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    std::string written;
    // 70000 bytes is more than 64 KiB, and the values run through all 256 bytes, zero included, so
    // reading that stops at a zero byte or after one block is noticed.
    for (int i = 0; i < 70000; ++i)
        written += static_cast<char>(i * 7);
    ASSERT_EQ(::write(fd, written.data(), written.size()), static_cast<ssize_t>(written.size()));
    ::close(fd);
    // Text already in the string shows that the read appends and does not replace.
    std::string bytes = "kept:";
    EXPECT_EQ(files::ReadRegularFile(name, bytes), 0);
    EXPECT_EQ(bytes, "kept:" + written);
    ::unlink(name);
}

} // namespace
