# SPDX-License-Identifier: MIT

# The gadgetfs printer refuses SOFT_RESET and keeps the power reply its read gave up on;
# it sends it about 3 s into the next exchange, ahead of the command-mode reply, as a
# printer answers in order. That read drops the owed bytes and shows its own value.
printer_state '{"settings": {"power": 1, "command_mode": 3, "length": -2}, "faults": {"reply": "late", "late_ms": 7600, "reply_once": true, "soft_reset": "refuse"}}'
gadgetfs_printer_up high

ctl late --verbose get power command-mode length --json
expect_status 1 "get power command-mode length, the power reply late"
expect_json late /power null
expect_json late /command-mode "Zimbrel Template"
expect_json late /length -1.0%
expect_json late /errors/0/key GettingGetCommandError
grep -q '^soft reset refused' /tmp/gadget.out && ok "the printer refused SOFT_RESET" ||
  fail "the printer saw no SOFT_RESET"
grep -q '^ReceiveOwed 32, discarded 32$' /tmp/late.err && ok "the late power reply was dropped" ||
  fail "the late power reply was not dropped by the next read"
