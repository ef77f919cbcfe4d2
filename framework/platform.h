// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string_view>
#include <thread>

namespace framework {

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

// Reads the font configuration on a second core while Qt connects to the display: Qt reads it
// at the first text it measures (fontconfig parses about 100 KB of XML, a third of the
// start-up's work), and finds it read. wait() before any text is measured; the destructor
// waits too. Where fontconfig is not loaded, or the program may run on one core only, it does
// nothing.
class FontConfigurationAhead {
public:
    FontConfigurationAhead();
    ~FontConfigurationAhead() { wait(); }
    FontConfigurationAhead(const FontConfigurationAhead&) = delete;
    FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;
    void wait() {
        if (m_reader.joinable())
            m_reader.join();
    }

private:
    std::thread m_reader;
};

} // namespace framework
