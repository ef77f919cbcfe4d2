// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tray icon in a real desktop shell (scripts/e2e-env --desktop xfce|plasma|gnome): the
// shell's panel shows the icon, a right click on it opens the shell's own menu built from the
// program's menu over DBusMenu, whose items run the program's commands, also while the Hall
// of Fame is open; the icon's click shows the hidden window; "Quitter" ends the program and
// takes the icon away.

#include "e2e/harness/kestrimo_fixture.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>

namespace e2e {
namespace {

enum PopUpItem { kMinimiser, kRecommencer, kCacher, kAfficher, kAPropos, kQuitter, kPopUpItems };
const std::vector<std::string> kPopUpLabels = {"Minimiser", "Recommencer", "Cacher",
                                               "Afficher",  "A Propos",    "Quitter"};
constexpr std::size_t kMainMenuItems = 9;
constexpr std::size_t kMainMenuMontrerScores = 6;
const std::string kHallOfFame = std::string(26, ' ') + "Kestrimo  Hall Of Fame";

std::string Desktop() {
    const char* desktop = std::getenv("KESTRIMO_E2E_DESKTOP");
    return desktop ? desktop : "";
}

// Where the tray is when the session says it (a nested Wayland session whose Xwayland knows
// nothing of the panel): "x,y,width,height".
std::optional<QRect> PanelArea() {
    const char* panel = std::getenv("KESTRIMO_E2E_PANEL");
    std::array<int, 4> v{};
    if (!panel || std::sscanf(panel, "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) != 4)
        return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

// Every quoted string of dbus-send's reply that follows `before`, in order.
std::vector<std::string> Strings(const std::string& reply, const std::string& before) {
    // (No std::regex: GCC 12 warns inside it under the sanitizers.)
    std::vector<std::string> found;
    const std::string open = before + '"';
    for (auto at = reply.find(open); at != std::string::npos; at = reply.find(open, at)) {
        at += open.size();
        const auto end = reply.find('"', at);
        if (end == std::string::npos)
            break;
        found.push_back(reply.substr(at, end - at));
        at = end + 1;
    }
    return found;
}

// The parts of the picture that changed: the boxes of changed pixels over runs of columns
// with a changed pixel, split where a few unchanged columns lie between.
std::vector<QRect> ChangedParts(const QImage& before, const QImage& after) {
    constexpr int gap = 4;
    std::vector<QRect> parts;
    for (int column = 0; column < after.width(); ++column)
        for (int y = 0; y < after.height(); ++y) {
            if (before.pixel(column, y) == after.pixel(column, y))
                continue;
            const QRect pixel(column, y, 1, 1);
            if (!parts.empty() && parts.back().right() >= column - gap)
                parts.back() |= pixel;
            else
                parts.push_back(pixel);
        }
    return parts;
}

// An icon's place: about square and at least 12 pixels a side (the expander's arrow that
// Plasma's tray moves aside, a program's name in GNOME's top bar are not).
bool IconLike(const QRect& part) {
    const int shorter = std::min(part.width(), part.height());
    const int longer = std::max(part.width(), part.height());
    return shorter >= 12 && longer * 2 <= shorter * 3;
}

// The bounding box of the changed pixels connected to `seed` (none if it did not change).
QRect ChangedAround(const QImage& before, const QImage& after, QPoint seed) {
    const auto changed = [&](QPoint p) {
        return after.rect().contains(p) && before.pixel(p) != after.pixel(p);
    };
    if (!changed(seed))
        return {};
    std::vector<bool> seen(static_cast<std::size_t>(after.width() * after.height()));
    const auto index = [&](QPoint p) {
        return static_cast<std::size_t>(p.y() * after.width() + p.x());
    };
    std::vector<QPoint> todo = {seed};
    seen[index(seed)] = true;
    QRect box(seed, QSize(1, 1));
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        box |= QRect(p, QSize(1, 1));
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint next = p + step;
            if (changed(next) && !seen[index(next)]) {
                seen[index(next)] = true;
                todo.push_back(next);
            }
        }
    }
    return box;
}

// Light text on a dark menu (GNOME Shell's) turned into dark text on light, for TextRows.
QImage DarkOnLight(QImage picture) {
    long long sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int column = 0; column < picture.width(); ++column)
            sum += qGray(picture.pixel(column, y));
    if (sum / std::max(1LL, 1LL * picture.width() * picture.height()) < 128)
        picture.invertPixels();
    return picture;
}

class ShellTest : public KestrimoTest {
protected:
    void SetUp() override {
        if (Desktop().empty())
            GTEST_SKIP() << "no desktop shell (run through scripts/e2e-env --desktop)";
    }
    // A shell's menu left open by a failed test would take the next test's first click.
    void TearDown() override {
        if (x.foreignMenu(-1) || (Desktop() == "gnome" && m_menuArea.isValid()) ||
            (WaylandMenu() && MenuShown()))
            input::Key("Escape");
        // Ended through its shutdown, which takes the icon away: GNOME's extension keeps the
        // icon of a killed program in the top bar.
        if (m_main != 0 && ::kill(app().pid(), SIGTERM) == 0)
            app().waitExit(5000ms);
        input::Move({x.screenSize().width() / 2, x.screenSize().height() - 1});
        if (m_icon)
            s_lastIcon = *m_icon;
        KestrimoTest::TearDown();
    }

    // A short command's standard output, or empty if it failed.
    std::string Output(const std::vector<std::string>& argv) {
        const std::string out = folder.work() + "/output.txt";
        Process command(
            {.argv = argv, .env = {}, .output = folder.work() + "/command.log", .stdoutFile = out});
        if (!command.waitExit(10000ms) || *command.status() != 0)
            return {};
        std::ifstream in(out, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Call(const std::string& service, const std::string& path,
                     const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"dbus-send", "--session", "--print-reply",
                                         "--dest=" + service, path};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Output(argv);
    }

    // The bus names of the items the host's watcher lists whose program is still on the bus
    // (GNOME's extension lists an item for some seconds after its program was killed).
    std::vector<std::string> Items() {
        std::vector<std::string> live;
        const std::string items =
            Call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                 {"org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                  "string:RegisteredStatusNotifierItems"});
        for (std::string item : Strings(items, "string ")) {
            // "SERVICE/PATH"; GNOME's extension writes "SERVICE@PATH".
            item = item.substr(0, item.find_first_of("/@"));
            if (Pid(item))
                live.push_back(item);
        }
        return live;
    }
    std::optional<int> Pid(const std::string& service) {
        const std::string owner =
            Call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                 {"org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + service});
        const auto at = owner.find("uint32 ");
        if (at == std::string::npos)
            return std::nullopt;
        return std::stoi(owner.substr(at + 7));
    }
    // The bus name of the program's item in the host's watcher, if the watcher lists it.
    std::optional<std::string> Item(int pid) {
        for (const std::string& item : Items())
            if (Pid(item) == pid)
                return item;
        return std::nullopt;
    }
    // The labels of the item's menu over DBusMenu, as the host reads them, separators as "-".
    std::vector<std::string> MenuLabels(const std::string& item) {
        const auto path = Strings(Call(item, "/StatusNotifierItem",
                                       {"org.freedesktop.DBus.Properties.Get",
                                        "string:org.kde.StatusNotifierItem", "string:Menu"}),
                                  "object path ");
        if (path.empty() || path[0] == "/NO_DBUSMENU")
            return {};
        const std::string layout =
            Call(item, path[0],
                 {"com.canonical.dbusmenu.GetLayout", "int32:0", "int32:-1", "array:string:"});
        // Each property's name comes before its value: "label" then the item's text, "type"
        // then "separator" for a separator.
        const std::vector<std::string> strings = Strings(layout, "string ");
        std::vector<std::string> labels;
        for (std::size_t i = 0; i + 1 < strings.size(); ++i) {
            if (strings[i] == "label") {
                labels.push_back(strings[i + 1]);
                ++i;
            } else if (strings[i] == "type" && strings[i + 1] == "separator") {
                labels.push_back("-");
                ++i;
            }
        }
        return labels;
    }

    // The panels: the screen's bands above and below the work area; for Plasma, the window
    // of its system tray applet on its own.
    std::vector<QRect> Panels() {
        if (const auto panel = PanelArea())
            return {*panel};
        if (Desktop() == "plasma") {
            const auto tray = x.findAnyWindow("System Tray");
            if (!tray)
                throw std::runtime_error("no window of Plasma's system tray");
            return {x.geometry(*tray)};
        }
        const auto area = x.workArea();
        if (!area)
            throw std::runtime_error("the desktop sets no _NET_WORKAREA");
        const QSize screen = x.screenSize();
        std::vector<QRect> bands;
        if (area->top() > 0)
            bands.emplace_back(0, 0, screen.width(), area->top());
        if (area->bottom() < screen.height() - 1)
            bands.emplace_back(0, area->bottom() + 1, screen.width(),
                               screen.height() - 1 - area->bottom());
        return bands;
    }
    std::vector<QImage> PanelPictures() {
        std::vector<QImage> pictures;
        for (const QRect& band : Panels())
            pictures.push_back(x.grab(band));
        return pictures;
    }

    // Starts the program and finds its icon in a panel: the rightmost icon-like part of what
    // changed there since the program started (GNOME's top bar also shows the focused
    // program's icon, at its left end).
    void Start() {
        // The icon of the program of an earlier test may still be going away: GNOME's
        // extension takes it off the top bar a while after the program has left the bus.
        // It is gone once its place looks as it did before the suite's first program.
        if (!s_bare)
            s_bare = x.grab(QRect(QPoint(), x.screenSize()));
        if (s_lastIcon) {
            const QRect place = *s_lastIcon;
            ASSERT_TRUE(WaitUntil([&] { return x.grab(place) == s_bare->copy(place); }, 10000ms))
                << "the icon of the earlier test's program stayed";
        }
        std::vector<std::string> items;
        ASSERT_TRUE(WaitUntil([&] { return (items = Items()).empty(); }, 10000ms))
            << "the watcher still lists " << items.front();
        std::vector<QImage> before = PanelPictures();
        auto since = std::chrono::steady_clock::now();
        const auto still = [&] {
            std::vector<QImage> now = PanelPictures();
            if (now != before) {
                before = std::move(now);
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since >= 300ms;
        };
        ASSERT_TRUE(WaitUntil(still, 10000ms)) << "the panels do not keep still";
        Launch();
        m_main = MainWindow();
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return (m_item = Item(app().pid())).has_value(); }, 20000ms))
            << "the host's watcher lists no item of the program";
        // Once the panels keep still: GNOME Shell may show the focused program's icon at its
        // top bar's left end a moment before the tray's.
        std::vector<QImage> last;
        auto lastChange = std::chrono::steady_clock::now();
        const auto found = [&] {
            const std::vector<QRect> bands = Panels();
            std::vector<QImage> now = PanelPictures();
            if (now.size() != before.size())
                return false;
            if (now != last) {
                last = now;
                lastChange = std::chrono::steady_clock::now();
            }
            if (std::chrono::steady_clock::now() - lastChange < 300ms)
                return false;
            m_icon.reset();
            for (std::size_t band = 0; band < bands.size(); ++band)
                for (const QRect& part : ChangedParts(before[band], now[band]))
                    if (IconLike(part))
                        m_icon = part.translated(bands[band].topLeft());
            return m_icon.has_value();
        };
        ASSERT_TRUE(WaitUntil(found, 20000ms)) << "no icon appeared in the panels";
        m_iconPicture = x.grab(*m_icon);
    }
    WindowId main() const { return m_main; }
    QPoint Icon() const { return m_icon->center(); }
    bool Shown() { return x.viewable(m_main) && x.wmState(m_main) == 1; }
    // The icon's own way to show the window, once it is shown: a double click under GNOME's
    // extension, whose single click opens the menu; a click elsewhere.
    bool ShowByIcon() {
        input::Click(Icon(), 1, Desktop() == "gnome" ? 2 : 1);
        if (!WaitUntil([&] { return Shown(); }))
            return false;
        // The first click of the two opens the shell's menu; the second closes it again only
        // if the shell has opened it by then, which under load it may not have. A player then
        // closes it with Esc (the shell holds the keyboard while it is open), and again if the
        // shell opened it only after that Esc.
        if (Desktop() == "gnome") {
            const auto closed = [&] { return !x.pointerGrabbed(); };
            for (int esc = 0; esc < 3 && !WaitUntil(closed, 1000ms); ++esc)
                input::Key("Escape");
            if (!WaitUntil(closed))
                throw std::runtime_error("the shell's menu stayed open after the double click");
        }
        return true;
    }

    // A right click on the icon; the rows of the shell's menu it opens, top to bottom.
    std::vector<QRect> PopUp() {
        if (!WaitUntil([&] { return !x.pointerGrabbed(); }))
            throw std::runtime_error("the pointer stayed grabbed");
        const QImage screen = x.grab(QRect(QPoint(), x.screenSize()));
        input::Click(Icon(), 3);
        m_menuArea = MenuArea(screen);
        std::vector<QRect> rows;
        WaitUntil([&] {
            rows = TextRows(DarkOnLight(x.grab(m_menuArea)));
            return rows.size() == kPopUpItems;
        });
        if (rows.size() != kPopUpItems)
            throw std::runtime_error("the menu shows " + std::to_string(rows.size()) +
                                     " rows of text, not " + std::to_string(kPopUpItems));
        for (QRect& row : rows)
            row.translate(m_menuArea.topLeft());
        return rows;
    }
    // Whether the shell's menu that PopUp opened is still on the screen: its window, or for a
    // Wayland client's menu, which X does not know, its rows of text where it showed them.
    bool MenuShown() {
        if (!WaylandMenu())
            return x.foreignMenu(app().pid()).has_value();
        return m_menuArea.isValid() &&
               TextRows(DarkOnLight(x.grab(m_menuArea))).size() == kPopUpItems;
    }
    void Choose(const std::vector<QRect>& rows, int item) {
        const QRect row = rows[static_cast<std::size_t>(item)];
        // As a hand moves: onto the item, then the click.
        input::Move(row.center() - QPoint(0, 2));
        input::Click(row.center());
        const auto closed = [&] {
            return !x.foreignMenu(app().pid()) && !x.openMenu(app().pid()) && !x.pointerGrabbed();
        };
        if (!WaitUntil(closed))
            throw std::runtime_error("the menu stayed open after a click on an item");
    }
    WindowId ViewableWindow(const std::string& title) {
        const auto window = x.waitForWindow(app().pid(), title);
        if (!window)
            throw std::runtime_error("no window titled \"" + title + "\"");
        return *window;
    }
    // The icon left the panels: the watcher no longer lists it, and the picture where it was
    // is no longer the icon's.
    bool IconGone(int pid) { return !Item(pid) && x.grab(*m_icon) != m_iconPicture; }

    std::optional<std::string> m_item;

private:
    // Plasma's tray in a Wayland session is a Wayland client, and so is its menu.
    static bool WaylandMenu() { return Desktop() != "gnome" && !WaylandCompositor().empty(); }
    // Where the shell's menu is: its window where it has one (XFCE's panel and Plasma draw it
    // in a window of their own), else what changed on the screen below the panel (GNOME
    // Shell draws it in its own stage), or, for a Wayland client's menu, around the icon.
    QRect MenuArea(const QImage& before) {
        if (WaylandMenu())
            return ChangedNear(before, Icon());
        std::optional<WindowId> menu;
        if (Desktop() != "gnome") {
            if (!WaitUntil([&] { return (menu = x.foreignMenu(app().pid())).has_value(); }))
                throw std::runtime_error("no menu of the shell opened");
            return x.geometry(*menu);
        }
        // The menu hangs below the icon: the changed pixels joined to the one under it (the
        // window behind may change too, as the program raises it).
        const QPoint seed(Icon().x(), x.workArea()->top() + 8);
        return Settled([&](const QImage& now) { return ChangedAround(before, now, seed); });
    }
    // A menu opened at `click`, on whichever side of it there is room: the largest box of
    // changed pixels around a point a little off it diagonally.
    QRect ChangedNear(const QImage& before, QPoint click) {
        return Settled([&](const QImage& now) {
            QRect largest;
            for (const QPoint side : {QPoint(1, 1), QPoint(1, -1), QPoint(-1, 1), QPoint(-1, -1)}) {
                const QRect box = ChangedAround(before, now, click + side * 12);
                if (box.width() * box.height() > largest.width() * largest.height())
                    largest = box;
            }
            return largest;
        });
    }
    // The box that `boxOf` finds on the screen once it has kept still: from one look to the
    // next, or for 300 ms in a nested compositor's window, which may show a menu half drawn
    // for a moment.
    QRect Settled(const std::function<QRect(const QImage&)>& boxOf) {
        QRect changed;
        auto since = std::chrono::steady_clock::now();
        const QRect screen(QPoint(), x.screenSize());
        WaitUntil([&] {
            const QRect box = boxOf(x.grab(screen));
            if (box != changed) {
                changed = box;
                since = std::chrono::steady_clock::now();
            }
            const Millis still = WaylandCompositor().empty() ? 1ms : 300ms;
            return !box.isEmpty() && std::chrono::steady_clock::now() - since >= still;
        });
        if (changed.isEmpty())
            throw std::runtime_error("no menu of the shell opened");
        return changed;
    }

    WindowId m_main = 0;
    std::optional<QRect> m_icon;
    QRect m_menuArea;
    QImage m_iconPicture;
    // The screen before the suite's first program, and where the last program's icon was.
    static inline std::optional<QImage> s_bare;
    static inline std::optional<QRect> s_lastIcon;
};

// The icon in the panel, its menu as the shell shows it, "Cacher" and the icon's click.
TEST_F(ShellTest, TheIconsMenuHidesTheWindowAndTheIconShowsItAgain) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> expected = kPopUpLabels;
    expected.insert(expected.begin() + kAPropos, "-");
    EXPECT_EQ(MenuLabels(*m_item), expected) << "the menu the item offers over DBusMenu";

    Choose(PopUp(), kCacher);
    EXPECT_TRUE(WaitUntil([&] { return !x.viewable(main()); })) << "Cacher left it shown";
    EXPECT_TRUE(ShowByIcon()) << "the icon's click did not show it: viewable " << x.viewable(main())
                              << ", WM_STATE " << x.wmState(main()).value_or(0);
}

// While the Hall of Fame is open the menu still answers, and "Quitter" ends the program,
// the Hall of Fame with it, and takes the icon away.
TEST_F(ShellTest, TheMenuAnswersWhileTheHallOfFameIsOpenAndQuitterEndsTheProgram) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main()); }));
    Choose(MenuRows(OpenMainMenu(), kMainMenuItems), static_cast<int>(kMainMenuMontrerScores));
    const WindowId scores = ViewableWindow(kHallOfFame);
    const int pid = app().pid();

    Choose(PopUp(), kCacher);
    EXPECT_TRUE(WaitUntil([&] { return !x.viewable(main()); })) << "Cacher did not run";
    EXPECT_TRUE(ShowByIcon()) << "the icon's click did not show it";
    // KWin minimises it with the window, and brings it back a moment after the window (on
    // X11 too, once the window no longer takes the focus as the shell's menu opens).
    EXPECT_TRUE(WaitUntil([&] { return x.viewable(scores); })) << "the Hall of Fame went away";

    Choose(PopUp(), kQuitter);
    ASSERT_TRUE(app().waitExit(5000ms)) << "still running after Quitter";
    const int status = *app().status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
    EXPECT_TRUE(WaitUntil([&] { return IconGone(pid); })) << "the icon stayed in the panel";
}

// The shell's menu closes as it loses the keyboard: KWin gives the focus to a window that asks
// for it (Plasma on Wayland closed the menu so, at once). Opening the menu leaves the game where
// it is. The shell shows its menu only once the program has answered its "about to show", so a
// request the program made then has reached the window manager before the menu is on the screen
// (PopUp waits until the menu has kept still a while, which the one KWin closed at once did not).
TEST_F(ShellTest, TheShellsMenuStaysOpenAndTheGameTakesNoFocusFromIt) {
    if (Desktop() != "plasma")
        GTEST_SKIP() << "measured in Plasma's tray";
    Start();
    ASSERT_FALSE(HasFatalFailure());
    PopUp();
    EXPECT_TRUE(MenuShown()) << "the shell's menu closed";
    const auto active = x.activeWindow();
    EXPECT_NE(active, std::optional<WindowId>(main()))
        << "the game took the focus from the shell's menu";
}

} // namespace
} // namespace e2e
