// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "strtoint.h"

#include "error.h"

#include <string>

namespace framework {
namespace {

// Takes the caller's whole text, leading blanks included, so the message quotes the input as
// given.
[[noreturn]] void Fail(std::string_view text) {
    throw Error("'" + std::string(text) + "' n'est pas une valeur entière correcte");
}

// Gives 0 to 15, or -1, which must be tested before the value is added.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::int32_t StrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::string_view rest = text.substr(i);

    // The prefix's length; 0 means decimal. "0X1F" matches no prefix, so the decimal loop refuses
    // it at the X, as it refuses "-$5" at the $.
    std::size_t hexStart = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        hexStart = 1;
    else if (rest.starts_with("0x"))
        hexStart = 2;

    if (hexStart > 0) {
        const std::string_view digits = rest.substr(hexStart);
        if (digits.empty())
            Fail(text);
        std::uint64_t value = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0)
                Fail(text);
            value = value * 16 + static_cast<unsigned>(d);
            // Checked after each digit, so the 64-bit value cannot overflow however long the text
            // is, and leading zeros cost nothing.
            if (value > 0xFFFFFFFFu)
                Fail(text);
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    std::string_view digits = rest;
    if (digits.starts_with('+') || digits.starts_with('-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        Fail(text);
    // The negative side reaches one further: "-2147483648" passes, "2147483648" fails.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            Fail(text);
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > limit)
            Fail(text);
    }
    // Negated in 64 bits, because 2147483648 has no positive 32-bit signed form.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                    : static_cast<std::int32_t>(value);
}

} // namespace framework
