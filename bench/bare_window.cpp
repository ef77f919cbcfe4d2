// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor (bare_window.h): usage kestrimo_bare_window [--clock].
#include "bare_window.h"

#include <cstring>

int main(int argc, char* argv[]) {
    const bool clock = argc > 1 && std::strcmp(argv[1], "--clock") == 0;
    QApplication app(argc, argv);
    return bench::RunBareWindow(app, clock);
}
