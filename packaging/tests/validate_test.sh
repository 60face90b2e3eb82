#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop entry and the AppStream metainfo pass their validators, and the man pages
# render without warnings.
#   validate_test.sh DESKTOP_FILE METAINFO_FILE MAN_PAGE...
# Exit status: 0 passed, 1 failed, 77 a validator is not installed.
set -euo pipefail
desktop=$1 metainfo=$2
shift 2

missing=()
command -v desktop-file-validate >/dev/null || missing+=("desktop-file-validate (desktop-file-utils)")
command -v appstreamcli >/dev/null || missing+=("appstreamcli (appstream)")
command -v man >/dev/null || missing+=("man (man-db)")
if ((${#missing[@]} > 0)); then
  echo "SKIPPED: not installed: ${missing[*]}"
  exit 77
fi

faults=0
echo "desktop-file-validate $desktop"
desktop-file-validate "$desktop" || faults=1
# With an output, desktop-file-validate still exits 0 for hints; none are wanted.
if [[ -n $(desktop-file-validate "$desktop" 2>&1) ]]; then
  faults=1
fi
echo "appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net --pedantic "$metainfo" || faults=1
for page in "$@"; do
  echo "man --warnings $page"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  if [[ -n $warnings ]]; then
    echo "$warnings"
    faults=1
  fi
done
((faults == 0)) || exit 1
echo passed
