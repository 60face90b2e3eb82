# SPDX-License-Identifier: MIT

# What the window's first read does, right after a process gave up on the command
# mode's reply: all five settings read in a new process. Each shows the printer's value.
printer_state '{"settings": {"power": 0, "command_mode": 1, "length": 4, "full_cut": 7, "half_cut": -7}, "faults": {"reply": "late", "late_ms": 5600, "reply_once": true}}'
printer_up high usblp

ctl first get command-mode --json
expect_status 1 "get command-mode, its reply 5.6 s late"
ctl all get --json
expect_status 0 "get all five in a new process"
expect_json all /power OFF
expect_json all /command-mode Raster
expect_json all /length +2.0%
expect_json all /full-cut +0.5mm
expect_json all /half-cut -0.5mm
