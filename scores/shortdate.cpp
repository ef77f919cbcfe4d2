// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shortdate.h"

#include <clocale>
#include <ctime>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <string>

namespace scores {
namespace {

// The bytes of a locale's codeset as text. Nearly every short date is ASCII, but some are not
// ("2026年12月15日" in ja_JP.EUC-JP).
QString Decode(const std::string& bytes, const char* codeset) {
    const iconv_t cd = iconv_open("UTF-8", codeset);
    // iconv_open fails with (iconv_t)-1, a pointer made of an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        std::string utf8(bytes.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(bytes.data());
        char* out = utf8.data();
        std::size_t inLeft = bytes.size(), outLeft = utf8.size();
        const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
        iconv_close(cd);
        if (ok) {
            utf8.resize(utf8.size() - outLeft);
            return QString::fromUtf8(utf8);
        }
    }
    return QString::fromLatin1(bytes);
}

} // namespace

QString ShortDate(QDate date) {
    // A locale of its own rather than setlocale: the program's global locale stays as Qt set it.
    locale_t time = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!time)
        time = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    if (!time)
        return date.toString(QStringLiteral("MM/dd/yy"));
    // strftime writes in the codeset of the LC_TIME locale: its LC_CTYPE tells which.
    const char* name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), time);
    locale_t both = newlocale(LC_CTYPE_MASK, name && *name ? name : "C", time);
    if (both)
        time = both;

    std::tm day{};
    day.tm_year = date.year() - 1900;
    day.tm_mon = date.month() - 1;
    day.tm_mday = date.day();
    day.tm_wday = date.dayOfWeek() % 7;
    day.tm_yday = date.dayOfYear() - 1;
    day.tm_isdst = -1;
    char bytes[256];
    const std::size_t length = strftime_l(bytes, sizeof bytes, "%x", &day, time);
    const QString text = Decode(std::string(bytes, length), nl_langinfo_l(CODESET, time));
    freelocale(time);
    return text;
}

} // namespace scores
