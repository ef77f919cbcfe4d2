// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace framework {

// Loads a shared object from its bytes, through a file that lives in memory only: no copy on
// disk to find, replace or leave behind. Returns the symbol `entry` of the loaded object, or
// nullptr with the reason in `why`. The object stays loaded until the program ends.
void* LoadModuleEntry(std::string_view image, const char* name, const char* entry,
                      std::string& why);

} // namespace framework
