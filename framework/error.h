// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>

namespace framework {

// The one error type of the program. Its message is the French text shown in the error box
// (UTF-8). Handlers never catch it; the guard around every entry point from Qt does.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The text the error box shows for a message: a full stop is added unless the message
// already ends in "." or in a character that sorts below it (a closing quote, a blank, ...).
std::string ErrorBoxText(const std::string& message);

} // namespace framework
