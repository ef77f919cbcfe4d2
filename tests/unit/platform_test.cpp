// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// One row of the table: the environment handed to ForcedPlatform and the answer expected from it.
// A forced value of nullopt means that no platform is imposed; the text in "what" is printed only
// if the row fails.
struct Session {
    const char* what;
    // The rows name only the variables they set, and the rest keep their defaults. Designated
    // initializers must follow the order in which SessionEnvironment declares its fields.
    desktop::SessionEnvironment environment;
    std::optional<std::string_view> forced;
};

class ForcedPlatformTest : public testing::TestWithParam<Session> {};

TEST_P(ForcedPlatformTest, RunsOnXWaylandUnlessTheUserChose) {
    const Session& s = GetParam();
    // Two optionals are equal when both are empty or both hold equal values, so a nullopt row
    // fails as soon as any platform comes back.
    EXPECT_EQ(desktop::ForcedPlatform(s.environment), s.forced) << s.what;
}

// "xcb" is expected when three things hold: the socket or the session type says Wayland, DISPLAY
// is not empty, and the user chose nothing. With "wayland-0" and ":0" the answer is "xcb"; with
// "wayland-0" and an empty DISPLAY it is nullopt.
INSTANTIATE_TEST_SUITE_P(
    Table, ForcedPlatformTest,
    testing::Values(
        Session{"X11 session", {.display = ":0", .sessionType = "x11"}, std::nullopt},
        Session{"X11, no session type", {.display = ":0"}, std::nullopt},
        Session{"Wayland with XWayland", {.waylandDisplay = "wayland-0", .display = ":0"}, "xcb"},
        Session{"Wayland with XWayland, session type too",
                {.waylandDisplay = "wayland-0", .display = ":1", .sessionType = "wayland"},
                "xcb"},
        Session{"Wayland session type, default socket",
                {.display = ":0", .sessionType = "wayland"},
                "xcb"},
        Session{"Wayland without XWayland", {.waylandDisplay = "wayland-0"}, std::nullopt},
        Session{"Wayland session type without XWayland", {.sessionType = "wayland"}, std::nullopt},
        Session{"nothing at all", {}, std::nullopt},
        Session{
            "tty session with a display", {.display = ":0", .sessionType = "tty"}, std::nullopt},
        Session{"the user chose wayland",
                {.qpaPlatform = "wayland", .waylandDisplay = "wayland-0", .display = ":0"},
                std::nullopt},
        Session{"the user chose xcb",
                {.qpaPlatform = "xcb", .waylandDisplay = "wayland-0", .display = ":0"},
                std::nullopt},
        Session{"the user chose offscreen under X11",
                {.qpaPlatform = "offscreen", .display = ":0"},
                std::nullopt},
        Session{"the user chose a list",
                {.qpaPlatform = "wayland;xcb",
                 .waylandDisplay = "wayland-0",
                 .display = ":0",
                 .sessionType = "wayland"},
                std::nullopt},
        // Qt takes an empty variable for an unset one.
        Session{"empty QT_QPA_PLATFORM",
                {.qpaPlatform = "", .waylandDisplay = "wayland-0", .display = ":0"},
                "xcb"},
        Session{"empty DISPLAY", {.waylandDisplay = "wayland-0", .display = ""}, std::nullopt},
        Session{
            "empty WAYLAND_DISPLAY, X11", {.waylandDisplay = "", .display = ":0"}, std::nullopt}));

// The environment is read as it is: set, empty and unset variables.
TEST(CurrentSessionEnvironment, ReadsTheFourVariables) {
    // The 1 overwrites a value inherited from the shell, so the result does not depend on where
    // the test runs.
    ASSERT_EQ(setenv("QT_QPA_PLATFORM", "", 1), 0);
    ASSERT_EQ(setenv("WAYLAND_DISPLAY", "wayland-7", 1), 0);
    ASSERT_EQ(unsetenv("DISPLAY"), 0);
    ASSERT_EQ(setenv("XDG_SESSION_TYPE", "wayland", 1), 0);
    desktop::SessionEnvironment e = desktop::CurrentSessionEnvironment();
    EXPECT_EQ(e.qpaPlatform, "");
    EXPECT_EQ(e.waylandDisplay, "wayland-7");
    EXPECT_EQ(e.display, "");
    EXPECT_EQ(e.sessionType, "wayland");
    // The session is Wayland, but without DISPLAY there is no X server to send the program to.
    EXPECT_EQ(desktop::ForcedPlatform(e), std::nullopt);

    // Only DISPLAY changes, so the second call has to read the environment again instead of
    // repeating its first answer.
    ASSERT_EQ(setenv("DISPLAY", ":3", 1), 0);
    e = desktop::CurrentSessionEnvironment();
    EXPECT_EQ(e.display, ":3");
    EXPECT_EQ(desktop::ForcedPlatform(e), "xcb");
}

} // namespace
