// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPoint>

#include <functional>
#include <optional>

namespace desktop {

// Whether Qt puts a tray icon made now on the session bus, as a StatusNotifierItem, rather than
// in an XEmbed notification area: on X11 where a watcher with a host runs (KDE Plasma, XFCE's
// panel, GNOME's AppIndicator extension), and always off X11. Asked the way Qt asks it.
// The question leaves at once and the answer is read when the returned function is called, so
// the bus answers while the program goes on making the icon, and a start-up waits for no round
// trip of its own where no watcher runs.
std::function<bool()> AskTrayIsStatusNotifierItem();

// A host that draws no menu of its own (swaybar, a keyboard-driven panel) asks the item to open
// its menu at a screen position, ContextMenu(x, y); Qt's tray hands the program a Context
// activation alone. Watched from the first call on, before the tray icon is made.
void WatchTrayContextMenu();

// The position of the last ContextMenu call, taken once: none where there was no call since the
// last take, or the host gave no position on any screen (0, 0 from a host that knows none).
std::optional<QPoint> TakeTrayContextMenuPosition();

} // namespace desktop
