// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace framework {

// Whether Qt puts a tray icon made now on the session bus, as a StatusNotifierItem, rather than
// in an XEmbed notification area: on X11 where a watcher with a host runs (KDE Plasma, XFCE's
// panel, GNOME's AppIndicator extension), and always off X11. Asked the way Qt asks it.
bool TrayIsStatusNotifierItem();

} // namespace framework
