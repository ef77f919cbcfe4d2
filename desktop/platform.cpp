// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform.h"

#include <cstdlib>

namespace desktop {
namespace {

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

SessionEnvironment CurrentSessionEnvironment() {
    return {.qpaPlatform = Variable("QT_QPA_PLATFORM"),
            .waylandDisplay = Variable("WAYLAND_DISPLAY"),
            .display = Variable("DISPLAY"),
            .sessionType = Variable("XDG_SESSION_TYPE")};
}

std::optional<std::string_view> ForcedPlatform(const SessionEnvironment& environment) {
    if (!environment.qpaPlatform.empty())
        return std::nullopt;
    // Qt itself prefers Wayland when either of these says the session is one.
    const bool wayland =
        !environment.waylandDisplay.empty() || environment.sessionType == "wayland";
    if (wayland && !environment.display.empty())
        return "xcb";
    return std::nullopt;
}

} // namespace desktop
