# SPDX-License-Identifier: MIT

# A printer that answers the first get 5.6 s late, after the read's budget, and the next
# one at once after it (as a printer answers in order): the late power answer is never
# taken for the length, which shows the printer's own value; a new run reads all five.
printer_state '{"settings": {"power": 1, "command_mode": 3, "length": -2, "full_cut": 7, "half_cut": -14}, "faults": {"reply": "late", "late_ms": 5600}}'
SERVER_OPTIONS=--late-once
printer_up high usblp

ctl late get power length --json
expect_status 1 "get power length, the power answer late"
expect_json late /power null
expect_json late /length -1.0%
expect_json late /errors/0/key GettingGetCommandError
expect_json late /errors/0/code 0

ctl after get --json
expect_status 0 "get in a new run"
expect_json after /power ON
expect_json after /command-mode "Zimbrel Template"
expect_json after /length -1.0%
expect_json after /full-cut +0.5mm
expect_json after /half-cut -1.0mm
