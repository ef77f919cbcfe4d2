// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kestrimo_fixture.h"

#include "game/game.h"
#include "support/null_outputs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <iostream>
#include <semaphore.h>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>

namespace fs = std::filesystem;

namespace e2e {
namespace {

std::string FaketimeLibrary() {
    glob_t found{};
    std::string path;
    if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = found.gl_pathv[0];
    globfree(&found);
    if (path.empty() && fs::exists("/usr/lib/faketime/libfaketime.so.1"))
        path = "/usr/lib/faketime/libfaketime.so.1";
    if (path.empty())
        throw std::runtime_error("libfaketime is missing (scripts/setup installs it)");
    return path;
}

// Where the face button Jeu lies, from the board's corner: the board is at (21, 73) and the
// face at (6, 7) of the area under the menu bar; both are 37 pixels square.
constexpr QPoint kJeuFromBoard{6 - 21, 7 - 73};
constexpr int kFaceSize = 37;
// A point on the clock's panel, off both faces and the board.
constexpr QPoint kClockFromBoard{50 + 60 - 21, 4 + 20 - 73};

} // namespace

std::uint32_t FrozenTime::seed() const {
    int h = 0, m = 0, s = 0;
    if (std::sscanf(utc.c_str(), "%*d-%*d-%*d %d:%d:%d", &h, &m, &s) != 3)
        throw std::invalid_argument("not a time: " + utc);
    return static_cast<std::uint32_t>(((h * 60 + m) * 60 + s) * 1000);
}

Layout Layout::ForSeed(std::uint32_t seed, int mines) {
    return ForGames(seed, {mines});
}

std::vector<Cell> Layout::cells(int value) const {
    std::vector<Cell> found;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            if (this->value({c, r}) == value)
                found.push_back({c, r});
    return found;
}

std::vector<Cell> Layout::zeroArea(Cell start) const {
    std::array<bool, 100> in{};
    std::vector<Cell> todo{start}, area;
    const auto add = [&](Cell c) {
        auto& flag = in[static_cast<std::size_t>(c.column * 10 + c.row)];
        if (!flag) {
            flag = true;
            area.push_back(c);
            if (value(c) == 0)
                todo.push_back(c);
        }
    };
    in[static_cast<std::size_t>(start.column * 10 + start.row)] = true;
    area.push_back(start);
    while (!todo.empty()) {
        const Cell z = todo.back();
        todo.pop_back();
        for (int c = std::max(0, z.column - 1); c <= std::min(9, z.column + 1); ++c)
            for (int r = std::max(0, z.row - 1); r <= std::min(9, z.row + 1); ++r)
                add({c, r});
    }
    return area;
}

std::string TileFor(int value) {
    return value == 9 ? "Bombs" : "Mine" + std::to_string(value);
}

QImage Enlarged(const QImage& image, int scale) {
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    QImage big(source.size() * scale, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, source.pixel(x / scale, y / scale));
    return big;
}

Grid Uniform(const std::string& tile) {
    Grid g;
    g.fill(tile);
    return g;
}

std::string Show(const Grid& grid) {
    std::ostringstream out;
    for (int r = 0; r < 10; ++r) {
        out << "\n   ";
        for (int c = 0; c < 10; ++c) {
            std::string name = grid[static_cast<std::size_t>(c * 10 + r)];
            if (name.rfind("Mine", 0) == 0)
                name = name.substr(4); // a digit for numbers, names for the rest
            name.resize(5, ' ');
            out << " " << name;
        }
    }
    return out.str();
}

// --- ProgramFolder ------------------------------------------------------------------------------

ProgramFolder::ProgramFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrimo-e2e.XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = fs::canonical(pattern).string();
    m_program = m_root + "/program";
    m_work = m_root + "/work";
    try {
        fs::create_directories(m_program);
        fs::create_directories(m_work);
        // The executable and its skin folders; nothing else (no score file of an earlier run).
        const fs::path source(KESTRIMO_E2E_PROGRAM_DIR);
        fs::copy_file(source / KESTRIMO_E2E_EXECUTABLE,
                      fs::path(m_program) / KESTRIMO_E2E_EXECUTABLE);
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.is_directory())
                fs::copy(entry.path(), fs::path(m_program) / entry.path().filename(),
                         fs::copy_options::recursive);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(m_root, ec);
        throw;
    }
}

ProgramFolder::~ProgramFolder() {
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

std::string ProgramFolder::executable() const {
    return m_program + "/" + KESTRIMO_E2E_EXECUTABLE;
}

// --- KestrimoTest -------------------------------------------------------------------------------

void KestrimoTest::TearDown() {
    if (m_app && HasFailure())
        std::cerr << "--- output of the program\n" << appLog() << "---\n";
    Stop();
}

void KestrimoTest::Stop() {
    if (!m_app)
        return;
    m_app->kill();
    // libfaketime keeps a shared memory segment and a semaphore per process and removes them
    // only at a normal exit; a killed program leaves them in /dev/shm.
    if (m_frozen) {
        const std::string pid = std::to_string(m_app->pid());
        shm_unlink(("/faketime_shm_" + pid).c_str());
        sem_unlink(("/faketime_sem_" + pid).c_str());
    }
}

void KestrimoTest::Launch(const std::optional<FrozenTime>& frozen, const LaunchOptions& how) {
    Stop();
    Process::Options options{.argv = {folder.executable()},
                             .env = {{"TZ", "UTC"}},
                             .output = folder.work() + "/kestrimo.log",
                             .stdoutFile = {}};
    if (frozen) {
        options.env["LD_PRELOAD"] = FaketimeLibrary();
        options.env["FAKETIME"] = frozen->utc;
        // A frozen monotonic clock would freeze every Qt timer and the event loop with it.
        options.env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
        // File times stay true: fontconfig, seeing its caches dated in the fake past, would
        // write them anew (as root, the system's), and every later program would pay for it.
        options.env["NO_FAKE_STAT"] = "1";
    }
    // "env -u" takes variables away (scripts/e2e-env sets QT_QPA_PLATFORM, for one).
    std::vector<std::string> argv;
    if (!how.unset.empty()) {
        argv.push_back("env");
        for (const auto& name : how.unset)
            argv.insert(argv.end(), {"-u", name});
    }
    argv.insert(argv.end(), how.wrapper.begin(), how.wrapper.end());
    argv.push_back(how.executable.empty() ? folder.executable() : how.executable);
    options.argv = argv;
    for (const auto& [name, value] : how.env)
        options.env[name] = value;
    options.env["QT_SCALE_FACTOR"] = std::to_string(how.scale);
    m_app = std::make_unique<Process>(options);
    m_frozen = frozen.has_value();
    m_main.reset();
    m_scale = how.scale;
    m_tiles.clear();
}

std::string KestrimoTest::appLog() const {
    std::ifstream in(folder.work() + "/kestrimo.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

WindowId KestrimoTest::MainWindow() {
    if (!m_main)
        m_main = x.waitForWindow(m_app->pid(), kMainTitle);
    if (!m_main)
        throw std::runtime_error(
            "the main window never appeared (program " +
            (m_app->running() ? std::string("still running") : DescribeStatus(*m_app->status())) +
            ")");
    return *m_main;
}

bool KestrimoTest::Matches(const QImage& screen, QPoint at, const QImage& tile) const {
    if (at.x() < 0 || at.y() < 0 || at.x() + tile.width() > screen.width() ||
        at.y() + tile.height() > screen.height())
        return false;
    for (int y = 0; y < tile.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(screen.constScanLine(at.y() + y)) + at.x();
        const auto* t = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
        for (int xx = 0; xx < tile.width(); ++xx)
            if ((s[xx] ^ t[xx]) & 0xFFFFFF)
                return false;
    }
    return true;
}

std::optional<QRect> KestrimoTest::CoveredBoardIn(const QRect& area) {
    const QImage& cases = Tile("Cases");
    const QImage shot = x.grab(area);
    // The top-left-most place where all 100 cells show Cases.
    const int side = 200 * m_scale, cell = 20 * m_scale;
    for (int y = 0; y + side <= shot.height(); ++y)
        for (int xx = 0; xx + side <= shot.width(); ++xx) {
            if (!Matches(shot, {xx, y}, cases))
                continue;
            bool all = true;
            for (int i = 0; i < 100 && all; ++i)
                all = Matches(shot, {xx + i / 10 * cell, y + i % 10 * cell}, cases);
            if (all)
                return QRect(area.topLeft() + QPoint(xx, y), QSize(side, side));
        }
    return std::nullopt;
}

void KestrimoTest::FindCoveredBoard() {
    const WindowId main = MainWindow();
    std::optional<QRect> found;
    WaitUntil([&] { return (found = CoveredBoardIn(x.geometry(main))).has_value(); }, 10000ms);
    ASSERT_TRUE(found) << "no 10 x 10 board of Cases.bmp in the main window";
    m_board = *found;
}

void KestrimoTest::FindCoveredBoardOnScreen() {
    std::optional<QRect> found;
    const QRect screen(QPoint(), x.screenSize());
    WaitUntil([&] { return (found = CoveredBoardIn(screen)).has_value(); }, 10000ms);
    ASSERT_TRUE(found) << "no 10 x 10 board of Cases.bmp on the screen";
    m_board = *found;
}

QPoint KestrimoTest::boardInWindow() {
    return m_board.topLeft() - x.geometry(MainWindow()).topLeft();
}

const QImage& KestrimoTest::Tile(const std::string& name) {
    auto it = m_tiles.find(name);
    if (it == m_tiles.end()) {
        const std::string path = folder.path() + "/Default/" + name + ".bmp";
        QImage image(QString::fromStdString(path));
        if (image.isNull())
            throw std::runtime_error("cannot read the tile " + path);
        it = m_tiles.emplace(name, Enlarged(image, m_scale)).first;
    }
    return it->second;
}

std::string KestrimoTest::Canonical(const std::string& name) {
    for (const auto& other : kTileNames)
        if (Tile(other) == Tile(name))
            return other;
    return name;
}

Grid KestrimoTest::Canonical(Grid grid) {
    for (auto& name : grid)
        name = Canonical(name);
    return grid;
}

Grid KestrimoTest::ReadBoard() {
    const QImage shot = x.grab(m_board);
    Grid grid;
    for (int i = 0; i < 100; ++i) {
        const QPoint at(i / 10 * 20 * m_scale, i % 10 * 20 * m_scale);
        grid[static_cast<std::size_t>(i)] = "?";
        for (const auto& name : kTileNames)
            if (Matches(shot, at, Tile(name))) {
                grid[static_cast<std::size_t>(i)] = name;
                break;
            }
    }
    return grid;
}

Grid KestrimoTest::WaitForBoard(const Grid& expected, Millis timeout) {
    const Grid want = Canonical(expected);
    Grid seen;
    WaitUntil([&] { return (seen = ReadBoard()) == want; }, timeout);
    return seen;
}

QPoint KestrimoTest::CellPoint(Cell c, QPoint inCell) const {
    return m_board.topLeft() + (QPoint(c.column * 20, c.row * 20) + inCell) * m_scale;
}

void KestrimoTest::PressCell(Cell c, int button, QPoint inCell) {
    input::Click(CellPoint(c, inCell), button);
}

void KestrimoTest::SettleWithFacePress() {
    const QRect face(m_board.topLeft() + kJeuFromBoard * m_scale,
                     QSize(kFaceSize, kFaceSize) * m_scale);
    const QImage before = x.grab(face);
    input::Press(face.center());
    const bool shown = WaitUntil([&] { return x.grab(face) != before; });
    input::Release(m_board.topLeft() + kClockFromBoard * m_scale);
    if (!shown)
        throw std::runtime_error("a press on the face button never showed");
}

// --- Window, menus and dialogs -------------------------------------------------------------------

Layout Layout::ForGames(std::uint32_t seed, const std::vector<int>& mineCounts) {
    NullOutputs outputs;
    game::Game g(outputs);
    g.random.RandomState = seed;
    for (int mines : mineCounts)
        g.LoadGame(mines);
    Layout layout;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            layout.m_value[static_cast<std::size_t>(c * 10 + r)] = g.board.value(c, r);
    return layout;
}

namespace {

bool Dark(QRgb p) {
    return std::max({qRed(p), qGreen(p), qBlue(p)}) < 100;
}

// A point on the first line of a message box's text: the topmost dark grey pixel right of
// its icon and above its button. None while the text is selected.
std::optional<QPoint> MessagePoint(const QImage& box) {
    for (int y = 0; y < box.height() / 2; ++y)
        for (int xx = box.width() / 4; xx < box.width(); ++xx) {
            const QRgb p = box.pixel(xx, y);
            const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
            if (Dark(p) && std::max({qRed(p), qGreen(p), qBlue(p)}) - lo < 20)
                return QPoint(xx, y);
        }
    return std::nullopt;
}

} // namespace

std::vector<QRect> TextRows(const QImage& image) {
    // The frame's lines along the edges are no text; a mnemonic's underline may stand a row
    // or two below its letters.
    constexpr int edge = 3, gap = 3;
    std::vector<QRect> rows;
    for (int y = edge; y < image.height() - edge; ++y) {
        bool text = false;
        for (int xx = edge; xx < image.width() - edge && !text; ++xx)
            text = Dark(image.pixel(xx, y));
        if (!text)
            continue;
        if (!rows.empty() && rows.back().bottom() >= y - gap)
            rows.back().setBottom(y);
        else
            rows.emplace_back(0, y, image.width(), 1);
    }
    return rows;
}

int DarkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int xx = inside.left(); xx <= inside.right(); ++xx)
            count += Dark(image.pixel(xx, y)) ? 1 : 0;
    return count;
}

QPoint KestrimoTest::InClientArea(QPoint p) const {
    // The board lies at (21, 73) of that area.
    return m_board.topLeft() + (p - QPoint(21, 73)) * m_scale;
}

void KestrimoTest::DragWithWindowManager(QPoint from, QPoint to, const DragSteps& steps) {
    const WindowId main = MainWindow();
    const QPoint start = x.geometry(main).topLeft();
    const QPoint beside(1, 0);
    const auto at = [&](QPoint pointer) {
        return x.geometry(main).topLeft() == start + (pointer - from);
    };
    input::Press(from);
    if (steps.afterPress)
        steps.afterPress();
    // The window manager's move places the window by the pointer's way from the press, but
    // only at a motion that comes once it holds the pointer: the motion that begins the move
    // comes before. So the pointer steps between the end and a pixel beside it until the
    // window follows either; a busy window manager may follow one step late.
    QPoint pointer = to;
    bool moving = false;
    for (int step = 0; step < 25 && !moving; ++step) {
        pointer = to + beside * (step % 2);
        input::Move(pointer);
        moving = WaitUntil([&] { return at(to) || at(to + beside); }, 200ms);
    }
    if (!moving) {
        input::Release(pointer);
        // Where it stayed tells a move that never began from one that went elsewhere.
        const QPoint now = x.geometry(main).topLeft();
        throw std::runtime_error(
            "the window never followed the pointer after a press and a move: it is at (" +
            std::to_string(now.x()) + ", " + std::to_string(now.y()) + "), it was at (" +
            std::to_string(start.x()) + ", " + std::to_string(start.y()) + "), the pointer at (" +
            std::to_string(pointer.x()) + ", " + std::to_string(pointer.y()) + ") from (" +
            std::to_string(from.x()) + ", " + std::to_string(from.y()) + ")");
    }
    input::Move(to);
    if (!WaitUntil([&] { return at(to); })) {
        input::Release(to);
        throw std::runtime_error("the window stopped following the pointer");
    }
    // The window manager moved the window at a motion that came once it held the pointer: what
    // shows now is its move cursor, and the move has ended when that goes. Cursors are told
    // apart by serial: KWin's move cursor has no name, nor have Qt 6.8's own. A Wayland
    // compositor's move cursor is none of Xwayland's, and Xwayland sees no motion while the
    // compositor holds the pointer: the move has ended once it sees the pointer where it is.
    const unsigned long moveCursor = x.cursorSerial();
    if (steps.beforeRelease)
        steps.beforeRelease();
    input::Release(to);
    const auto ended = [&] {
        return WaylandCompositor().empty() ? x.cursorSerial() != moveCursor : x.pointer() == to;
    };
    if (!WaitUntil(ended))
        throw std::runtime_error("the window manager's move did not end on the release");
}

WindowId KestrimoTest::OpenMainMenu() {
    const QRect window = x.geometry(MainWindow());
    // "Menu" is the menu bar's first item, at its left end.
    const int bar = (window.top() + InClientArea({0, 0}).y()) / 2;
    input::Click({window.left() + 15 * m_scale, bar});
    return WaitForMenu();
}

WindowId KestrimoTest::WaitForMenu() {
    std::optional<WindowId> menu;
    WaitUntil([&] { return (menu = x.openMenu(m_app->pid())).has_value(); });
    if (!menu)
        throw std::runtime_error("no menu of the program is open; its windows:\n" +
                                 x.describeTopLevels(m_app->pid()));
    return *menu;
}

std::vector<QRect> KestrimoTest::MenuRows(WindowId menu, std::size_t expected) {
    // The menu may be mapped before it is painted.
    const QRect area = x.geometry(menu);
    std::vector<QRect> rows;
    WaitUntil([&] { return (rows = TextRows(x.grab(area))).size() == expected; });
    if (rows.size() != expected)
        throw std::runtime_error("the menu shows " + std::to_string(rows.size()) +
                                 " rows of text, not " + std::to_string(expected));
    for (QRect& row : rows)
        row.translate(area.topLeft());
    return rows;
}

std::string KestrimoTest::MessageText(WindowId box, const std::string& expected) {
    // Clicked again while the box is still being painted, or if the clicks were taken for a
    // double click.
    const QRect area = x.geometry(box);
    std::optional<std::string> text;
    WaitUntil([&] {
        if ((text = x.primarySelection()) == expected)
            return true;
        if (const auto point = MessagePoint(x.grab(area)))
            input::Click(area.topLeft() + *point, 1, 3);
        return false;
    });
    return text.value_or("(no selection)");
}

WindowId KestrimoTest::Dialog(const std::string& title) {
    const auto dialog = x.waitForWindow(app().pid(), title);
    if (!dialog)
        throw std::runtime_error("no window titled \"" + title + "\"");
    if (!WaitUntil([&] { return x.hasFocus(*dialog); }))
        throw std::runtime_error("\"" + title + "\" never got the keyboard focus");
    return *dialog;
}

void KestrimoTest::Answer(const std::string& title, const std::string& reply) {
    const WindowId dialog = Dialog(title);
    input::Type(reply);
    input::Key("Return");
    if (!WaitUntil([&] { return !x.viewable(dialog); }))
        throw std::runtime_error("\"" + title + "\" stayed open after Return");
}

bool KestrimoTest::BoardAll(const QImage& tile) {
    const QImage shot = x.grab(board());
    for (int i = 0; i < 100; ++i)
        if (shot.copy(i / 10 * 20, i % 10 * 20, 20, 20) != tile)
            return false;
    return true;
}

} // namespace e2e
