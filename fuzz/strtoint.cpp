// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// StrToInt against a plain reference: leading blanks, then a signed decimal that fits in 32
// bits, or "$", "x", "X" or "0x" and up to 32 bits of hexadecimal. Anything else raises the
// conversion error naming the whole text.
#include "framework/strtoint.h"
#include "framework/error.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<std::uint64_t> Digits(std::string_view digits, int base) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFu)
            return 0x100000000u; // too big for either form, and stays so
    }
    return value;
}

std::optional<std::int32_t> Reference(std::string_view text) {
    std::string_view rest = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    for (const std::string_view prefix : {"0x", "$", "x", "X"})
        if (rest.starts_with(prefix)) {
            const auto value = Digits(rest.substr(prefix.size()), 16);
            if (!value || *value > 0xFFFFFFFFu)
                return std::nullopt;
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
        }
    const bool negative = rest.starts_with('-');
    if (negative || rest.starts_with('+'))
        rest.remove_prefix(1);
    const auto value = Digits(rest, 10);
    if (!value || *value > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*value)
                                              : static_cast<std::int64_t>(*value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = Reference(text);
    try {
        const std::int32_t value = framework::StrToInt(text);
        if (!expected || value != *expected)
            std::abort();
    } catch (const framework::Error& e) {
        // The message is a C string: a NUL in the text ends it there.
        const std::string message =
            "'" + std::string(text) + "' n'est pas une valeur entière correcte";
        if (expected || e.what() != message.substr(0, message.find('\0')))
            std::abort();
    }
    return 0;
}
