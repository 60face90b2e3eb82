#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks lx4170-apply@.service:
#   - systemd-analyze verify accepts an instance of it (a copy of its source that names
#     the built lx4170ctl, as verify wants the program to exist);
#   - it does nothing until the profile its command line names exists;
#   - its command line, run as systemd would run it for the port 1-2.3, applies the
#     profile to the printer at that port alone and says what it changed, and a second
#     run changes nothing. The printers are virtual ones: the port %i is a state file
#     here, beside another printer's;
#   - the port is passed as written (%i), its device nodes are open to it (the USB
#     device's and the printer driver's), and its debug lines stay out of its journal.
#   unit_test.sh UNIT UNIT_SOURCE LX4170CTL
# Exit status: 0 passed, 1 failed, 77 systemd-analyze is not installed.
set -euo pipefail
unit=$1 source=$2 ctl=$3
faults=0
fail() {
  echo "FAIL: $*"
  faults=1
}
command -v systemd-analyze >/dev/null || {
  echo "SKIPPED: systemd-analyze is not installed (Debian package systemd)"
  exit 77
}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

sed "s|@LX4170CTL@|$ctl|" "$source" >"$dir/lx4170-apply@.service"
cp "$dir/lx4170-apply@.service" "$dir/lx4170-apply@1-2.3.service"
if ! output=$(systemd-analyze verify --man=no "$dir/lx4170-apply@1-2.3.service" 2>&1); then
  fail "systemd-analyze verify: $output"
elif [[ -n $output ]]; then
  fail "systemd-analyze verify has something to say: $output"
fi
echo "systemd-analyze security (offline): $(systemd-analyze security --offline=true \
  "$dir/lx4170-apply@1-2.3.service" 2>/dev/null | tail -n 1 || true)"

profile=/etc/lx4170-settings/profile.json
grep -qx "ConditionPathExists=$profile" "$unit" || fail "no ConditionPathExists=$profile"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
read -ra words <<<"$exec_start"
expected=(--port %i apply "$profile")
[[ ${words[*]:1} == "${expected[*]}" ]] || fail "ExecStart is not 'lx4170ctl ${expected[*]}': $exec_start"
[[ $(basename "${words[0]}") == lx4170ctl ]] || fail "ExecStart does not run lx4170ctl: $exec_start"

# %I would undo systemd's escaping and turn every "-" of a port path into "/".
grep -v '^#' "$unit" | grep -q '%I' && fail "the unit names the port as %I: $(grep -v '^#' "$unit" | grep '%I')"
for class in char-usb_device char-usb; do
  grep -qx "DeviceAllow=$class rw" "$unit" || fail "no DeviceAllow=$class rw"
done
grep -qx "LogLevelMax=info" "$unit" || fail "no LogLevelMax=info: the debug lines reach the journal"

# The command line with the built tool, the virtual printer for the port and the
# profile in the test's folder.
echo '{"identity": {"serial": "PORT-1-2.3"}}' >"$dir/printer.json"
echo '{"identity": {"serial": "PORT-1-2.3"}}' >"$dir/other.json"
echo '{"power": "ON", "length": "+1.0%"}' >"$dir/profile.json"
run=(--virtual "$dir/other.json" --virtual "$dir/printer.json")
for word in "${words[@]:1}"; do
  case $word in
    %i) run+=("$dir/printer.json") ;;
    "$profile") run+=("$dir/profile.json") ;;
    *) run+=("$word") ;;
  esac
done
out=$(env -i LANG=C.UTF-8 "$ctl" "${run[@]}" 2>/dev/null) || fail "the first run failed: $out"
want=$'power: OFF -> ON (changed)\nlength: 0.0% -> +1.0% (changed)'
[[ $out == "$want" ]] || fail "the first run says '$out', not '$want'"
out=$(env -i LANG=C.UTF-8 "$ctl" "${run[@]}" 2>/dev/null) || fail "the second run failed: $out"
want=$'power: ON (unchanged)\nlength: +1.0% (unchanged)'
[[ $out == "$want" ]] || fail "the second run says '$out', not '$want'"
[[ ! -e $dir/other.json.wire ]] || fail "the printer at another port was reached"

((faults == 0)) || exit 1
echo "passed"
