// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The line a win appends, from any name typed: on disk it is one line of four fields, whose
// name holds at most 15 characters with no a-z left, and the Hall of Fame shows it back as it
// was built.
#include "files/ansi.h"
#include "framework/error.h"
#include "framework/strtoint.h"
#include "game/game.h"
#include "scores/scorefile.h"
#include "scores/scorelines.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Eight bytes choose the rest of the line; what follows is the name as UTF-16 code units,
    // lone surrogates included.
    std::uint8_t head[8] = {};
    const std::size_t headSize = std::min<std::size_t>(size, 8);
    if (headSize > 0)
        std::memcpy(head, data, headSize);
    std::u16string units((size - headSize) / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), data + headSize, units.size() * 2);
    const QString entered = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
    // The date in one of a few regional formats, the clock as the game shows it, and a mine
    // count as the prompt keeps it.
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::French, QLocale::France),
                                      QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German), QLocale(QLocale::Japanese)};
    const QLocale& locale = locales[head[0] % 5];
    const QDate day = QDate(1990, 1, 1).addDays(head[1] << 8 | head[2]);
    const QString date = locale.toString(day, QLocale::ShortFormat);
    const QString clock = QString::fromStdString(
        game::Game::clockText((head[3] << 8 | head[4]) % 10000, head[5] % 60));
    QString mines = QString::fromLatin1(reinterpret_cast<const char*>(head + 6), head[7] ? 2 : 1);
    try {
        framework::StrToInt(mines.toStdString());
    } catch (const framework::Error&) {
        mines = QStringLiteral("10");
    }

    const QString name = scores::ScoreName(entered);
    const std::string bytes = files::ToWindows1252(scores::ScoreLine(entered, date, clock, mines));
    const std::string nameBytes = files::ToWindows1252(name);
    if (name.size() > 30 || nameBytes.size() > 15)
        std::abort();
    for (const char c : nameBytes)
        if (c == '|' || (c >= 'a' && c <= 'z'))
            std::abort();
    // One line, as the file's reader splits it.
    const scores::ScoreLines lines{bytes + "\r\n"};
    if (lines.size() != 1)
        std::abort();
    const std::array<QString, 4> cells = scores::RowCells(lines[0]);
    if (cells[0] != files::FromWindows1252(nameBytes) ||
        cells[1] != files::FromWindows1252(files::ToWindows1252(date)) ||
        cells[2] != QLatin1String("   ") + clock || cells[3] != QLatin1String("        ") + mines)
        std::abort();
    return 0;
}
