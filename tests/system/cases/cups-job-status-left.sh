# SPDX-License-Identifier: MIT

# Another program's raw job through CUPS's own usb backend, run as the scheduler runs it:
# 100 KB of data, then a status request. The printer takes data slowly and answers the
# status request 9 s after it: the backend waits 7 s for back-channel data after its
# last write, then gives up and exits 0, and the reply comes while lx4170ctl get power
# (started right after) waits, the power's reply right behind it. The power shown must
# be the printer's, not the status reply's byte 30.
BACKEND=/usr/lib/cups/backend/usb
[ -x "$BACKEND" ] || abort "CUPS's usb backend is not in the VM image (vm-prepare could not fetch Debian's cups package)"
printer_state '{"settings": {"power": 1}, "faults": {"reply": "late", "late_ms": 9000, "reply_once": true}}'
SERVER_OPTIONS="/dev/g_printer0 --slow 50"
printer_up high usblp

# The backend run without arguments lists the printers it finds, one URI each.
"$BACKEND" >/tmp/backend-list.out 2>/tmp/backend-list.err
uri=$(sed -n 's/^direct \(usb:\/\/[^ ]*\) .*/\1/p' /tmp/backend-list.out | head -n1)
[ -n "$uri" ] && ok "the backend finds the printer at $uri" ||
  abort "the backend finds no printer: $(cat /tmp/backend-list.out /tmp/backend-list.err)"

{ head -c 102400 /dev/zero; printf '\033iS'; } >/tmp/job.prn
start=$(now_cs)
DEVICE_URI=$uri timeout -s KILL 60 "$BACKEND" 1 tester "status job" 1 "" /tmp/job.prn \
  >/tmp/backend.out 2>/tmp/backend.err
backend_status=$?
note "the backend took $((($(now_cs) - start) / 100)).$((($(now_cs) - start) % 100 / 10)) s"
sed 's/^/  backend| /' /tmp/backend.err | tail -n 20
[ "$backend_status" -eq 0 ] && ok "the job completed: the backend exits 0" ||
  fail "the backend exits $backend_status"
! grep -q 'Read 32 bytes of back-channel data' /tmp/backend.err &&
  ok "the backend gave up waiting for the status reply" ||
  fail "the backend read the status reply itself: nothing was left for lx4170ctl"
# The backend takes the interface from usblp for the job and gives it back after.
wait_until 10 "usblp binds the printer again after the job" usblp_bound

expect_job_reply_found
