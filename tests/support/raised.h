// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The message an operation raised as a framework::Error: a test compares it with the one the
// player is to see, "" standing for no error at all.

#include "framework/error.h"

#include <functional>
#include <string>

inline std::string RaisedMessage(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const framework::Error& e) {
        return e.what();
    }
    return {};
}

#ifdef QT_CORE_LIB
#include <QString>

inline QString Raised(const std::function<void()>& operation) {
    return QString::fromUtf8(RaisedMessage(operation));
}
#endif
