// The tray icon in a real XEmbed tray host (trayer, under scripts/e2e-env --tray): its pop-up
// menu, hiding and showing the main window, and the icon's end with the program.

#include "kestrimo_fixture.h"

#include <sys/wait.h>

#include <functional>

namespace e2e {
namespace {

constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

// The tray's pop-up menu, top to bottom, without its separator.
enum PopUpItem { kMinimiser, kRecommencer, kCacher, kAfficher, kAPropos, kQuitter, kPopUpItems };
// The menu bar's "Menu", top to bottom, without its separators.
constexpr std::size_t kMainMenuItems = 9;
constexpr std::size_t kMainMenuQuitter = 8;

class TrayTest : public KestrimoTest {
protected:
    void Start() {
        Launch();
        m_main = MainWindow();
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return (m_icon = x.trayIcon(app().pid())).has_value(); }))
            << "no icon of the program in the tray host (run through scripts/e2e-env --tray)";
    }
    WindowId main() const { return m_main; }
    QPoint Icon() { return x.geometry(*m_icon).center(); }
    bool IconGone(int pid) { return !x.trayIcon(pid).has_value(); }
    bool Shown() { return x.viewable(m_main) && x.wmState(m_main) == kNormalState; }

    // A right press on the icon; the rows of the menu it opens.
    std::vector<QRect> PopUp() {
        input::Click(Icon(), 3);
        return MenuRows(WaitForMenu(), kPopUpItems);
    }
    // How heavy each item's text is: a bold caption holds more dark pixels.
    std::vector<int> Weights(const std::vector<QRect>& rows) {
        std::vector<int> weights;
        for (const QRect& row : rows)
            weights.push_back(DarkPixels(x.grab(row), QRect(QPoint(), row.size())));
        return weights;
    }
    void Choose(const std::vector<QRect>& rows, int item) {
        input::Click(rows[static_cast<std::size_t>(item)].center());
        if (!WaitUntil([&] { return !x.openMenu(app().pid()); }))
            throw std::runtime_error("the menu stayed open after a click on an item");
    }
    // A click on the empty desktop closes the menu and reaches no window.
    void Dismiss() {
        input::Click({20, x.screenSize().height() - 20});
        if (!WaitUntil([&] { return !x.openMenu(app().pid()); }))
            throw std::runtime_error("the menu stayed open after a click beside it");
    }

private:
    WindowId m_main = 0;
    std::optional<WindowId> m_icon;
};

TEST_F(TrayTest, RightPressOpensThePopUpWithCacherInBoldAndCacherHidesTheWindow) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<QRect> rows = PopUp();
    const std::vector<int> atStart = Weights(rows);

    Choose(rows, kCacher);
    EXPECT_TRUE(WaitUntil([&] { return !x.viewable(main()); })) << "Cacher left the window shown";

    const std::vector<int> hidden = Weights(PopUp());
    Dismiss();
    // The same captions in both menus: only the default item's weight changes.
    EXPECT_GT(atStart[kCacher], hidden[kCacher]) << "Cacher is not the bold item at start";
    EXPECT_GT(hidden[kAfficher], atStart[kAfficher]) << "Afficher is not bold after Cacher";
    for (int item : {kMinimiser, kRecommencer, kAPropos, kQuitter})
        EXPECT_EQ(atStart[static_cast<std::size_t>(item)], hidden[static_cast<std::size_t>(item)])
            << "item " << item << " changed";
    EXPECT_FALSE(x.viewable(main())) << "the pop-up menu showed the window";
}

TEST_F(TrayTest, LeftPressShowsTheHiddenWindowAndLeavesAfficherTheBoldItem) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<QRect> rows = PopUp();
    const std::vector<int> cacherBold = Weights(rows);
    Choose(rows, kCacher);
    ASSERT_TRUE(WaitUntil([&] { return !x.viewable(main()); }));

    input::Click(Icon(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Shown(); }))
        << "after a left press on the icon: viewable " << x.viewable(main()) << ", WM_STATE "
        << x.wmState(main()).value_or(0);

    rows = PopUp();
    EXPECT_GT(Weights(rows)[kAfficher], cacherBold[kAfficher])
        << "the left press moved the bold item back to Cacher";
    Choose(rows, kAfficher);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Weights(PopUp()), cacherBold) << "Afficher did not make Cacher the bold item";
    Dismiss();
}

TEST_F(TrayTest, LeftPressShowsTheWindowAfterAMinimiseTheWindowManagerUndid) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main()); }));
    input::Key("F2");
    ASSERT_TRUE(WaitUntil([&] { return x.wmState(main()) == kIconicState; })) << "F2";
    // What a taskbar does: _NET_ACTIVE_WINDOW to the window manager.
    ASSERT_EQ(RunCommand({"xdotool", "windowactivate", std::to_string(main())}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Shown(); })) << "the window manager did not restore it";

    Choose(PopUp(), kCacher);
    ASSERT_TRUE(WaitUntil([&] { return !x.viewable(main()); })) << "Cacher";

    input::Click(Icon(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Shown(); }))
        << "after a left press on the icon: viewable " << x.viewable(main()) << ", WM_STATE "
        << x.wmState(main()).value_or(0);
}

TEST_F(TrayTest, CtrlQQuitterAndEscEndTheProgramAndTakeTheIconAway) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Ctrl+Q", [] { input::Key("ctrl+q"); }},
        {"Quitter under Menu",
         [this] {
             Choose(MenuRows(OpenMainMenu(), kMainMenuItems), static_cast<int>(kMainMenuQuitter));
         }},
        {"Quitter in the tray's menu", [this] { Choose(PopUp(), kQuitter); }},
        {"Esc", [] { input::Key("Escape"); }},
    };
    for (const auto& [name, quit] : ways) {
        Start();
        ASSERT_FALSE(HasFatalFailure()) << name;
        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main()); })) << name;
        const int pid = app().pid();

        quit();
        ASSERT_TRUE(app().waitExit(5000ms)) << "still running after " << name;
        const int status = *app().status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << name << ": " << DescribeStatus(status);
        EXPECT_TRUE(WaitUntil([&] { return IconGone(pid); })) << "the icon stayed after " << name;
    }
}

} // namespace
} // namespace e2e
