// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Debian package as a player meets it: unpacked into a temporary root that nothing may
// write (chattr +i, which binds root too), its command started with a fresh HOME. The player
// gets a program folder of their own with links to the shipped skins, the Skins menu offers
// them, a win keeps its line there, every HOME has its own folder, and a link to a skin that is
// no longer shipped changes nothing but its missing item. Run by the "package" test, which
// makes the package first (KESTRIMO_E2E_DEB names it).

#include "e2e/harness/kestrimo_fixture.h"
#include "support/appstream.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;

namespace e2e {
namespace {

// The mine layouts of every game follow from this instant.
const FrozenTime kFrozen{"2001-06-15 12:34:59"};
const std::vector<std::string> kShippedSkins = {"Contraste", "Default", "Nuit"};
const std::string kHallOfFame = std::string(26, ' ') + "Kestrimo  Hall Of Fame";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every entry under a folder with what a write would change: its kind, mode, size and times.
using Snapshot = std::map<std::string, std::tuple<unsigned, long long, long long, long long>>;
Snapshot Take(const fs::path& top) {
    Snapshot shot;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        struct stat st = {};
        if (lstat(entry.path().c_str(), &st) == 0)
            shot[entry.path().lexically_relative(top).string()] = {
                st.st_mode, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
    }
    return shot;
}

// The skin folders of a program folder in the file system's own order, which is the Skins
// menu's: the first is keyed 1, the second 2... A dangling link is no folder.
std::vector<std::string> FoldersAsListed(const fs::path& dir) {
    std::vector<std::string> names;
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        throw std::runtime_error("cannot list " + dir.string());
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name[0] != '.' && fs::is_directory(dir / name))
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

class PackageTest : public KestrimoTest {
protected:
    static void SetUpTestSuite() {
        const char* deb = std::getenv("KESTRIMO_E2E_DEB");
        if (!deb || !*deb)
            return;
        std::string pattern = (fs::temp_directory_path() / "kestrimo-deb.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        s_root = fs::canonical(pattern);
        if (RunCommand({"dpkg-deb", "-x", deb, s_root.string()}, 30000ms) != 0)
            s_problem = std::string("dpkg-deb -x ") + deb + " failed";
        else if (RunCommand({"chattr", "-R", "+i", s_root.string()}) != 0)
            s_problem = "chattr +i failed: the install cannot be made read-only here";
        s_before = Take(s_root);
    }
    static void TearDownTestSuite() {
        if (s_root.empty())
            return;
        RunCommand({"chattr", "-R", "-i", s_root.string()});
        std::error_code ec;
        fs::remove_all(s_root, ec);
    }

    void SetUp() override {
        if (s_root.empty()) {
            GTEST_SKIP() << "no package to test: ctest -R package makes one";
        }
        ASSERT_EQ(s_problem, "");
    }
    void TearDown() override {
        KestrimoTest::TearDown();
        if (!s_root.empty()) {
            EXPECT_TRUE(Take(s_root) == s_before) << "the install was written";
        }
    }

    static fs::path Shipped() { return s_root / "usr/lib/kestrimo"; }
    static inline fs::path s_root;

    // A player's HOME, fresh, and where their program folder goes.
    fs::path Home(const std::string& name) const {
        const fs::path home = fs::path(folder.work()) / name;
        fs::create_directories(home);
        return home;
    }
    static fs::path OwnFolder(const fs::path& home) { return home / ".local/share/kestrimo"; }

    // The installed command, as the desktop's menu starts it, in French.
    void Play(const fs::path& home, const std::optional<FrozenTime>& frozen = std::nullopt) {
        LaunchOptions how;
        how.executable = (s_root / "usr/games/kestrimo").string();
        how.env = {{"HOME", home.string()}, {"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}};
        how.unset = {"XDG_DATA_HOME"};
        Launch(frozen, how);
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(MainWindow()); }))
            << "the main window never got the keyboard (an error box at start-up?)";
    }

    // The player's folder: each entry, a link with its target, a folder or a file.
    static std::map<std::string, std::string> Entries(const fs::path& own) {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::directory_iterator(own))
            entries[entry.path().filename().string()] =
                entry.is_symlink()     ? fs::read_symlink(entry.path()).string()
                : entry.is_directory() ? "(folder)"
                                       : "(file)";
        return entries;
    }
    static std::map<std::string, std::string> ShippedLinksAndScores() {
        std::map<std::string, std::string> entries = {{"KestrimoInI.txt", "(file)"}};
        for (const auto& skin : kShippedSkins)
            entries[skin] = (Shipped() / skin).string();
        return entries;
    }

    // The Skins menu, opened with the pointer: the menu bar's second title, after "Menu".
    WindowId OpenSkinsMenu() {
        const QRect window = x.geometry(MainWindow());
        const int bar = (window.top() + InClientArea({0, 0}).y()) / 2;
        const QImage strip = x.grab(QRect(window.left(), bar - 5, window.width(), 11));
        // Titles are runs of columns holding text, more than a letter's gap apart.
        std::vector<std::pair<int, int>> titles;
        for (int column = 0; column < strip.width(); ++column) {
            bool text = false;
            for (int y = 0; y < strip.height() && !text; ++y)
                text = std::max({qRed(strip.pixel(column, y)), qGreen(strip.pixel(column, y)),
                                 qBlue(strip.pixel(column, y))}) < 100;
            if (!text)
                continue;
            if (!titles.empty() && titles.back().second >= column - 6)
                titles.back().second = column;
            else
                titles.emplace_back(column, column);
        }
        if (titles.size() < 2)
            throw std::runtime_error("the menu bar shows fewer than two titles");
        input::Click({window.left() + (titles[1].first + titles[1].second) / 2, bar});
        return WaitForMenu();
    }

    // Each item of the Skins menu, one for each skin folder in the menu's order, covers the
    // board with that skin's tile; the Default skin comes back last. Returns how many games the
    // switches started.
    int SwitchThroughEverySkin(const fs::path& own) {
        const std::vector<std::string> listed = FoldersAsListed(own);
        std::vector<std::string> order = listed;
        order.push_back("Default");
        for (const std::string& skin : order) {
            const auto at = std::find(listed.begin(), listed.end(), skin);
            EXPECT_NE(at, listed.end()) << skin;
            const QImage cases = QImage(QString::fromStdString((own / skin / "Cases.bmp").string()))
                                     .convertToFormat(QImage::Format_RGB32);
            input::Click(MenuRows(OpenSkinsMenu(), listed.size())[at - listed.begin()].center());
            EXPECT_TRUE(WaitUntil([&] { return BoardAll(cases); }))
                << "its item did not cover the board with " << skin << "/Cases.bmp";
        }
        return static_cast<int>(order.size());
    }

private:
    static inline std::string s_problem;
    static inline Snapshot s_before;
};

TEST_F(PackageTest, FirstStartMakesThePlayersFolderWhereTheSkinsAreOfferedAndTheWinIsKept) {
    const fs::path home = Home("player");
    Play(home, kFrozen);
    ASSERT_FALSE(HasFatalFailure());
    const fs::path own = OwnFolder(home);
    EXPECT_EQ(Entries(own), ShippedLinksAndScores());
    EXPECT_EQ(ReadFile(own / "KestrimoInI.txt"), "");

    std::vector<std::string> listed = FoldersAsListed(own);
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed, kShippedSkins);
    std::vector<int> games(1 + SwitchThroughEverySkin(own), 10);

    // A one-mine game: a press on a 0 cell uncovers nearly all of it, and a cell that a mine
    // next to a corner shuts off needs a press of its own.
    games.push_back(1);
    const Layout layout = Layout::ForGames(kFrozen.seed(), games);
    const Cell zero = layout.cells(0).front();
    const std::vector<Cell> area = layout.zeroArea(zero);
    std::vector<Cell> presses = {zero};
    for (int v = 0; v <= 8; ++v)
        for (const Cell c : layout.cells(v))
            if (std::find(area.begin(), area.end(), c) == area.end())
                presses.push_back(c);
    input::Key("ctrl+b");
    Answer("Personalisation", "1");
    for (const Cell c : presses)
        PressCell(c);
    Dialog("Vous avez gagn\u00e9 !!!");
    input::Type("joueur");
    input::Key("Return");
    Dialog(kHallOfFame);
    EXPECT_EQ(ReadFile(own / "KestrimoInI.txt"), "JOUEUR|15/06/2001| 00:00|1\r\n");
}

TEST_F(PackageTest, EveryHomeHasAFolderOfItsOwn) {
    const fs::path first = Home("first"), second = Home("second");
    fs::create_directories(OwnFolder(first));
    const std::string line = "PREMIER|14/06/2001| 00:42|10\r\n";
    std::ofstream(OwnFolder(first) / "KestrimoInI.txt", std::ios::binary) << line;

    Play(first);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Entries(OwnFolder(first)), ShippedLinksAndScores());
    Play(second);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Entries(OwnFolder(second)), ShippedLinksAndScores());
    EXPECT_EQ(ReadFile(OwnFolder(second) / "KestrimoInI.txt"), "");
    EXPECT_EQ(ReadFile(OwnFolder(first) / "KestrimoInI.txt"), line);
}

// A skin an upgrade took away leaves its link dangling: the game starts as usual and offers the
// other skins, the player's own among them; the dangling one has no item.
TEST_F(PackageTest, LinkToASkinNoLongerShippedOnlyLosesItsItem) {
    const fs::path home = Home("player");
    const fs::path own = OwnFolder(home);
    fs::create_directories(own);
    fs::create_directory_symlink(Shipped() / "Ancienne", own / "Ancienne");
    fs::copy(Shipped() / "Nuit", own / "MaSkin");

    Play(home);
    ASSERT_FALSE(HasFatalFailure());
    auto expected = ShippedLinksAndScores();
    expected["Ancienne"] = (Shipped() / "Ancienne").string();
    expected["MaSkin"] = "(folder)";
    EXPECT_EQ(Entries(own), expected);
    SwitchThroughEverySkin(own);
}

// What a command prints, stdout and stderr together, and how it ended.
std::pair<int, std::string> Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, "cannot run " + command};
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    return {pclose(pipe), text};
}

// desktop-file-validate says nothing of a good file; appstreamcli fails on any warning
// (support/appstream.h).
TEST_F(PackageTest, MenuEntryAndMetadataPassTheirValidators) {
    const fs::path share = s_root / "usr/share";
    const auto entry = Output("desktop-file-validate '" +
                              (share / "applications/org.example.Kestrimo.desktop").string() + "'");
    EXPECT_EQ(entry, std::make_pair(0, std::string())) << entry.second;
    const auto metadata =
        Output("appstreamcli validate --no-net --no-color '" +
               (share / "metainfo/org.example.Kestrimo.metainfo.xml").string() + "'");
    EXPECT_TRUE(WIFEXITED(metadata.first) &&
                AppStreamAccepts(WEXITSTATUS(metadata.first), metadata.second))
        << metadata.second;
}

} // namespace
} // namespace e2e
