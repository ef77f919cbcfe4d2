// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Skins switched with their one-key shortcuts in the running program, seen through the
// board's pixels; and a switch to a folder that lacks a tile.

#include "e2e/harness/kestrimo_fixture.h"

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace e2e {
namespace {

const std::vector<std::string> kShippedSkins = {"Contraste", "Default", "Nuit"};

// The folders of the program folder in the file system's own order, which is the Skins
// menu's: the first is keyed 1, the second 2...
std::vector<std::string> FoldersAsListed(const std::string& dir) {
    std::vector<std::string> names;
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        throw std::runtime_error("cannot list " + dir);
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name[0] != '.' && fs::is_directory(dir + "/" + name))
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

class SkinsTest : public KestrimoTest {
protected:
    // Every skin folder here passes the program's test, so each one has its item.
    void Start() {
        m_listed = FoldersAsListed(folder.path());
        Launch();
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(MainWindow()); }));
    }
    // Skins of a solid covered tile each, named Peau10, Peau11..., so that the menu keys 1 ... 9
    // and then letters.
    void AddColouredSkins(int count) {
        for (int i = 0; i < count; ++i) {
            const fs::path skin = fs::path(folder.path()) / ("Peau" + std::to_string(10 + i));
            fs::copy(fs::path(folder.path()) / "Default", skin, fs::copy_options::recursive);
            QImage cases(20, 20, QImage::Format_RGB32);
            cases.fill(qRgb(40 + 8 * i, 220 - 8 * i, 120));
            if (!cases.save(QString::fromStdString((skin / "Cases.bmp").string()), "BMP"))
                throw std::runtime_error("cannot write " + (skin / "Cases.bmp").string());
        }
    }
    // The skin the letter key opens: the tenth in the menu is A's.
    std::string SkinOfLetter(char letter) const { return m_listed.at(9 + (letter - 'A')); }
    std::string KeyOf(const std::string& skin) const {
        const auto at = std::find(m_listed.begin(), m_listed.end(), skin);
        if (at == m_listed.end() || at - m_listed.begin() >= 9)
            throw std::runtime_error("no digit key for " + skin);
        return std::string(1, static_cast<char>('1' + (at - m_listed.begin())));
    }
    QImage SkinTile(const std::string& skin, const std::string& name) const {
        const std::string path = folder.path() + "/" + skin + "/" + name + ".bmp";
        const QImage tile =
            QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        if (tile.isNull())
            throw std::runtime_error("cannot read " + path);
        return tile;
    }
    QImage CellPicture(Cell c) { return x.grab(QRect(CellPoint(c, {0, 0}), QSize(20, 20))); }
    bool CellShows(Cell c, const QImage& tile) { return CellPicture(c) == tile; }

    std::vector<std::string> m_listed;
};

TEST_F(SkinsTest, EachSkinsKeyStartsAGameDrawnWithThatSkinsCoveredTile) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> sorted = m_listed;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, kShippedSkins);

    // A flag first, so that each switch shows: the new game covers it.
    std::string current = "Default";
    for (const std::string& skin : m_listed) {
        PressCell({0, 0}, 3);
        const auto flagShows = [&] { return CellShows({0, 0}, SkinTile(current, "Flags")); };
        ASSERT_TRUE(WaitUntil(flagShows)) << "no flag of " << current;

        input::Key(KeyOf(skin));
        EXPECT_TRUE(WaitUntil([&] { return BoardAll(SkinTile(skin, "Cases")); }))
            << "the key " << KeyOf(skin) << " did not cover the board with " << skin
            << "/Cases.bmp";
        current = skin;
    }
}

TEST_F(SkinsTest, SkinWithoutFlagsShowsTheMissingFileAndAFlagThenDrawsNothing) {
    const fs::path broken = fs::path(folder.path()) / "SansDrapeau";
    fs::copy(fs::path(folder.path()) / "Default", broken, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(broken / "Flags.bmp"));
    Start();
    ASSERT_FALSE(HasFatalFailure());

    input::Key(KeyOf("Nuit"));
    ASSERT_TRUE(WaitUntil([&] { return BoardAll(SkinTile("Nuit", "Cases")); }));
    PressCell({0, 0}, 3);
    ASSERT_TRUE(WaitUntil([&] { return CellShows({0, 0}, SkinTile("Nuit", "Flags")); }));

    input::Key(KeyOf("SansDrapeau"));
    const auto box = x.waitForWindow(app().pid(), kErrorBoxTitle);
    ASSERT_TRUE(box) << "no error box after the switch";
    const std::string expected =
        "Impossible d'ouvrir le fichier " + (broken / "Flags.bmp").string() + ".";
    EXPECT_EQ(MessageText(*box, expected), expected);
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(*box); }));
    input::Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !x.viewable(*box); })) << "Return left the box open";

    // No new game: a flag set now draws nothing, and taking the old flag away draws the new
    // skin's covered tile, which shows that both presses were handled.
    const QImage before = CellPicture({1, 1});
    PressCell({1, 1}, 3);
    PressCell({0, 0}, 3);
    const auto coveredShows = [&] { return CellShows({0, 0}, SkinTile("SansDrapeau", "Cases")); };
    EXPECT_TRUE(WaitUntil(coveredShows))
        << "the flag taken away did not show SansDrapeau/Cases.bmp";
    EXPECT_EQ(CellPicture({1, 1}), before) << "a flag without Flags.bmp drew something";
    EXPECT_EQ(before, SkinTile("Nuit", "Cases"));
}

// A skin made on Windows names its files in capitals (MINE1.BMP, TIC.WAV): it is offered, and
// its key loads it.
TEST_F(SkinsTest, SkinWithFileNamesInCapitalsLoads) {
    const fs::path windows = fs::path(folder.path()) / "Windows";
    fs::create_directory(windows);
    for (const auto& file : fs::directory_iterator(fs::path(folder.path()) / "Nuit")) {
        std::string name = file.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        fs::copy_file(file.path(), windows / name);
    }
    Start();
    ASSERT_FALSE(HasFatalFailure());
    input::Key(KeyOf("Windows"));
    EXPECT_TRUE(WaitUntil([&] { return BoardAll(SkinTile("Nuit", "Cases")); }))
        << "the key " << KeyOf("Windows") << " did not cover the board with Windows/CASES.BMP";
    EXPECT_FALSE(x.findWindow(app().pid(), kErrorBoxTitle)) << "an error box came";
}

// Tests on other keyboard layouts, the next test on a US one again.
class KeyboardLayoutTest : public SkinsTest {
protected:
    void TearDown() override {
        RunCommand({"setxkbmap", "us"});
        SkinsTest::TearDown();
    }
    // The layouts setxkbmap makes of these arguments, the group-th of them the active one.
    void SetLayouts(const std::vector<std::string>& arguments, int group = 0) {
        std::vector<std::string> command{"setxkbmap"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(RunCommand(command), 0) << "setxkbmap " << arguments.back();
        ASSERT_TRUE(x.lockKeyboardGroup(group)) << "no group " << group;
    }
    // Sets a flag, which a switch covers with the new game, and presses the key (xdotool's key
    // code or keysym): the letter's skin covers the board, or with no letter, the flag stays.
    void ExpectKeyOpens(const std::string& key, char letter) {
        if (!CellShows({0, 0}, SkinTile(m_current, "Flags")))
            PressCell({0, 0}, 3);
        ASSERT_TRUE(WaitUntil([&] { return CellShows({0, 0}, SkinTile(m_current, "Flags")); }));
        input::Key(key);
        if (!letter) {
            SettleWithFacePress();
            EXPECT_TRUE(CellShows({0, 0}, SkinTile(m_current, "Flags")))
                << "the key " << key << " switched skins";
            return;
        }
        m_current = SkinOfLetter(letter);
        EXPECT_TRUE(WaitUntil([&] { return BoardAll(SkinTile(m_current, "Cases")); }))
            << "the key " << key << " did not switch to " << m_current << ", keyed " << letter;
    }

    std::string m_current = "Default";
};

// On a French keyboard the main block's digit keys type "&", "é", "\"" ... and the digits need
// Shift: the skins still switch with those keys alone (XKB key codes 10, 11 ...), and the
// keypad's digits do not switch.
class FrenchKeyboardTest : public KeyboardLayoutTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetLayouts({"fr"})); }
    // A key pressed by its key code, as the user's finger does it, whatever the layout.
    static void PressKeyCode(int code) { input::Key(std::to_string(code)); }
};

TEST_F(FrenchKeyboardTest, DigitKeysSwitchSkinsAndTheKeypadDoesNot) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    PressCell({0, 0}, 3);
    ASSERT_TRUE(WaitUntil([&] { return CellShows({0, 0}, SkinTile("Default", "Flags")); }));

    // Num Lock on, the keypad's 1 ... 9 (key codes 87, 88, 89, 83 ... 81): no switch, so the
    // game under way keeps its flag.
    input::Key("Num_Lock");
    for (int code : {87, 88, 89, 83, 84, 85, 79, 80, 81})
        PressKeyCode(code);
    input::Key("Num_Lock");
    SettleWithFacePress();
    EXPECT_TRUE(CellShows({0, 0}, SkinTile("Default", "Flags"))) << "a keypad digit switched";

    // Each skin's digit key, unshifted: "&" for 1, "é" for 2, "\"" for 3... A flag first, so
    // that each switch shows: the new game covers it.
    std::string current = "Default";
    for (std::size_t i = 0; i < m_listed.size(); ++i) {
        if (!CellShows({0, 0}, SkinTile(current, "Flags")))
            PressCell({0, 0}, 3);
        ASSERT_TRUE(WaitUntil([&] { return CellShows({0, 0}, SkinTile(current, "Flags")); }));
        PressKeyCode(10 + static_cast<int>(i));
        EXPECT_TRUE(WaitUntil([&] { return BoardAll(SkinTile(m_listed[i], "Cases")); }))
            << "the key code " << 10 + i << " did not switch to " << m_listed[i];
        current = m_listed[i];
    }
}

// A letter skin's key on layouts of every kind: the key that types the letter, or on a layout
// of another script the key of that letter in the keymap's first Latin layout, or else a US
// keyboard's. xdotool sends a key given by its code in the keymap's first group, so a key of
// another group goes by what it types there.
struct LetterKeyCase {
    const char* name;
    std::vector<std::string> layouts; // setxkbmap's arguments
    int group;                        // the active layout among them
    std::string key;                  // a key code, or a keysym of the active layout
    char letter;                      // the letter skin that answers; 0: none
};

const LetterKeyCase kLetterKeyCases[] = {
    {"US_Q", {"us"}, 0, "24", 'Q'},
    {"French_A_on_Qs_place", {"fr"}, 0, "24", 'A'},
    {"French_comma_on_Ms_place", {"fr"}, 0, "58", 0},
    {"Russian_short_i_is_Q", {"ru"}, 0, "24", 'Q'},
    {"Greek_semicolon_is_Q", {"gr"}, 0, "24", 'Q'},
    {"US_Russian_short_i_is_Q", {"-layout", "us,ru"}, 1, "Cyrillic_shorti", 'Q'},
    {"Russian_French_short_i_is_the_French_A", {"-layout", "ru,fr"}, 0, "24", 'A'},
    {"US_French_comma_is_no_letter", {"-layout", "us,fr"}, 1, "comma", 0},
};

void PrintTo(const LetterKeyCase& row, std::ostream* out) {
    *out << row.name;
}

class LetterKeyTest : public KeyboardLayoutTest,
                      public ::testing::WithParamInterface<LetterKeyCase> {};

TEST_P(LetterKeyTest, SwitchesToTheLettersSkin) {
    const LetterKeyCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetLayouts(row.layouts, row.group));
    AddColouredSkins(23); // keyed up to Q
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(m_listed.size(), 26u);
    ExpectKeyOpens(row.key, row.letter);
}

// The layouts changed while the game runs: the keys follow the new ones.
TEST_F(KeyboardLayoutTest, LetterKeysFollowTheLayoutsSetWhileTheGameRuns) {
    AddColouredSkins(23);
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ExpectKeyOpens("24", 'Q');
    ExpectKeyOpens("59", 0); // ",", which the keymap is read for
    ASSERT_NO_FATAL_FAILURE(SetLayouts({"-layout", "ru,fr"}));
    ExpectKeyOpens("24", 'A');
    ExpectKeyOpens("58", 0); // "," in French
}

INSTANTIATE_TEST_SUITE_P(Layouts, LetterKeyTest, ::testing::ValuesIn(kLetterKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
