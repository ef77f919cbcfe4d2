// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as a desktop sees it: started from its installed command (as its owner, and as
// another user who may not write its folder), in a Wayland session that offers XWayland, and
// at twice the scale.

#include "e2e/harness/kestrimo_fixture.h"

#include <QLibraryInfo>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {
namespace {

// At this instant the game core lays out (columns left to right, rows top to bottom):
//   0 0 0 0 0 0 0 0 0 0
//   0 0 0 0 0 1 1 1 0 0
//   1 1 1 0 0 1 * 1 0 0
//   1 * 1 0 0 1 1 2 1 1
//   1 1 1 0 0 0 0 2 * 2
//   0 0 0 0 0 1 2 4 * 2
//   0 0 0 0 0 1 * * 2 1
//   0 1 1 1 0 2 3 3 1 0
//   1 2 * 1 0 2 * 2 0 0
//   * 2 1 1 0 2 * 2 0 0
const FrozenTime kFrozen{"2001-06-15 12:34:56"};

// A Wayland display socket in the session's runtime folder that no compositor serves: it
// records whether anyone connected, and answers nobody (a Wayland client would wait forever).
class SilentWaylandDisplay {
public:
    SilentWaylandDisplay() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            throw std::runtime_error("no XDG_RUNTIME_DIR; run the tests through scripts/e2e-env");
        m_name = "kestrimo-wayland-" + std::to_string(getpid());
        m_path = std::string(runtime) + "/" + m_name;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_path.size() >= sizeof address.sun_path)
            throw std::runtime_error("runtime folder path too long: " + m_path);
        m_path.copy(address.sun_path, m_path.size());
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_fd, 4) != 0)
            throw std::runtime_error("cannot listen on " + m_path);
    }
    ~SilentWaylandDisplay() {
        close(m_fd);
        unlink(m_path.c_str());
    }
    SilentWaylandDisplay(const SilentWaylandDisplay&) = delete;
    SilentWaylandDisplay& operator=(const SilentWaylandDisplay&) = delete;

    std::string name() const { return m_name; } // the value of WAYLAND_DISPLAY
    bool connected() const {
        pollfd p{.fd = m_fd, .events = POLLIN, .revents = 0};
        return poll(&p, 1, 0) > 0;
    }

private:
    std::string m_name, m_path;
    int m_fd = -1;
};

// Without Qt's Wayland plugin, Qt falls back to X11 on its own and the tests below prove
// nothing.
void RequireWaylandPlugin() {
    const fs::path platforms =
        fs::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) / "platforms";
    ASSERT_TRUE(fs::exists(platforms / "libqwayland-generic.so"))
        << "Qt's Wayland plugin is missing (scripts/setup installs qt6-wayland)";
}

// A Wayland session as desktops set it up, with XWayland's DISPLAY left as it is.
LaunchOptions InWaylandSession(const SilentWaylandDisplay& wayland) {
    return {.executable = {},
            .wrapper = {},
            .env = {{"WAYLAND_DISPLAY", wayland.name()}, {"XDG_SESSION_TYPE", "wayland"}},
            .unset = {"QT_QPA_PLATFORM"},
            .scale = 1};
}

bool Above(XSession& x, WindowId w) {
    const auto state = x.netWmState(w);
    return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
}

TEST_F(KestrimoTest, WaylandSessionWithXWaylandRunsOnX11) {
    RequireWaylandPlugin();
    ASSERT_FALSE(HasFatalFailure());
    SilentWaylandDisplay wayland;
    Launch(kFrozen, InWaylandSession(wayland));

    // On the Wayland socket the program would hang before showing anything.
    const WindowId main = MainWindow();
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(wayland.connected()) << "the program spoke to the Wayland display";
    EXPECT_TRUE(WaitUntil([&] { return Above(x, main); })) << "not kept on top";

    const Cell one = Layout::ForSeed(kFrozen.seed()).cells(1).front();
    Grid expected = Uniform("Cases");
    At(expected, one) = "Mine1";
    PressCell(one);
    EXPECT_EQ(WaitForBoard(expected), Canonical(expected));
}

TEST_F(KestrimoTest, ExplicitPlatformWinsInAWaylandSession) {
    RequireWaylandPlugin();
    ASSERT_FALSE(HasFatalFailure());
    SilentWaylandDisplay wayland;
    LaunchOptions how = InWaylandSession(wayland);
    how.env["QT_QPA_PLATFORM"] = "wayland";
    how.unset.clear();
    Launch(std::nullopt, how);
    EXPECT_TRUE(WaitUntil([&] { return wayland.connected(); }, 10000ms))
        << "QT_QPA_PLATFORM=wayland was not obeyed\n"
        << appLog();
    EXPECT_TRUE(x.clientWindows(app().pid()).empty()) << "a window appeared on X11";
}

// The board's place in the main window at scale 1, under the menu bar.
constexpr QPoint kBoardInWindow{21, 95};

TEST_F(KestrimoTest, BoardLiesUnderTheMenuBar) {
    Launch();
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(boardInWindow(), kBoardInWindow);
}

// Twice the scale: every length doubles, and every pixel of every tile is a 2 x 2 block of
// its own colour, on the covered board and on the cells a press uncovers.
TEST_F(KestrimoTest, ScaleFactorTwoDoublesTheWindowWithSharpTiles) {
    LaunchOptions how;
    how.scale = 2;
    Launch(kFrozen, how);
    const WindowId main = MainWindow();
    WaitUntil([&] { return x.outerGeometry(main).size() == QSize(486, 630); }, 2000ms);
    EXPECT_EQ(x.outerGeometry(main).size(), QSize(486, 630));

    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure()) << "no board of Cases.bmp drawn at twice its size";
    EXPECT_EQ(board().size(), QSize(400, 400));
    EXPECT_EQ(boardInWindow(), kBoardInWindow * 2);

    // A press at the edge of a cell: the cell is found in the doubled board.
    const Layout layout = Layout::ForSeed(kFrozen.seed());
    Grid expected = Uniform("Cases");
    for (const Cell c : {layout.cells(2).front(), layout.cells(4).front()}) {
        At(expected, c) = TileFor(layout.value(c));
        PressCell(c, 1, {19, 0});
        const Grid seen = WaitForBoard(expected);
        EXPECT_EQ(seen, Canonical(expected))
            << "expected:" << Show(expected) << "\nseen:" << Show(seen);
    }
}

// --- Installed ----------------------------------------------------------------------------------

// `cmake --install` of the build that made the program, into a fresh prefix.
std::string Install(const ProgramFolder& folder) {
    const std::string prefix = folder.work() + "/prefix";
    const std::string log = folder.work() + "/install.log";
    Process install(
        {.argv = {KESTRIMO_E2E_CMAKE, "--install", KESTRIMO_E2E_BUILD_DIR, "--prefix", prefix},
         .env = {},
         .output = log,
         .stdoutFile = {}});
    const bool ended = install.waitExit(60000ms);
    if (!ended || *install.status() != 0) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        throw std::runtime_error("cmake --install failed:\n" + text.str());
    }
    return prefix;
}

// The installed program started directly, not through its command, is a portable program: its
// own folder is its program folder.
TEST_F(KestrimoTest, InstalledProgramStartedDirectlyPlaysInItsOwnFolder) {
    const std::string prefix = Install(folder);
    LaunchOptions how;
    how.executable = prefix + "/lib/kestrimo/kestrimo";
    Launch(kFrozen, how);
    // The board shows the Default skin, read beside the executable.
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    const Cell one = Layout::ForSeed(kFrozen.seed()).cells(1).front();
    Grid expected = Uniform("Cases");
    At(expected, one) = "Mine1";
    PressCell(one);
    EXPECT_EQ(WaitForBoard(expected), Canonical(expected));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/lib/kestrimo/KestrimoInI.txt"));
}

// The text of a message box, read back as the user would copy it: a triple click on its
// first line selects the whole of it.
std::optional<std::string> BoxText(XSession& x, WindowId box) {
    const QRect area = x.geometry(box);
    // The topmost dark grey pixel right of the icon and above the button.
    const auto textPoint = [&]() -> std::optional<QPoint> {
        const QImage shot = x.grab(area);
        for (int y = 0; y < shot.height() / 2; ++y)
            for (int xx = shot.width() / 4; xx < shot.width(); ++xx) {
                const QRgb p = shot.pixel(xx, y);
                const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
                const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
                if (hi < 90 && hi - lo < 20)
                    return QPoint(xx, y);
            }
        return std::nullopt;
    };
    std::optional<std::string> text;
    WaitUntil([&] {
        if ((text = x.primarySelection()) && !text->empty())
            return true;
        if (const auto point = textPoint())
            input::Click(area.topLeft() + *point, 1, 3);
        return false;
    });
    return text;
}

// A system-wide install as a player sees it: root's folders, readable by all, which the player
// ("nobody") may not write.
std::string InstallForEveryone(const ProgramFolder& folder) {
    const std::string prefix = Install(folder);
    // The player must reach the prefix, inside the test's private folders.
    for (fs::path p = prefix; p != fs::path(folder.path()).parent_path().parent_path();
         p = p.parent_path())
        if (chmod(p.c_str(), 0755) != 0)
            throw std::runtime_error("cannot open " + p.string() + " to others");
    return prefix;
}

const std::vector<std::string> kAsPlayer = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                            "--clear-groups"};

// A system-wide install: root's folders, which the player may not write. Started directly, the
// program's own folder is its program folder: the score file's error shows at start-up, and the
// game plays.
TEST_F(KestrimoTest, SystemWideProgramStartedDirectlyPlaysForAUserWhoCannotWriteIt) {
    const std::string prefix = InstallForEveryone(folder);
    const std::string program = prefix + "/lib/kestrimo";
    ASSERT_EQ(RunCommand({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "test",
                          "-w", program}),
              1)
        << "the player can write " << program;

    LaunchOptions how;
    how.executable = program + "/kestrimo";
    how.wrapper = kAsPlayer;
    // Root's runtime folder and sound server are not the player's. No frozen time either:
    // libfaketime's semaphore would be root's too. A flag shows the game plays, whatever the
    // layout.
    how.unset = {"XDG_RUNTIME_DIR", "PULSE_SERVER"};
    how.env = {{"HOME", folder.work()}};
    Launch(std::nullopt, how);

    // The score file cannot be made beside the program: its error comes first, and the rest
    // of the start-up goes on.
    const auto box = x.waitForWindow(app().pid(), kErrorBoxTitle);
    ASSERT_TRUE(box) << "no error box at start-up";
    EXPECT_EQ(BoxText(x, *box).value_or("(no text)"), "Accès au fichier refusé.");
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(*box); })) << "the box has no focus";
    input::Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return !x.viewable(*box); })) << "Return left the box open";

    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    Grid expected = Uniform("Cases");
    At(expected, {4, 4}) = "Flags";
    PressCell({4, 4}, 3);
    EXPECT_EQ(WaitForBoard(expected), Canonical(expected));
    EXPECT_FALSE(fs::exists(program + "/KestrimoInI.txt"));
}

// The installed command, for the same player: a program folder of their own, made at the first
// start with links to the shipped skins, where the score file is made; the game starts without
// an error and plays with the Default skin read through its link.
TEST_F(KestrimoTest, SystemWideCommandGivesAPlayerWhoCannotWriteItAFolderOfTheirOwn) {
    const std::string prefix = InstallForEveryone(folder);
    const std::string program = prefix + "/lib/kestrimo";
    const fs::path home = fs::path(folder.work()) / "player";
    fs::create_directory(home);
    ASSERT_EQ(RunCommand({"chown", "nobody:nogroup", home.string()}), 0);

    LaunchOptions how;
    how.executable = prefix + "/bin/kestrimo";
    how.wrapper = kAsPlayer;
    how.unset = {"XDG_RUNTIME_DIR", "PULSE_SERVER", "XDG_DATA_HOME"};
    how.env = {{"HOME", home.string()}};
    Launch(std::nullopt, how);
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(WaitUntil([&] { return x.hasFocus(MainWindow()); }))
        << "the main window never got the keyboard (an error box at start-up?)";

    const fs::path own = home / ".local/share/kestrimo";
    EXPECT_TRUE(fs::is_regular_file(own / "KestrimoInI.txt"));
    for (const std::string skin : {"Default", "Contraste", "Nuit"})
        EXPECT_EQ(fs::read_symlink(own / skin), fs::path(program) / skin);
    Grid expected = Uniform("Cases");
    At(expected, {4, 4}) = "Flags";
    PressCell({4, 4}, 3);
    EXPECT_EQ(WaitForBoard(expected), Canonical(expected));
    EXPECT_FALSE(fs::exists(program + "/KestrimoInI.txt"));
}

} // namespace
} // namespace e2e
