#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kestrimo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The readme test: a clean clone of the commit at hand (what is not committed is not in it),
# where the end-to-end test runs the README's scripts/run under an X server of its own.
#
#   readme_test.sh E2E_TESTS
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrimo-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q "$top" "$work/kestrimo"
# A newcomer's shell sets none of our variables (scripts/test-debian13 names its build folders).
for name in $(compgen -v KESTRIMO_); do
    unset "$name"
done
KESTRIMO_E2E_CLONE=$work/kestrimo "$top/scripts/e2e-env" "$1"
