# SPDX-License-Identifier: MIT

# Two processes: the first gives up on the power's reply, which comes 5.6 s after its
# command; the second, started at once, reads the length. It learns of the owed reply
# from the record the first left in $XDG_RUNTIME_DIR, and shows the printer's length,
# not the power's late reply read as a length.
printer_state '{"settings": {"power": 1, "length": 6}, "faults": {"reply": "late", "late_ms": 5600, "reply_once": true}}'
printer_up high usblp

ctl first get power --json
expect_status 1 "get power, its reply 5.6 s late"
ctl second --verbose get length --json
expect_status 0 "get length at once, in a new process"
expect_json second /length +3.0%
grep -q '^open_pipes recorded owed 32, unsure 0$' /tmp/second.err &&
  ok "the second process knew of the reply the first gave up on" ||
  fail "the second process did not know of the owed reply"
ctl third get length --json
expect_status 0 "get length once more"
expect_json third /length +3.0%
grep -q SOFT_RESET /tmp/third.err 2>/dev/null && fail "a SOFT_RESET with nothing owed" ||
  ok "nothing owed any more: no SOFT_RESET"
