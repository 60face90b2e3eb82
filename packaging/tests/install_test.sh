#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` of the build tree into a temporary root (DESTDIR, prefix /usr)
# puts every file in its place, and the installed desktop entry and metainfo pass
# their validators.
#   install_test.sh BUILD_DIR UDEV_RULES_DIR WINDOW(yes|no) LINTIAN_OVERRIDES(yes|no) UNIT_DIR
set -euo pipefail
build=$1 rules_dir=$2 window=$3 overrides=$4 unit_dir=$5
here=$(dirname "$0")
source "$here/expected_files.sh"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

faults=0
check_installed_files "$root" "$rules_dir" "$window" "$overrides" "$unit_dir" || faults=1
if command -v desktop-file-validate >/dev/null && command -v appstreamcli >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/com.varnesk.lx4170_settings.desktop" ||
    faults=1
  appstreamcli validate --no-net "$root/usr/share/metainfo/com.varnesk.lx4170_settings.metainfo.xml" >/dev/null ||
    faults=1
fi
# The installed tool runs.
[[ $("$root/usr/bin/lx4170ctl" --version) == 'lx4170ctl '* ]] || {
  echo "FAIL: the installed lx4170ctl does not run"
  faults=1
}
((faults == 0)) || exit 1
echo "passed: $(files_under "$root" | wc -l) files"
