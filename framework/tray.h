// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

namespace framework {

// Whether Qt puts a tray icon made now on the session bus, as a StatusNotifierItem, rather than
// in an XEmbed notification area: on X11 where a watcher with a host runs (KDE Plasma, XFCE's
// panel, GNOME's AppIndicator extension), and always off X11. Asked the way Qt asks it.
// The question leaves at once and the answer is read when the returned function is called, so
// the bus answers while the program goes on making the icon, and a start-up waits for no round
// trip of its own where no watcher runs.
std::function<bool()> AskTrayIsStatusNotifierItem();

} // namespace framework
