// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "module.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace sound {

// Copies the image into an in-memory file, has the loader map it through its /proc path, then
// looks up the entry; a step that fails fills `why`, which success leaves untouched.
void* LoadModuleEntry(std::string_view image, const char* name, const char* entry,
                      std::string& why) {
    // dlopen needs a file.
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    while (!image.empty()) {
        const ssize_t written = ::write(fd, image.data(), image.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Read before close, which may change errno.
            why = written < 0 ? std::strerror(errno) : "short write";
            ::close(fd);
            return nullptr;
        }
        // A write may take only part: after 60 of 100 bytes, the next round sends the last 40.
        image.remove_prefix(static_cast<std::size_t>(written));
    }
    // RTLD_NOW makes an unresolved function fail here, not at its first call. The mapping outlives
    // the descriptor.
    void* module = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!module) {
        why = ::dlerror();
        return nullptr;
    }
    void* symbol = ::dlsym(module, entry);
    if (!symbol)
        why = std::string("no ") + entry;
    return symbol;
}

} // namespace sound
