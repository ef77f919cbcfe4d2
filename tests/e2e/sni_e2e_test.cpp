// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tray icon over D-Bus (StatusNotifierItem), as KDE Plasma, GNOME's AppIndicator extension
// and XFCE's panel host it: a private session bus with a small watcher, the program's item
// registered there, its title and tip, and its calls, while a dialog is open: ContextMenu
// opens the pop-up menu, Activate shows the hidden window, and the menu published over
// DBusMenu, which the hosts draw themselves, runs its commands.

#include "e2e/harness/kestrimo_fixture.h"

#include <fstream>
#include <sstream>

namespace e2e {
namespace {

// The tray's pop-up menu, top to bottom, without its separator.
constexpr std::size_t kPopUpItems = 6;
constexpr std::size_t kCacher = 2;
constexpr std::size_t kQuitter = 5;

// One item of a published menu: its id and its label, or "-" for a separator.
struct MenuItem {
    int id = 0;
    std::string label;
    bool operator==(const MenuItem&) const = default;
};

// The items under the root of a DBusMenu layout as dbus-send prints it: each item's struct
// opens with its id, then its properties, label and type among them.
std::vector<MenuItem> ParseLayout(const std::string& printed) {
    std::vector<MenuItem> items;
    std::istringstream lines(printed);
    std::string line, previous;
    const auto quoted = [](const std::string& l) {
        const auto from = l.find('"'), to = l.rfind('"');
        return from == to ? std::string() : l.substr(from + 1, to - from - 1);
    };
    while (std::getline(lines, line)) {
        const auto at = line.find("int32 ");
        if (previous.find("struct {") != std::string::npos && at != std::string::npos) {
            const int id = std::stoi(line.substr(at + 6));
            if (id != 0)
                items.push_back({id, {}});
        } else if (!items.empty() && previous.find("string \"label\"") != std::string::npos) {
            items.back().label = quoted(line);
        } else if (!items.empty() && previous.find("string \"type\"") != std::string::npos &&
                   quoted(line) == "separator") {
            items.back().label = "-";
        }
        previous = line;
    }
    return items;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class StatusNotifierTest : public KestrimoTest {
protected:
    // A session bus of the test's own, and the watcher on it.
    void StartBus(std::vector<std::string> watcherOptions = {}) {
        const std::string addressFile = folder.work() + "/bus.address";
        m_bus = std::make_unique<Process>(Process::Options{
            .argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
            .env = {},
            .output = folder.work() + "/bus.log",
            .stdoutFile = addressFile});
        ASSERT_TRUE(WaitUntil([&] {
            m_address = ReadAll(addressFile);
            return m_address.find('\n') != std::string::npos;
        })) << "dbus-daemon gave no address";
        m_address.resize(m_address.find('\n'));

        m_watcherOutput = folder.work() + "/watcher.out";
        m_watcher = std::make_unique<Process>(
            Process::Options{.argv = WatcherArgv(std::move(watcherOptions)),
                             .env = {{"DBUS_SESSION_BUS_ADDRESS", m_address}},
                             .output = folder.work() + "/watcher.log",
                             .stdoutFile = m_watcherOutput});
        ASSERT_TRUE(WaitUntil([&] { return ReadAll(m_watcherOutput).starts_with("ready\n"); }))
            << "the watcher did not start: " << ReadAll(folder.work() + "/watcher.log");
    }
    static std::vector<std::string> WatcherArgv(std::vector<std::string> options) {
        options.insert(options.begin(), KESTRIMO_E2E_SNI_WATCHER);
        return options;
    }
    LaunchOptions OnTheBus() const {
        LaunchOptions how;
        how.env = {{"DBUS_SESSION_BUS_ADDRESS", m_address}};
        return how;
    }
    // The service of the item the program registered with the watcher.
    std::optional<std::string> Registered() {
        const std::string output = ReadAll(m_watcherOutput);
        const std::string mark = "registered ";
        const auto at = output.find(mark);
        if (at == std::string::npos || output.find('\n', at) == std::string::npos)
            return std::nullopt;
        const auto from = at + mark.size();
        return output.substr(from, output.find('\n', at) - from);
    }
    // dbus-send to the item's object at `path`: its reply as printed, or empty if the call
    // failed.
    std::string Call(const std::vector<std::string>& arguments,
                     const std::string& path = "/StatusNotifierItem") {
        std::vector<std::string> argv = {"dbus-send", "--session", "--print-reply",
                                         "--dest=" + *m_item, path};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const std::string reply = folder.work() + "/reply.txt";
        Process call({.argv = argv,
                      .env = {{"DBUS_SESSION_BUS_ADDRESS", m_address}},
                      .output = folder.work() + "/dbus-send.log",
                      .stdoutFile = reply});
        if (!call.waitExit(10000ms) || *call.status() != 0)
            return {};
        return ReadAll(reply);
    }
    std::string Property(const std::string& name) {
        return Call({"org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierItem",
                     "string:" + name});
    }

    // The item's menu as a host reads it: ready once the program has registered the item.
    std::vector<MenuItem> PublishedMenu() {
        return ParseLayout(
            Call({"com.canonical.dbusmenu.GetLayout", "int32:0", "int32:-1", "array:string:"},
                 kMenuPath));
    }
    // A host's click on an item of the published menu.
    bool Click(const MenuItem& item) {
        return !Call({"com.canonical.dbusmenu.Event", "int32:" + std::to_string(item.id),
                      "string:clicked", "variant:int32:0", "uint32:0"},
                     kMenuPath)
                    .empty();
    }
    static constexpr const char* kMenuPath = "/MenuBar";

    // The bus, the watcher, and the program on them, its board drawn and its item registered.
    void StartWithItem() {
        StartBus();
        ASSERT_FALSE(HasFatalFailure());
        Launch(std::nullopt, OnTheBus());
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return (m_item = Registered()).has_value(); }))
            << "the program registered no item with the watcher";
    }

    // The pointer goes to the item of the program's open menu as a hand moves it, in small
    // steps, and the click waits for the item to light up. A menu that Qt 6.8 opens before the
    // program has seen the pointer move takes it as still until more than six motions have come
    // (QMenu's "has the mouse moved"), and a press before that closes the menu; Qt 6.4 measures
    // from where it opened.
    void ChooseInMenu(WindowId menu, std::size_t item) {
        const std::vector<QRect> rows = MenuRows(menu, kPopUpItems);
        ASSERT_EQ(rows.size(), kPopUpItems);
        const QImage unlit = x.grab(rows[item]);
        const QPoint from = x.geometry(menu).topLeft(), to = rows[item].center();
        constexpr int kSteps = 12;
        for (int step = 1; step <= kSteps; ++step)
            input::Move(from + (to - from) * step / kSteps);
        ASSERT_TRUE(WaitUntil([&] { return x.grab(rows[item]) != unlit; }))
            << "item " << item << " never lit up under the pointer";
        input::Click(to);
    }

    std::optional<std::string> m_item;
    std::string m_address;

private:
    std::unique_ptr<Process> m_bus, m_watcher;
    std::string m_watcherOutput;
};

TEST_F(StatusNotifierTest, TheIconIsAnItemOnTheBusWithItsMenuAndItsActivation) {
    StartWithItem();
    ASSERT_FALSE(HasFatalFailure());
    const WindowId main = MainWindow();

    EXPECT_NE(Property("Title").find("\"Kestrimo\""), std::string::npos) << Property("Title");
    EXPECT_NE(Property("ToolTip").find("\"Kestrimo!\""), std::string::npos) << Property("ToolTip");

    // All of it while a dialog of the window is open: the mine-count prompt.
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main); }));
    input::Key("ctrl+b");
    const auto prompt = x.waitForWindow(app().pid(), "Personalisation");
    ASSERT_TRUE(prompt.has_value()) << "Ctrl+B opened no prompt";

    // ContextMenu opens PM1; its "Cacher" hides the window.
    ASSERT_NE(Call({"org.kde.StatusNotifierItem.ContextMenu", "int32:600", "int32:400"}), "");
    ChooseInMenu(WaitForMenu(), kCacher);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return !x.viewable(main); })) << "Cacher did not hide it";

    // Activate, as a left click on the panel's icon, shows it again.
    ASSERT_NE(Call({"org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0"}), "");
    EXPECT_TRUE(WaitUntil([&] { return x.viewable(main) && x.wmState(main) == 1; }))
        << "Activate did not show the window";
    EXPECT_TRUE(x.viewable(*prompt)) << "the prompt went away";
}

// GNOME's AppIndicator extension, XFCE's panel and Plasma never call ContextMenu: they draw the
// menu the item publishes. It is the pop-up menu, item for item; opening it leaves the keyboard
// where it was, and its commands run while a dialog of the window is open.
TEST_F(StatusNotifierTest, ThePopUpMenuIsPublishedForTheHostToDraw) {
    StartWithItem();
    ASSERT_FALSE(HasFatalFailure());
    const WindowId main = MainWindow();

    EXPECT_NE(Property("Menu").find(kMenuPath), std::string::npos) << Property("Menu");
    const std::vector<MenuItem> menu = PublishedMenu();
    std::vector<std::string> labels;
    for (const MenuItem& item : menu)
        labels.push_back(item.label);
    ASSERT_EQ(labels, (std::vector<std::string>{"Minimiser", "Recommencer", "Cacher", "Afficher",
                                                "-", "A Propos", "Quitter"}));
    const MenuItem cacher = menu[2], afficher = menu[3], quitter = menu[6];

    // Another window has the keyboard; the host's "about to show" leaves it there, as the
    // host's menu needs it. Once the program has answered a later call, and the window manager
    // has handled all that came before a request of the test's, the keyboard would have moved.
    {
        Process other({.argv = {"xev", "-name", "kestrimo-e2e-other"},
                       .env = {},
                       .output = folder.work() + "/xev.log",
                       .stdoutFile = "/dev/null"});
        const auto otherWindow = x.waitForWindow(XSession::kAnyProcess, "kestrimo-e2e-other");
        ASSERT_TRUE(otherWindow.has_value()) << "xev opened no window";
        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(*otherWindow); }));
        ASSERT_NE(Call({"com.canonical.dbusmenu.AboutToShow", "int32:0"}, kMenuPath), "");
        ASSERT_FALSE(PublishedMenu().empty());
        ASSERT_TRUE(x.windowManagerRoundTrip()) << "the window manager did not answer";
        EXPECT_TRUE(x.hasFocus(*otherWindow)) << "the host's menu lost the keyboard to the game";
    }

    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main); }));
    input::Key("ctrl+b");
    const auto prompt = x.waitForWindow(app().pid(), "Personalisation");
    ASSERT_TRUE(prompt.has_value()) << "Ctrl+B opened no prompt";

    ASSERT_TRUE(Click(cacher));
    EXPECT_TRUE(WaitUntil([&] { return !x.viewable(main); })) << "Cacher did not hide it";
    ASSERT_TRUE(Click(afficher));
    EXPECT_TRUE(WaitUntil([&] { return x.viewable(main) && x.wmState(main) == 1; }))
        << "Afficher did not show it";
    EXPECT_TRUE(x.viewable(*prompt)) << "the prompt went away";

    ASSERT_TRUE(Click(quitter));
    ASSERT_TRUE(app().waitExit(5000ms)) << "Quitter left the program running";
    EXPECT_EQ(*app().status(), 0);
}

// swaybar and keyboard-driven panels ask the item to open its menu at a place of theirs; on a
// Wayland desktop the X pointer is stale over their panel. PM1 opens with its corner there, or
// at the pointer where the host gives no place, and "Quitter" in it ends the program.
struct ContextMenuCase {
    const char* name;
    QPoint asked;
    bool atPointer;
    friend void PrintTo(const ContextMenuCase& c, std::ostream* out) { *out << c.name; }
};

class ContextMenuTest : public StatusNotifierTest,
                        public testing::WithParamInterface<ContextMenuCase> {};

TEST_P(ContextMenuTest, PM1OpensWhereTheHostAsksAndQuitterEndsTheProgram) {
    StartWithItem();
    ASSERT_FALSE(HasFatalFailure());
    const ContextMenuCase& c = GetParam();
    const QPoint pointer(40, 40); // far from where the host asks
    input::Move(pointer);

    ASSERT_NE(
        Call({"org.kde.StatusNotifierItem.ContextMenu", "int32:" + std::to_string(c.asked.x()),
              "int32:" + std::to_string(c.asked.y())}),
        "");
    const WindowId menu = WaitForMenu();
    const QPoint corner = x.geometry(menu).topLeft(), expected = c.atPointer ? pointer : c.asked;
    EXPECT_EQ(corner, expected) << "the menu opened at " << corner.x() << "," << corner.y()
                                << ", not " << expected.x() << "," << expected.y();

    ChooseInMenu(menu, kQuitter);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app().waitExit(5000ms)) << "Quitter left the program running";
    EXPECT_EQ(*app().status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ContextMenuTest,
    testing::Values(ContextMenuCase{"AtThePlaceGiven", {700, 500}, false},
                    ContextMenuCase{"AtThePointerWithoutAPlace", {0, 0}, true}),
    [](const testing::TestParamInfo<ContextMenuCase>& info) { return info.param.name; });

// Plasma's global menu and Unity own a registrar on the bus; Qt would then take the menu bar
// out of the window and the board would rise into its place.
TEST_F(StatusNotifierTest, TheMenuBarStaysInTheWindowBesideAGlobalMenu) {
    StartBus({"--global-menu"});
    ASSERT_FALSE(HasFatalFailure());
    Launch(std::nullopt, OnTheBus());
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(boardInWindow(), QPoint(21, 95));
    const WindowId menu = OpenMainMenu();
    EXPECT_EQ(MenuRows(menu, 9).size(), 9u); // the main menu, with its nine items
}

} // namespace
} // namespace e2e
