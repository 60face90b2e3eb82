# SPDX-License-Identifier: MIT

# In one process: the power's reply comes 5.6 s after its command, past its read. The
# next read owes it and sends SOFT_RESET, which the kernel's printer gadget takes while
# the printer still sends the reply it held, ahead of the length's reply. The length
# shown must be the printer's, not the power's value read as a length.
printer_state '{"settings": {"power": 1, "length": 6}, "faults": {"reply": "late", "late_ms": 5600, "reply_once": true}}'
printer_up high usblp

ctl held --verbose get power length --json
expect_status 1 "get power length, the power's reply 5.6 s late"
expect_json held /power null
expect_json held /length +3.0%
expect_json held /errors/0/key GettingGetCommandError
grep -q '^open_pipes SOFT_RESET = 0x0 = 0, owed 32$' /tmp/held.err &&
  ok "the kernel's gadget took SOFT_RESET" || fail "no SOFT_RESET taken for the owed reply"
grep -q '^ReceiveAfter DrainPipe' /tmp/held.err &&
  ok "the length's own reply was found behind the held one" ||
  fail "no bytes found behind the held reply"
