# SPDX-License-Identifier: MIT

# A reply that comes after the read gave up stays queued on the IN pipe (the gadget,
# like a printer, keeps it). The next exchanges must not take it for their own reply:
# each setting read afterwards must show its own value.
printer_state '{"settings": {"power": 1, "command_mode": 0, "length": 4, "full_cut": 0, "half_cut": 0}, "faults": {"reply": "late", "late_ms": 6000}}'
printer_up high usblp

ctl late get power --json
expect_status 1 "get from a printer that answers after the read gave up"
expect_json late /errors/0/key GettingGetCommandError
stale_queued() { grep -q '^in ' "$WIRE"; }
wait_until 10 "the late reply goes out" stale_queued

# The printer answers at once from now on; its late reply is still queued.
printer_state '{"settings": {"power": 1, "command_mode": 0, "length": 4, "full_cut": 0, "half_cut": 0}}'
printer_restart
ctl after get --json
expect_json after /power ON
expect_json after /command-mode ESC/P
expect_json after /length +2.0%
expect_json after /full-cut 0.0mm
expect_json after /half-cut 0.0mm
