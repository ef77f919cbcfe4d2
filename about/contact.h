// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The maker's contact details shown by the About box. They are made up, at example.org:
// put real ones here before a release.
namespace about {

inline constexpr char ContactMailAddress[] = "orvanel@example.org";
inline constexpr char kPostalRecipient[] = "M. Orvanel";       // a title and a surname
inline constexpr char kPostalStreet[] = "12 rue de l'Exemple"; // the street line
inline constexpr char kPostalTown[] = "99999 Exempleville";    // postal code and town

} // namespace about
