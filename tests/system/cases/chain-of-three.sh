# SPDX-License-Identifier: MIT

# A chain of three processes: the power's reply comes 10 s late and the printer answers
# in order, so the length's read, the second process's, gives up too. The third reads
# the full cut while both old replies arrive: it must show the printer's full cut or
# fail, never the power's or the length's value.
printer_state '{"settings": {"power": 1, "length": 6, "full_cut": -7}, "faults": {"reply": "late", "late_ms": 10000, "reply_once": true}}'
printer_up high usblp

ctl first get power --json
expect_status 1 "get power, its reply 10 s late"
ctl second get length --json
expect_status 1 "get length, its reply behind the power's"
ctl third --verbose get full-cut --json
expect_status 0 "get full-cut while the old replies arrive"
expect_json third /full-cut -0.5mm
