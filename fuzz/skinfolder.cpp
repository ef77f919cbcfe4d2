// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The skin-folder test and the component-name rules on folders and files of any name. The
// input is split at "/" and NUL: the first piece names the folder, the others its entries, a
// piece that begins with "\x01" being a subfolder. The folder is made for real, found by the
// listing as the start-up scan finds it, and judged on the file system's bytes:
//  - valid exactly when every file whose name does not begin with "." begins with one of the
//    skin files' prefixes, in any case of the ASCII letters;
//  - a name is taken when it is an ASCII identifier that no component bears, in any case.
#include "files/folders.h"
#include "framework/error.h"
#include "skins/discovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string g_programDir; // ends in "/"

const char* const Components[] = {"Panel1", "Jeu",  "Panel2", "Image1", "Panel3", "Label1",
                                  "Jeu2",   "Menu", "About",  "T1",     "Quit2",  "Default"};

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsSkinFile(const std::string& name) {
    if (name.size() < 3)
        return false;
    const std::string key = {Upper(name[0]), Upper(name[1]), Upper(name[2])};
    for (const char* prefix : {"MIN", "CAS", "FLA", "GOO", "BOM", "TIC", "DEA"})
        if (key == prefix)
            return true;
    return false;
}

bool IsIdentifier(const std::string& name) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.empty() || !(letter(name[0]) || name[0] == '_'))
        return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_')
            return false;
    return true;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// A piece of the input as a file name: no more than the system takes, never "." or "..".
std::string EntryName(std::string_view piece) {
    std::string name(piece.substr(0, 255));
    if (name.empty() || name == "." || name == "..")
        name += "_";
    return name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    char pattern[] = "/tmp/kestrimo-fuzz-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    g_programDir = std::string(pattern) + "/";
    std::atexit([] { rmdir(g_programDir.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> pieces;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find_first_of(std::string_view("/\0", 2), start);
        pieces.push_back(input.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    const std::string folder = EntryName(pieces[0]);
    const std::string folderPath = g_programDir + folder;
    if (mkdir(folderPath.c_str(), 0755) != 0)
        std::abort();

    bool valid = true;
    std::vector<std::string> made;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const bool subfolder = pieces[i].starts_with('\x01');
        const std::string name = EntryName(pieces[i].substr(subfolder ? 1 : 0));
        const std::string path = (folderPath + "/").append(name);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0)
            continue; // the same name twice
        if (subfolder) {
            if (mkdir(path.c_str(), 0755) != 0)
                std::abort();
        } else {
            const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0)
                std::abort();
            close(fd);
            if (name[0] != '.' && !IsSkinFile(name))
                valid = false;
        }
        made.push_back(path);
    }

    // The folder as the scan of the program folder names it.
    const QString programDir = QFile::decodeName(g_programDir.c_str());
    QString listed;
    int found = 0;
    for (const files::FolderEntry& entry : files::ListFolder(programDir)) {
        listed = entry.name;
        found += entry.isFolder ? 1 : 0;
    }
    if (found != 1)
        std::abort();
    if (skins::IsSkinFolder(programDir, listed) != valid)
        std::abort();

    QStringList taken;
    for (const char* component : Components)
        taken << QString::fromLatin1(component);
    bool refused = !IsIdentifier(folder);
    for (const char* component : Components)
        refused = refused || SameIgnoringCase(folder, component);
    try {
        skins::CheckComponentName(listed, taken);
        if (refused)
            std::abort();
    } catch (const framework::Error& e) {
        const std::string shown = listed.toStdString();
        if (!refused || (e.what() != "''" + shown + "'' n'est pas un nom de composant correct" &&
                         e.what() != "Un composant nommé " + shown + " existe déjà"))
            std::abort();
    }

    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (remove(it->c_str()) != 0)
            std::abort();
    if (rmdir(folderPath.c_str()) != 0)
        std::abort();
    return 0;
}
