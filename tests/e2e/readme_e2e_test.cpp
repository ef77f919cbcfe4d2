// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The README's first command as a newcomer runs it on a clean clone: scripts/run installs what
// is missing, builds and starts the game from the clone's own program folder, which shows the
// Default skin's tiles without an error box. Run by the "readme" test, which makes the clone
// (KESTRIMO_E2E_CLONE names it).

#include "e2e/harness/kestrimo_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The build of a fresh clone takes minutes on a small machine.
constexpr Millis kBuildAndStart = 30min;

class ReadmeTest : public KestrimoTest {};

TEST_F(ReadmeTest, RunStartsTheGameWithTheDefaultSkinAndNoErrorBox) {
    const char* clone = std::getenv("KESTRIMO_E2E_CLONE");
    if (!clone || !*clone)
        GTEST_SKIP() << "no clone to run: ctest -R readme makes one";
    LaunchOptions how;
    how.executable = (fs::path(clone) / "scripts/run").string();
    Launch(std::nullopt, how);
    // scripts/run ends by becoming the game: the same process shows its windows.
    const int pid = app().pid();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !app().running() || x.findWindow(pid, kErrorBoxTitle) ||
                   x.findWindow(pid, kMainTitle);
        },
        kBuildAndStart))
        << "neither the game nor an error after " << kBuildAndStart.count() << " ms";
    ASSERT_TRUE(app().running()) << DescribeStatus(*app().status()) << "\n" << appLog();
    if (const auto box = x.findWindow(pid, kErrorBoxTitle))
        FAIL() << "an error box at start-up: " << MessageText(*box, "");
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"),
              fs::canonical(fs::path(clone) / "build/kestrimo/kestrimo"));
    FindCoveredBoard();
}

} // namespace
} // namespace e2e
