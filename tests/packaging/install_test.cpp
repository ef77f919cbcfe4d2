// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// `cmake --install` into a fresh prefix: exactly the expected tree, a command that leads to the
// program folder, icons a menu finds by name and that show the program's own pixels, and a
// menu entry and metadata that the desktop's validators accept.

#include "support/appstream.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = KESTRIMO_SOURCE_DIR;
const std::string kAppId = KESTRIMO_APP_ID;
const std::vector<std::string> kSkins = {"Default", "Contraste", "Nuit"};
const std::vector<int> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Outcome {
    int exitCode = -1;
    std::string output;
};

Outcome RunProgram(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Outcome run;
    if (!p.waitForStarted(10000)) {
        run.output = "cannot start " + program.toStdString();
        return run;
    }
    p.waitForFinished(60000);
    run.output = p.readAll().toStdString();
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

Outcome Validate(const fs::path& file) {
    if (file.string().ends_with(".desktop"))
        return RunProgram("desktop-file-validate", {QString::fromStdString(file.string())});
    return RunProgram("appstreamcli", {"validate", "--no-net", "--no-color",
                                       QString::fromStdString(file.string())});
}

// desktop-file-validate says nothing of a good file, and passes some faults with only a remark;
// appstreamcli always speaks, and fails on warnings and errors (support/appstream.h).
bool Accepted(const fs::path& file, const Outcome& verdict) {
    if (!file.string().ends_with(".desktop"))
        return AppStreamAccepts(verdict.exitCode, verdict.output);
    return verdict.exitCode == 0 && verdict.output.empty();
}

// The install, made once for all the tests.
class Installed : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kestrimo-install-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        s_root = pattern;
        s_prefix = s_root / "prefix";
        const Outcome install =
            RunProgram(KESTRIMO_CMAKE, {"--install", KESTRIMO_BUILD_DIR, "--prefix",
                                        QString::fromStdString(s_prefix.string())});
        ASSERT_EQ(install.exitCode, 0) << install.output;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(s_root, ec);
    }
    static fs::path prefix() { return s_prefix; }
    static fs::path entry() { return s_prefix / "share/applications" / (kAppId + ".desktop"); }
    static fs::path metainfo() { return s_prefix / "share/metainfo" / (kAppId + ".metainfo.xml"); }
    static fs::path icon(int size) {
        const std::string n = std::to_string(size);
        return s_prefix / "share/icons/hicolor" / (n + "x" + n) / "apps/kestrimo.png";
    }

private:
    static inline fs::path s_root, s_prefix;
};

TEST_F(Installed, TreeIsExactlyTheProgramFolderTheCommandAndTheDesktopFiles) {
    std::set<std::string> expected = {"bin/kestrimo", "lib/kestrimo/kestrimo",
                                      "share/applications/" + kAppId + ".desktop",
                                      "share/metainfo/" + kAppId + ".metainfo.xml"};
    for (const auto& skin : kSkins)
        for (const auto& file : fs::directory_iterator(kSource / "assets/skins" / skin))
            expected.insert("lib/kestrimo/" + skin + "/" + file.path().filename().string());
    for (int size : kIconSizes)
        expected.insert(icon(size).lexically_relative(prefix()).string());

    std::set<std::string> found;
    for (const auto& file : fs::recursive_directory_iterator(prefix()))
        if (!file.is_directory() || file.is_symlink())
            found.insert(file.path().lexically_relative(prefix()).string());
    EXPECT_EQ(found, expected);
}

TEST_F(Installed, CommandIsALauncherBesideTheProgramFolder) {
    const fs::path command = prefix() / "bin/kestrimo";
    ASSERT_TRUE(fs::is_regular_file(command));
    EXPECT_EQ(access(command.c_str(), X_OK), 0);
    EXPECT_TRUE(ReadFile(command).starts_with("#!/bin/sh\n"));
    EXPECT_EQ(access((prefix() / "lib/kestrimo/kestrimo").c_str(), X_OK), 0);
}

// The installed launcher beside a stand-in for the program that writes down the program folder
// it was given (or "-" for none) and its arguments: what the launcher makes of each player's
// environment, with no display.
class Launcher : public Installed {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrimo-launcher-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_prefix = m_root / "prefix";
        fs::create_directories(m_prefix / "bin");
        fs::copy_file(prefix() / "bin/kestrimo", m_prefix / "bin/kestrimo");
        for (const auto& skin : kSkins)
            fs::create_directories(shipped() / skin);
        const fs::path stub = shipped() / "kestrimo";
        std::ofstream(stub)
            << "#!/bin/sh\n"
               "{ printf '%s\\n' \"${KESTRIMO_PROGRAM_DIR--}\"; printf '%s\\n' \"$@\"; }"
               " > \"$STUB_OUT\"\n";
        fs::permissions(stub, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        m_home = m_root / "home";
        fs::create_directories(m_home);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path root() const { return m_root; }
    fs::path home() const { return m_home; }
    fs::path shipped() const { return m_prefix / "lib/kestrimo"; }
    fs::path command() const { return m_prefix / "bin/kestrimo"; }

    // Runs the command with only these variables set; returns the lines the program got.
    std::vector<std::string> Run(const std::map<std::string, std::string>& env,
                                 const fs::path& via = {}, const QStringList& arguments = {}) {
        QProcessEnvironment e;
        e.insert("PATH", "/usr/bin:/bin");
        e.insert("STUB_OUT", QString::fromStdString((m_root / "out").string()));
        for (const auto& [name, value] : env)
            e.insert(QString::fromStdString(name), QString::fromStdString(value));
        fs::remove(m_root / "out");
        QProcess p;
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromStdString((via.empty() ? command() : via).string()), arguments);
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(m_root / "out"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The entries of a player's folder: a link gives its target, a folder "(folder)".
    static std::map<std::string, std::string> Entries(const fs::path& folder) {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::directory_iterator(folder))
            entries[entry.path().filename().string()] =
                entry.is_symlink()     ? fs::read_symlink(entry.path()).string()
                : entry.is_directory() ? "(folder)"
                                       : "(file)";
        return entries;
    }
    std::map<std::string, std::string> ShippedLinks() const {
        std::map<std::string, std::string> links;
        for (const auto& skin : kSkins)
            links[skin] = (fs::canonical(shipped()) / skin).string();
        return links;
    }

private:
    fs::path m_root, m_prefix, m_home;
};

TEST_F(Launcher, FirstStartMakesThePlayersFolderWithLinksToTheShippedSkins) {
    const fs::path own = home() / ".local/share/kestrimo";
    const auto got = Run({{"HOME", home().string()}}, {}, {"-x", "two words"});
    EXPECT_EQ(got, (std::vector<std::string>{own.string(), "-x", "two words"}));
    EXPECT_EQ(Entries(own), ShippedLinks());

    // The next start finds it as it was; the player's score file and skins stay.
    std::ofstream(own / "KestrimoInI.txt") << "BOSS|14/12/2024| 01:23|10\r\n";
    fs::create_directory(own / "Perso");
    EXPECT_EQ(Run({{"HOME", home().string()}}).front(), own.string());
    auto expected = ShippedLinks();
    expected["KestrimoInI.txt"] = "(file)";
    expected["Perso"] = "(folder)";
    EXPECT_EQ(Entries(own), expected);
    EXPECT_EQ(ReadFile(own / "KestrimoInI.txt"), "BOSS|14/12/2024| 01:23|10\r\n");
}

TEST_F(Launcher, DataHomeIsTakenWhenAbsoluteOnly) {
    const fs::path data = root() / "data";
    EXPECT_EQ(Run({{"HOME", home().string()}, {"XDG_DATA_HOME", data.string()}}).front(),
              (data / "kestrimo").string());
    EXPECT_EQ(Entries(data / "kestrimo"), ShippedLinks());
    EXPECT_FALSE(fs::exists(home() / ".local"));

    EXPECT_EQ(Run({{"HOME", home().string()}, {"XDG_DATA_HOME", "relative/data"}}).front(),
              (home() / ".local/share/kestrimo").string());
    EXPECT_EQ(Run({{"HOME", home().string()}, {"XDG_DATA_HOME", ""}}).front(),
              (home() / ".local/share/kestrimo").string());
}

// The player's own entry named like a shipped skin, in its case or another (the game compares
// skin names without regard to ASCII case), keeps that skin's link out; a link whose skin is no
// longer shipped stays.
TEST_F(Launcher, PlayersOwnEntryOfAShippedNameInAnyCaseAndLinksOfRemovedSkinsStay) {
    const fs::path own = home() / ".local/share/kestrimo";
    fs::create_directories(own / "Nuit");
    fs::create_directories(own / "default");
    std::ofstream(own / "CONTRASTE") << "a file of the player's";
    const fs::path gone = shipped() / "Ancienne";
    fs::create_directory_symlink(gone, own / "Ancienne");
    Run({{"HOME", home().string()}});
    const std::map<std::string, std::string> expected = {{"Nuit", "(folder)"},
                                                         {"default", "(folder)"},
                                                         {"CONTRASTE", "(file)"},
                                                         {"Ancienne", gone.string()}};
    EXPECT_EQ(Entries(own), expected);

    // A name that only begins like a shipped one is no match; a dangling link of another case
    // is the player's entry too.
    fs::remove_all(own);
    fs::create_directories(own / "Nuit2");
    fs::create_directory_symlink(gone, own / "contraste");
    Run({{"HOME", home().string()}});
    auto links = ShippedLinks();
    links.erase("Contraste");
    links["Nuit2"] = "(folder)";
    links["contraste"] = gone.string();
    EXPECT_EQ(Entries(own), links);
}

// Where the player can have no folder, they play in the shared one, as before.
TEST_F(Launcher, WithoutAFolderOfTheirOwnThePlayerPlaysInTheSharedOne) {
    EXPECT_EQ(Run({}).front(), "-") << "no HOME";
    EXPECT_EQ(Run({{"HOME", "relative"}}).front(), "-");
    std::ofstream(home() / ".local") << "a file where the folder would go";
    EXPECT_EQ(Run({{"HOME", home().string()}}).front(), "-");
}

TEST_F(Launcher, FindsTheProgramFolderThroughALinkToTheCommand) {
    const fs::path link = root() / "elsewhere/kestrimo";
    fs::create_directories(link.parent_path());
    fs::create_symlink(command(), link);
    EXPECT_EQ(Run({{"HOME", home().string()}}, link).front(),
              (home() / ".local/share/kestrimo").string());
    EXPECT_EQ(Entries(home() / ".local/share/kestrimo"), ShippedLinks());
}

TEST_F(Installed, SkinsAreTheShippedFiles) {
    for (const auto& skin : kSkins)
        for (const auto& file : fs::directory_iterator(kSource / "assets/skins" / skin)) {
            const fs::path copy = prefix() / "lib/kestrimo" / skin / file.path().filename();
            EXPECT_TRUE(ReadFile(copy) == ReadFile(file.path())) << copy;
        }
}

// The program's own 32-pixel icon: the larger sizes are it, each pixel a square block; every
// size uses only its colours, so nothing was smoothed.
TEST_F(Installed, IconsShowTheProgramsPixels) {
    const QImage base =
        QImage(QString::fromStdString((kSource / "assets/icons/kestrimo.bmp").string()))
            .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(base.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            colours.insert(base.pixel(x, y));

    for (int size : kIconSizes) {
        const QImage image = QImage(QString::fromStdString(icon(size).string()));
        ASSERT_EQ(image.size(), QSize(size, size)) << icon(size);
        EXPECT_FALSE(image.hasAlphaChannel()) << size;
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        int strays = 0, misplaced = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                strays += !colours.contains(rgb.pixel(x, y));
                if (size % 32 == 0)
                    misplaced += rgb.pixel(x, y) != base.pixel(x * 32 / size, y * 32 / size);
            }
        EXPECT_EQ(strays, 0) << size << ": pixels in colours the icon does not have";
        EXPECT_EQ(misplaced, 0) << size << ": pixels that are not the icon's, enlarged";
    }
}

// What a menu does with "Icon=kestrimo": looks the name up in the hicolor theme under the
// prefix's share folder.
TEST_F(Installed, IconThemeFindsTheIconByNameAtEverySize) {
    QIcon::setThemeSearchPaths({QString::fromStdString((prefix() / "share/icons").string()),
                                QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon found = QIcon::fromTheme(QStringLiteral("kestrimo"));
    ASSERT_FALSE(found.isNull()) << "no kestrimo icon in the hicolor theme";
    const QList<QSize> available = found.availableSizes();
    for (int size : kIconSizes)
        EXPECT_TRUE(available.contains(QSize(size, size))) << size;
}

std::map<std::string, std::string> DesktopEntry(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ReadFile(file));
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.starts_with("["))
            group = line;
        else if (group == "[Desktop Entry]" && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

TEST_F(Installed, MenuEntryStartsTheCommandWithTheIconInFrench) {
    const Outcome verdict = Validate(entry());
    EXPECT_TRUE(Accepted(entry(), verdict)) << verdict.output;

    auto keys = DesktopEntry(entry());
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Exec"], "kestrimo");
    EXPECT_TRUE(fs::exists(prefix() / "bin" / keys["Exec"]));
    EXPECT_EQ(keys["Icon"], "kestrimo");
    EXPECT_EQ(keys["Categories"], "Game;LogicGame;");
    EXPECT_EQ(keys["Name[fr]"], "Kestrimo");
    EXPECT_EQ(keys["Comment[fr]"],
              "Un petit démineur à skins qui reste au-dessus de votre travail");
    EXPECT_EQ(keys["GenericName[fr]"], "Démineur");
    // The window's WM_CLASS, so that docks put the running game under its entry.
    EXPECT_EQ(keys["StartupWMClass"], "Kestrimo");
}

TEST_F(Installed, MetadataIsValidAndNamesTheEntryAndTheCommand) {
    const Outcome verdict = Validate(metainfo());
    EXPECT_TRUE(Accepted(metainfo(), verdict)) << verdict.output;
    const std::string xml = ReadFile(metainfo());
    EXPECT_NE(xml.find("<id>" + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(xml.find("<binary>kestrimo</binary>"), std::string::npos);
}

// The validators are the judges above: each must reject a spoilt copy of the file it passed.
struct Spoilt {
    const char* what;
    bool entry; // the menu entry, or else the metadata
    std::string from, to;
};

void PrintTo(const Spoilt& s, std::ostream* out) {
    *out << s.what;
}

class SpoiltFile : public Installed, public testing::WithParamInterface<Spoilt> {};

TEST_P(SpoiltFile, IsRejected) {
    const Spoilt& s = GetParam();
    const fs::path original = s.entry ? entry() : metainfo();
    std::string text = ReadFile(original);
    const auto at = text.find(s.from);
    ASSERT_NE(at, std::string::npos) << s.from;
    text.replace(at, s.from.size(), s.to);
    // Beside the prefix, under the same name: the metadata's file name must match its id.
    const fs::path folder = prefix().parent_path() / "spoilt";
    fs::create_directories(folder);
    const fs::path copy = folder / original.filename();
    std::ofstream(copy, std::ios::binary) << text;
    const Outcome verdict = Validate(copy);
    fs::remove(copy);
    EXPECT_FALSE(Accepted(copy, verdict)) << s.what << " passed:\n" << verdict.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpoiltFile,
    testing::Values(
        Spoilt{"no Type", true, "Type=Application\n", ""},
        Spoilt{"unknown category", true, "Game;LogicGame;", "Game;Logic;"},
        Spoilt{"LogicGame without Game", true, "Game;LogicGame;", "LogicGame;"},
        Spoilt{"no Name", true, "Name=Kestrimo\n", ""},
        Spoilt{"icon name with its extension", true, "Icon=kestrimo\n", "Icon=kestrimo.png\n"},
        Spoilt{"not a boolean", true, "Terminal=false", "Terminal=no"},
        Spoilt{"no summary", false, "<summary>", "<sumary>"},
        Spoilt{"no id", false, "<id>", "<ident>"},
        Spoilt{"id not reverse-DNS", false, "<id>org.example.Kestrimo</id>", "<id>kestrimo</id>"},
        Spoilt{"launchable of the wrong kind", false, "type=\"desktop-id\"",
               "type=\"desktop-file\""}));

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
