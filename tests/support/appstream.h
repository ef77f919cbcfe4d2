// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// appstreamcli's verdict on our metadata. Kestrimo has no homepage to name: AppStream 1.0
// warns of that (url-homepage-missing, exit status 3) where 0.16 does not look. That warning
// alone passes; any other warning or error fails, as does any other way of failing.

#include <sstream>
#include <string>

// `status` is appstreamcli's exit status, `output` what it printed with --no-color.
inline bool AppStreamAccepts(int status, const std::string& output) {
    if (status == 0)
        return true;
    if (status != 3)
        return false;
    bool homepageOnly = false;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("W: ") && !line.starts_with("E: "))
            continue;
        if (!line.starts_with("W: ") || !line.ends_with(": url-homepage-missing"))
            return false;
        homepageOnly = true;
    }
    return homepageOnly;
}
