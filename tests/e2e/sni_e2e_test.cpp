// The tray icon over D-Bus (StatusNotifierItem), as KDE Plasma, GNOME's AppIndicator extension
// and XFCE's panel host it: a private session bus with a small watcher, the program's item
// registered there, its title and tip, and its two calls, while a dialog is open: ContextMenu
// opens the pop-up menu, Activate shows the hidden window.

#include "kestrimo_fixture.h"

#include <fstream>
#include <sstream>

namespace e2e {
namespace {

// The tray's pop-up menu, top to bottom, without its separator.
constexpr std::size_t kPopUpItems = 6;
constexpr int kCacher = 2;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class StatusNotifierTest : public KestrimoTest {
protected:
    // A session bus of the test's own, and the watcher on it.
    void StartBus() {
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
            Process::Options{.argv = {KESTRIMO_E2E_SNI_WATCHER},
                             .env = {{"DBUS_SESSION_BUS_ADDRESS", m_address}},
                             .output = folder.work() + "/watcher.log",
                             .stdoutFile = m_watcherOutput});
        ASSERT_TRUE(WaitUntil([&] { return ReadAll(m_watcherOutput).starts_with("ready\n"); }))
            << "the watcher did not start: " << ReadAll(folder.work() + "/watcher.log");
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
    // dbus-send to the item: its reply as printed, or empty if the call failed.
    std::string Call(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"dbus-send", "--session", "--print-reply",
                                         "--dest=" + *m_item, "/StatusNotifierItem"};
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

    std::optional<std::string> m_item;

private:
    std::unique_ptr<Process> m_bus, m_watcher;
    std::string m_address, m_watcherOutput;
};

TEST_F(StatusNotifierTest, TheIconIsAnItemOnTheBusWithItsMenuAndItsActivation) {
    StartBus();
    ASSERT_FALSE(HasFatalFailure());
    Launch(std::nullopt, OnTheBus());
    const WindowId main = MainWindow();
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return (m_item = Registered()).has_value(); }))
        << "the program registered no item with the watcher";

    EXPECT_NE(Property("Title").find("\"Kestrimo\""), std::string::npos) << Property("Title");
    EXPECT_NE(Property("ToolTip").find("\"Kestrimo!\""), std::string::npos) << Property("ToolTip");

    // All of it while a dialog of the window is open: the mine-count prompt.
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main); }));
    input::Key("ctrl+b");
    const auto prompt = x.waitForWindow(app().pid(), "Personalisation");
    ASSERT_TRUE(prompt.has_value()) << "Ctrl+B opened no prompt";

    // ContextMenu opens PM1 at the pointer; its "Cacher" hides the window.
    ASSERT_NE(Call({"org.kde.StatusNotifierItem.ContextMenu", "int32:600", "int32:400"}), "");
    const WindowId menu = WaitForMenu();
    const std::vector<QRect> rows = MenuRows(menu, kPopUpItems);
    ASSERT_EQ(rows.size(), kPopUpItems);
    // The pointer goes to the item as a hand moves it, in small steps, and the click waits for
    // the item to light up. A menu that Qt 6.8 opens before the program has seen the pointer
    // move takes it as still until more than six motions have come (QMenu's "has the mouse
    // moved"), and a press before that closes the menu; Qt 6.4 measures from where it opened.
    const QImage unlit = x.grab(rows[kCacher]);
    const QPoint from = x.geometry(menu).topLeft(), to = rows[kCacher].center();
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step)
        input::Move(from + (to - from) * step / kSteps);
    ASSERT_TRUE(WaitUntil([&] { return x.grab(rows[kCacher]) != unlit; }))
        << "Cacher never lit up under the pointer";
    input::Click(to);
    ASSERT_TRUE(WaitUntil([&] { return !x.viewable(main); })) << "Cacher did not hide it";

    // Activate, as a left click on the panel's icon, shows it again.
    ASSERT_NE(Call({"org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0"}), "");
    EXPECT_TRUE(WaitUntil([&] { return x.viewable(main) && x.wmState(main) == 1; }))
        << "Activate did not show the window";
    EXPECT_TRUE(x.viewable(*prompt)) << "the prompt went away";
}

} // namespace
} // namespace e2e
