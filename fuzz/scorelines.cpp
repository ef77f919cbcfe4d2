// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Hall of Fame's reading of any score file: the lines, split at CR LF, lone CR and lone LF,
// and the four cells of each, against a plain reference. No byte of the file is lost: the
// cells of a line give back the whole line.
#include "scores/scorelines.h"
#include "files/ansi.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> ReferenceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const scores::ScoreLines lines{std::string(text)};
    const std::vector<std::string_view> expected = ReferenceLines(text);
    if (lines.size() != static_cast<qsizetype>(expected.size()))
        std::abort();

    scores::ScoreTableModel model;
    model.setLines(lines);
    if (model.rowCount() != std::max<int>(1, static_cast<int>(expected.size())))
        std::abort();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString line = row < lines.size() ? lines[row] : QString();
        // One character per byte, none dropped.
        const std::string_view bytes = row < lines.size() ? expected[row] : "";
        if (line.size() != static_cast<qsizetype>(bytes.size()) ||
            line != files::FromWindows1252(bytes))
            std::abort();
        const std::array<QString, 4> cells = scores::RowCells(line);
        for (int column = 0; column < 4; ++column)
            if (model.data(model.index(row, column)).toString() != cells[column])
                std::abort();
        // The first fields up to three separators, the missing ones empty, and the rest of the
        // line, separators included, after the last one taken.
        std::array<QString, 3> fields;
        qsizetype from = 0;
        for (QString& field : fields) {
            const qsizetype bar = line.indexOf(u'|', from);
            if (bar < 0)
                break;
            field = line.mid(from, bar - from);
            from = bar + 1;
        }
        if (cells[0] != fields[0] || cells[1] != fields[1] ||
            cells[2] != QLatin1String("   ") + fields[2] ||
            cells[3] != QLatin1String("        ") + line.mid(from))
            std::abort();
    }
    return 0;
}
