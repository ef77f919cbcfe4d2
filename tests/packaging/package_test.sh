#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kestrimo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The package test: makes the Debian package of this build with debian/rules, as it stands
# (scripts/package --built; lintian must pass it), then runs the package's end-to-end tests on
# it, each under its own X server. The package built from its source in clean roots, and its
# autopkgtest, are scripts/package --in's, by command: they take far longer than a test may.
#
#   package_test.sh BUILD_DIR E2E_TESTS
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(KESTRIMO_BUILD_DIR=$1 "$top/scripts/package" --built | tail -n 1)
KESTRIMO_E2E_DEB=$deb exec "$top/scripts/e2e-env" "$2"
