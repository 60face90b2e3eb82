# SPDX-License-Identifier: MIT

# A printer that answers after 1.5 s, within the read's budget: the value is read.
printer_state '{"settings": {"length": 6}, "faults": {"reply": "late", "late_ms": 1500}}'
printer_up high usblp

ctl get get length --json
expect_status 0 "get from a printer that answers late"
expect_json get /length +3.0%
expect_json get /errors "[]"
if [ "$ctl_cs" -ge 150 ]; then
  ok "the read waited for the late reply"
else
  fail "the read took $ctl_cs/100 s, less than the reply's delay"
fi
