#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion of lx4170ctl parses, and completes commands, options, settings,
# values and serial numbers (the last through the built lx4170ctl against two virtual
# printers).
#   completion_test.sh COMPLETION_FILE LX4170CTL_DIR
set -euo pipefail
file=$1
export PATH="$2:$PATH"
bash -n "$file"
source "$file"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
echo '{"identity": {"serial": "SER-A"}}' >"$dir/a.json"
echo '{"identity": {"serial": "SER-B"}}' >"$dir/b.json"

faults=0
# complete WORD... : the words offered for the last word of `lx4170ctl WORD...`.
complete_line() {
  COMP_WORDS=(lx4170ctl "$@")
  COMP_CWORD=$(($# ))
  COMPREPLY=()
  _lx4170ctl
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {  # EXPECTED WORD...
  local expected=$1 actual
  shift
  actual=$(complete_line "$@")
  if [[ $actual != "$expected" ]]; then
    echo "FAIL: lx4170ctl $*<TAB>: expected '$expected', got '$actual'"
    faults=1
  fi
}

expect 'list' l
expect 'set status' s
expect 'apply' --json a
expect '--verbose --version' --ve
expect '--serial' --se
expect 'command-mode full-cut half-cut length power' get ''
expect 'half-cut' --all get power h
expect 'full-cut half-cut length' test-print ''
expect '+0.5mm +1.0mm' set full-cut +
expect 'OFF ON' set power ''
expect 'Zimbrel\ Template' set command-mode Z
expect 'basic calibration' reset ''
expect '' status ''
expect 'de en' --lang ''
expect 'SER-A SER-B' --virtual "$dir/a.json" --virtual "$dir/b.json" --serial ''
expect 'SER-B' --virtual "$dir/a.json" --virtual "$dir/b.json" --serial SER-B
((faults == 0)) || exit 1
echo "passed"
