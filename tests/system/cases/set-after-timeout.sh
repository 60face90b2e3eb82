# SPDX-License-Identifier: MIT

# A set right after a timed-out read: the power's late reply comes during the set's
# exchange. The set must compare the length the printer holds, not the power's reply:
# it took the value, so the set succeeds.
printer_state '{"settings": {"power": 1, "length": 0}, "faults": {"reply": "late", "late_ms": 5600, "reply_once": true}}'
printer_up high usblp

ctl first get power --json
expect_status 1 "get power, its reply 5.6 s late"
ctl set --verbose set length +3.0% --json
expect_status 0 "set length +3.0% right after"
expect_json set /length +3.0%
expect_stored length 6
