#!/usr/bin/env bash
# The readme test: a clean clone of the commit at hand (what is not committed is not in it),
# where the end-to-end test runs the README's scripts/run under an X server of its own.
#
#   readme_test.sh E2E_TESTS
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrimo-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q "$top" "$work/kestrimo"
KESTRIMO_E2E_CLONE=$work/kestrimo "$top/scripts/e2e-env" "$1" --gtest_filter='ReadmeTest.*'
