// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace framework {

// Shows the error box: caption "Kestrimo", critical icon, one "OK" button, and the message
// with the full-stop rule applied. Tests may replace what shows it.
void ShowErrorBox(const QString& message);
using ErrorBoxHandler = std::function<void(const QString& text)>;
void SetErrorBoxHandler(ErrorBoxHandler handler); // nullptr restores the real box

// Runs one entry point from Qt (a handler, a command, a tick, a start-up step). An Error raised
// inside stops it and shows the error box; the program goes on.
void Guard(const std::function<void()>& handler);

} // namespace framework
