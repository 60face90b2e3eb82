# SPDX-License-Identifier: MIT

# Another program's raw job through the kernel's printer node: 100 KB of data, then a
# status request whose reply it never reads. The printer, slow with the job's data,
# answers the status request only after the job is done, when lx4170ctl get power has
# begun: that reply comes first, the power's right behind it. The power shown must be
# the printer's, not the status reply's byte 30.
printer_state '{"settings": {"power": 1}, "faults": {"reply": "late", "late_ms": 700, "reply_once": true}}'
printer_up high usblp

{ head -c 102400 /dev/zero; printf '\033iS'; } >/dev/usb/lp0 && ok "the job went out through /dev/usb/lp0" ||
  fail "the job could not be written to /dev/usb/lp0"
expect_job_reply_found
