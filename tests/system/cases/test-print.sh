# SPDX-License-Identifier: MIT

# A test print goes out after the status request; with the cover open it is refused
# and the printer receives no test-print command.
printer_state '{"settings": {"full_cut": 7}}'
printer_up high usblp

wire_mark
ctl print test-print full-cut +1.0mm
expect_status 0 "test print"
# The status request in an exchange of its own, then the test print in another.
expect_wire_has "1B 40 1B 69 61 01 1B 69 53 1B 40 1B 69 61 01 54 0D 0E 0E 00"
expect_stored full_cut 7  # a test print stores nothing

printer_state '{"settings": {"full_cut": 7}, "status": {"cover_open": true}}'
printer_restart
ctl status status --json
expect_status 0 "status"
expect_json status /cover-open true
expect_json status /no-tape false

wire_mark
ctl refused test-print length -4.0%
expect_status 1 "test print with the cover open"
if [ -s /tmp/refused.err ]; then
  ok "the refusal is reported on standard error"
else
  fail "nothing on standard error for the refused test print"
fi
expect_wire_has "1B 40 1B 69 61 01 1B 69 53"
expect_wire_lacks "54 0C"
