// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor (bare_window.h): usage kestrimo_bare_window [--clock] [--fonts].
#include "bare_window.h"

#include <cstring>

int main(int argc, char* argv[]) {
    bool clock = false, fonts = false;
    for (int i = 1; i < argc; ++i) {
        clock = clock || std::strcmp(argv[i], "--clock") == 0;
        fonts = fonts || std::strcmp(argv[i], "--fonts") == 0;
    }
    QApplication app(argc, argv);
    return bench::RunBareWindow(app, clock, {}, fonts);
}
