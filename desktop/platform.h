// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string_view>

namespace desktop {

// The environment variables that decide which window system the program runs on. An unset
// variable is empty, as it is to Qt.
struct SessionEnvironment {
    std::string_view qpaPlatform = {};    // QT_QPA_PLATFORM
    std::string_view waylandDisplay = {}; // WAYLAND_DISPLAY
    std::string_view display = {};        // DISPLAY
    std::string_view sessionType = {};    // XDG_SESSION_TYPE
};

SessionEnvironment CurrentSessionEnvironment();

// The Qt platform to run on instead of Qt's own choice, or none. Staying on top, the title-bar
// toggle and the tray need X11: in a Wayland session that offers XWayland, "xcb". A platform the
// user chose explicitly always wins.
std::optional<std::string_view> ForcedPlatform(const SessionEnvironment& environment);

} // namespace desktop
