# SPDX-License-Identifier: MIT
# A malformed profile: the unit fails with status 2 once (no restart loop), its journal
# names the file and has no command-line hint, and nothing is sent.

mkdir -p /etc/lx4170-settings
printf '{"power": "ON",\n' >"$PROFILE"
usb_stack is_high_speed=1
gadget_create
unit=lx4170-apply@1-1.service
plug_and_wait "$unit"
[ "$(systemctl show -p ExecMainStatus --value "$unit")" = 2 ] && ok "$unit exit status 2" ||
  fail "$unit exit status $(systemctl show -p ExecMainStatus --value "$unit")"
[ "$(systemctl show -p NRestarts --value "$unit")" = 0 ] && ok "$unit not restarted" ||
  fail "$unit restarted $(systemctl show -p NRestarts --value "$unit") times"
lines=$(journal_of "$unit")
echo "$lines" | sed 's/^/   journal| /'
grep -q "$PROFILE is not valid JSON" <<<"$lines" && ok "the journal names the profile" ||
  fail "the journal does not name the profile"
grep -q -- "--help" <<<"$lines" && fail "the journal has a --help hint" || ok "no --help hint"
sleep 1
expect_wire_nothing
gadget_unplug
