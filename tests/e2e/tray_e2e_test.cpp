// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tray icon in a real XEmbed tray host (trayer, under scripts/e2e-env --tray): its pop-up
// menu, hiding and showing the main window, the icon while a dialog is open, and the icon's
// end with the program, whichever way it ends.

#include "e2e/harness/kestrimo_fixture.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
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
constexpr std::size_t kMainMenuMontrerScores = 6;
constexpr std::size_t kMainMenuEffacerScores = 7;
constexpr std::size_t kMainMenuQuitter = 8;

// At this instant the second game, with one mine, is won by one press on a 0 cell.
const FrozenTime kFrozen{"2001-06-15 12:34:59"};
const std::string kHallOfFame = std::string(26, ' ') + "Kestrimo  Hall Of Fame";

// The width of a title's words (its padding blanks aside) in bold DejaVu Sans, 11 points, which
// stands in for "Cantarell Bold 11" of GNOME's title bars: the largest of the common desktops.
int TitleWidth(const std::string& title) {
    // Fonts need an application object; an offscreen one stays for the rest of the run.
    static int argc = 3;
    static char* argv[] = {const_cast<char*>("e2e"), const_cast<char*>("-platform"),
                           const_cast<char*>("offscreen"), nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(title).trimmed());
}

// Two pictures of the pop-up menu's same captions: the bold item went from `from` to `to`,
// and the others weigh the same.
bool BoldMoved(const std::vector<int>& before, const std::vector<int>& after, int from, int to) {
    for (std::size_t item = 0; item < before.size(); ++item)
        if (static_cast<int>(item) != from && static_cast<int>(item) != to &&
            before[item] != after[item])
            return false;
    return after[static_cast<std::size_t>(from)] < before[static_cast<std::size_t>(from)] &&
           after[static_cast<std::size_t>(to)] > before[static_cast<std::size_t>(to)];
}

// Public: the tables of cases below drive it through functions of their own.
class TrayTest : public KestrimoTest {
public:
    using KestrimoTest::Answer;
    using KestrimoTest::Dialog;
    using KestrimoTest::InClientArea;
    using KestrimoTest::PressCell;

    void Start(const std::optional<FrozenTime>& frozen = std::nullopt) {
        Launch(frozen);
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
        if (!WaitUntil([&] { return !x.pointerGrabbed(); }))
            throw std::runtime_error("the pointer stayed grabbed");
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
    // The weights once they are as `expected` says, or as last seen. A menu shown again may
    // show its last showing's picture for a moment, then nothing, before its own: mutter 48
    // composites it so.
    std::vector<int> Weights(const std::vector<QRect>& rows,
                             const std::function<bool(const std::vector<int>&)>& expected) {
        std::vector<int> weights;
        WaitUntil([&] { return expected(weights = Weights(rows)); });
        return weights;
    }
    void Choose(const std::vector<QRect>& rows, int item) {
        input::Click(rows[static_cast<std::size_t>(item)].center());
        // The menu lets the pointer go a moment after it closes.
        if (!WaitUntil([&] { return !x.openMenu(app().pid()) && !x.pointerGrabbed(); }))
            throw std::runtime_error("the menu stayed open after a click on an item");
    }
    void ChooseFromMainMenu(std::size_t item) {
        Choose(MenuRows(OpenMainMenu(), kMainMenuItems), static_cast<int>(item));
    }
    // A window of the program with this title, once it is viewable.
    WindowId ViewableWindow(const std::string& title) {
        const auto dialog = x.waitForWindow(app().pid(), title);
        if (!dialog)
            throw std::runtime_error("no window titled \"" + title + "\"");
        return *dialog;
    }
    // The program's samples on the sound server, named after its process.
    bool HasSamples(int pid) {
        return RunCommand({"sh", "-c",
                           "pactl list short samples | grep -q kestrimo-" + std::to_string(pid) +
                               "-"}) == 0;
    }
    std::string ScoreBytes() const {
        std::ifstream in(folder.path() + "/KestrimoInI.txt", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Esc closes the menu. (A click on the bare desktop would too, but at times it crashes
    // mutter 48, in clutter_stage_process_event.)
    void Dismiss() {
        input::Key("Escape");
        if (!WaitUntil([&] { return !x.openMenu(app().pid()); }))
            throw std::runtime_error("the menu stayed open after Esc");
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

    // The same captions in both menus: only the default item's weight changes.
    const auto afficherBold = [&](const std::vector<int>& w) {
        return BoldMoved(atStart, w, kCacher, kAfficher);
    };
    const std::vector<int> hidden = Weights(PopUp(), afficherBold);
    Dismiss();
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
    const auto afficherBold = [&](const std::vector<int>& w) {
        return BoldMoved(cacherBold, w, kCacher, kAfficher);
    };
    EXPECT_TRUE(afficherBold(Weights(rows, afficherBold)))
        << "the left press moved the bold item back to Cacher";
    Choose(rows, kAfficher);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Weights(PopUp(), [&](const std::vector<int>& w) { return w == cacherBold; }),
              cacherBold)
        << "Afficher did not make Cacher the bold item";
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

// Every modal step of the program that the pointer and keys reach: the dialog's title, and how
// it is opened from a program just started (under kFrozen where a win is needed). The font
// dialog is left out: a double click on the clock starts the window manager's move instead.
struct ModalStep {
    const char* name;
    std::string title;
    bool frozen;
    std::function<void(TrayTest&)> open;
};

std::vector<ModalStep> ModalSteps() {
    const auto bombes = [](const char* reply) {
        return [reply](TrayTest& t) {
            input::Key("ctrl+b");
            t.Answer("Personalisation", reply);
        };
    };
    return {
        {"the mine-count prompt", "Personalisation", false,
         [](TrayTest&) { input::Key("ctrl+b"); }},
        {"the error box", "Kestrimo", false, bombes("ab")},
        {"the clearing's warning", "Avertissement", false,
         [](TrayTest& t) { t.ChooseFromMainMenu(kMainMenuEffacerScores); }},
        {"the Hall of Fame", kHallOfFame, false,
         [](TrayTest& t) { t.ChooseFromMainMenu(kMainMenuMontrerScores); }},
        {"the About box", "A propos", false, [](TrayTest& t) { t.Choose(t.PopUp(), kAPropos); }},
        {"the name prompt of a win", "Vous avez gagné !!!", true,
         [bombes](TrayTest& t) {
             bombes("1")(t);
             t.PressCell(Layout::ForGames(kFrozen.seed(), {10, 1}).cells(0).front());
         }},
    };
}

// While any dialog is open, the tray icon answers: its right press opens the pop-up menu, whose
// commands run ("Cacher" hides the main window), its left press shows the window again, and
// "Quitter" ends the program cleanly, the dialog with it.
TEST_F(TrayTest, TheIconAndItsMenuAnswerWhileADialogIsOpen) {
    for (const ModalStep& step : ModalSteps()) {
        SCOPED_TRACE(step.name);
        Start(step.frozen ? std::optional(kFrozen) : std::nullopt);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main()); }));
        const int pid = app().pid();
        step.open(*this);
        const WindowId dialog = ViewableWindow(step.title);

        Choose(PopUp(), kCacher);
        EXPECT_TRUE(WaitUntil([&] { return !x.viewable(main()); })) << "Cacher did not run";
        input::Click(Icon(), 1);
        EXPECT_TRUE(WaitUntil([&] { return Shown(); })) << "the left press did not show it";
        EXPECT_TRUE(x.viewable(dialog)) << "the dialog went away";

        Choose(PopUp(), kQuitter);
        ASSERT_TRUE(app().waitExit(5000ms)) << "still running after Quitter";
        const int status = *app().status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
        EXPECT_TRUE(WaitUntil([&] { return IconGone(pid); })) << "the icon stayed";
        if (step.frozen) { // the prompt ended without "OK": the win is kept under "Boss"
            EXPECT_EQ(ScoreBytes().substr(0, 5), "BOSS|") << ScoreBytes();
        }
    }
}

// The score line carries the won game's time and mine count, taken as the board is revealed:
// a new game chosen from the tray while the name is asked resets the clock, and changes nothing
// of the line.
TEST_F(TrayTest, ANewGameDuringTheNamePromptLeavesTheWonGameInTheScoreLine) {
    Start(kFrozen);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main()); }));
    input::Key("ctrl+b");
    Answer("Personalisation", "1");
    const Layout layout = Layout::ForGames(kFrozen.seed(), {10, 1});
    // The clock's panel, above the board (both dialogs, centred, stay off it).
    const QRect clock = QRect(29, -69, 137, 42).translated(board().topLeft());
    const QImage startTime = x.grab(clock);

    // A press next to the mine starts the clock; the win comes once it has ticked.
    PressCell(layout.cells(1).front());
    ASSERT_TRUE(WaitUntil([&] { return x.grab(clock) != startTime; }, 5000ms))
        << "the clock did not tick";
    PressCell(layout.cells(0).front());
    const WindowId prompt = ViewableWindow("Vous avez gagné !!!");

    Choose(PopUp(), kRecommencer);
    EXPECT_TRUE(WaitUntil([&] { return x.grab(clock) == startTime; }))
        << "Recommencer did not reset the clock";
    ASSERT_TRUE(x.viewable(prompt));
    ASSERT_EQ(RunCommand({"xdotool", "windowactivate", std::to_string(prompt)}), 0);
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(prompt); }));
    input::Key("Return");
    ViewableWindow(kHallOfFame);

    // The name, the date (of the session's locale), the time, the count.
    const std::string line = ScoreBytes();
    ASSERT_GE(line.size(), 15u) << line;
    EXPECT_EQ(line.substr(0, 5), "BOSS|") << line;
    const std::string timeAndCount = line.substr(line.size() - 11);
    EXPECT_NE(timeAndCount, "| 00:00|1\r\n") << "the new game's time was recorded: " << line;
    EXPECT_EQ(timeAndCount.substr(0, 6), "| 00:0") << line;
    EXPECT_EQ(timeAndCount.substr(7), "|1\r\n") << line;
}

// Each dialog is a dialog to the window manager: a title bar with a close box and nothing else
// it can do (no resize, maximise or minimise), a fixed size, and room for its whole title in
// the largest title-bar font of the common desktops (bold 11 points), beside an icon and a
// close box each as wide as the title bar is high.
TEST_F(TrayTest, DialogsHaveACloseBoxOnlyAFixedSizeAndRoomForTheirTitle) {
    for (const ModalStep& step : ModalSteps()) {
        SCOPED_TRACE(step.name);
        Start(step.frozen ? std::optional(kFrozen) : std::nullopt);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main()); }));
        step.open(*this);
        const WindowId dialog = ViewableWindow(step.title);

        // What the program asks for: a close box, no minimise or maximise, as button or as
        // function. openbox offers minimise (and full screen) for every dialog whatever the
        // hints say, so those are not asked of the window manager's allowed actions.
        const auto motif = x.motifHints(dialog);
        ASSERT_TRUE(motif.has_value()) << "no _MOTIF_WM_HINTS";
        constexpr unsigned long kMinimise = 0x8, kMaximise = 0x10, kClose = 0x20;
        EXPECT_EQ(motif->functions & (kMinimise | kMaximise | kClose), kClose)
            << "functions 0x" << std::hex << motif->functions;
        constexpr unsigned long kMinimiseButton = 0x20, kMaximiseButton = 0x40;
        EXPECT_EQ(motif->decorations & (kMinimiseButton | kMaximiseButton), 0u)
            << "decorations 0x" << std::hex << motif->decorations;
        std::vector<std::string> actions;
        EXPECT_TRUE(WaitUntil([&] {
            actions = x.allowedActions(dialog);
            return std::find(actions.begin(), actions.end(), "_NET_WM_ACTION_CLOSE") !=
                   actions.end();
        })) << "no close box";
        for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                    "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_EQ(std::find(actions.begin(), actions.end(), refused), actions.end())
                << refused << " is allowed";

        const auto limits = x.sizeLimits(dialog);
        ASSERT_TRUE(limits.has_value()) << "no size limits";
        EXPECT_EQ(limits->first, limits->second) << "the size is not fixed";

        std::optional<std::array<long, 4>> frame;
        ASSERT_TRUE(WaitUntil([&] { return (frame = x.frameExtents(dialog)).has_value(); }));
        const int titleBar = static_cast<int>((*frame)[2]);
        EXPECT_GE(x.outerGeometry(dialog).width(), TitleWidth(step.title) + 2 * titleBar)
            << "the title \"" << step.title << "\" may be cut";
        app().kill();
    }
}

// The About box belongs to the main window, and opens from the tray while that is hidden; "OK"
// closes it and leaves the main window hidden.
TEST_F(TrayTest, AProposOpensTheAboutBoxWhileTheWindowIsHidden) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    Choose(PopUp(), kCacher);
    ASSERT_TRUE(WaitUntil([&] { return !x.viewable(main()); })) << "Cacher";

    Choose(PopUp(), kAPropos);
    const WindowId about = ViewableWindow("A propos");
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(about); })) << "the About box has no focus";
    input::Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return !x.viewable(about); })) << "OK left it open";
    EXPECT_FALSE(x.viewable(main())) << "the About box showed the main window";
}

// "Minimiser" from the tray while a dialog is open: the window manager may take the dialog down
// with its window; a left press on the icon brings both back, so the dialog can be answered.
TEST_F(TrayTest, MinimiserDuringADialogAndALeftPressBringBothBack) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main()); }));
    input::Key("ctrl+b");
    const WindowId prompt = ViewableWindow("Personalisation");

    Choose(PopUp(), kMinimiser);
    ASSERT_TRUE(WaitUntil([&] { return x.wmState(main()) == kIconicState; })) << "Minimiser";
    input::Click(Icon(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Shown(); })) << "the window stayed minimised";
    EXPECT_TRUE(WaitUntil([&] { return x.viewable(prompt) && x.wmState(prompt) == kNormalState; }))
        << "the prompt stayed away: viewable " << x.viewable(prompt) << ", WM_STATE "
        << x.wmState(prompt).value_or(0);
}

// On a Linux desktop a minimised window has no taskbar entry to come back from: a left press on
// the icon and "Afficher" restore it.
TEST_F(TrayTest, LeftPressAndAfficherRestoreAMinimisedWindow) {
    const std::vector<std::pair<const char*, std::function<void(TrayTest&)>>> ways = {
        {"a left press", [](TrayTest& t) { input::Click(t.Icon(), 1); }},
        {"Afficher", [](TrayTest& t) { t.Choose(t.PopUp(), kAfficher); }},
    };
    for (const auto& [name, restore] : ways) {
        SCOPED_TRACE(name);
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main()); }));
        input::Key("F2");
        ASSERT_TRUE(WaitUntil([&] { return x.wmState(main()) == kIconicState; })) << "F2";
        restore(*this);
        EXPECT_TRUE(WaitUntil([&] { return Shown(); }))
            << "viewable " << x.viewable(main()) << ", WM_STATE " << x.wmState(main()).value_or(0);
    }
}

// The end of a session, kill and Ctrl+C end the program through its shutdown, as "Quitter"
// does: it exits with 0 (a signal's default action would kill it), the sample it put on the
// sound server is gone (only the shutdown takes it away) and so is its tray icon. Also while
// a dialog is open.
TEST_F(TrayTest, TerminationSignalsEndTheProgramThroughItsShutdown) {
    const std::vector<std::tuple<const char*, int, bool>> cases = {
        {"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false}, {"SIGINT", SIGINT, false},
        {"SIGTERM", SIGTERM, true},  {"SIGINT", SIGINT, true},
    };
    for (const auto& [name, signal, inDialog] : cases) {
        SCOPED_TRACE(std::string(name) + (inDialog ? " with the Hall of Fame open" : ""));
        Start();
        ASSERT_FALSE(HasFatalFailure());
        const int pid = app().pid();
        // The first press plays the tick, which goes to the server's sample cache.
        PressCell({0, 0}, 3);
        PressCell({0, 0}, 3);
        PressCell({5, 5});
        ASSERT_TRUE(WaitUntil([&] { return HasSamples(pid); })) << "no sample on the server";
        if (inDialog) {
            ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main()); }));
            ChooseFromMainMenu(kMainMenuMontrerScores);
            ViewableWindow(kHallOfFame);
        }

        ASSERT_EQ(::kill(pid, signal), 0);
        ASSERT_TRUE(app().waitExit(5000ms)) << "still running after " << name;
        const int status = *app().status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
        EXPECT_FALSE(HasSamples(pid)) << "samples left on the server";
        EXPECT_TRUE(WaitUntil([&] { return IconGone(pid); })) << "the icon stayed";
    }
}

// The same signals while a start-up error box waits for its answer, before the program's own
// loop runs: the box goes, and the program ends through its shutdown at once.
TEST_F(TrayTest, TerminationSignalsEndTheProgramFromAStartUpErrorBox) {
    ASSERT_TRUE(std::filesystem::remove(folder.path() + "/Default/Mine1.bmp"));
    for (const auto& [name, signal] : std::vector<std::pair<const char*, int>>{
             {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}}) {
        SCOPED_TRACE(name);
        Launch();
        const int pid = app().pid();
        ASSERT_TRUE(x.waitForWindow(pid, kErrorBoxTitle)) << "no start-up error box";
        ASSERT_TRUE(WaitUntil([&] { return x.trayIcon(pid).has_value(); }))
            << "no icon of the program in the tray host";

        ASSERT_EQ(::kill(pid, signal), 0);
        ASSERT_TRUE(app().waitExit(5000ms)) << "still running after " << name;
        const int status = *app().status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
        EXPECT_TRUE(WaitUntil([&] { return IconGone(pid); })) << "the icon stayed";
    }
}

} // namespace
} // namespace e2e
