# SPDX-License-Identifier: MIT

# A print job that opens /dev/usb/lp0 while an exchange is going on (the printer answers
# late, so the exchange holds the node for a while): the job's opens fail with EBUSY, the
# kernel's "in use", never with ENOENT (the node is there throughout); once the exchange
# is done the job opens the node and all its bytes reach the printer, and the exchange
# read its value.
require_ctl
printer_state '{"settings": {"power": 1}, "faults": {"reply": "late", "late_ms": 1500}}'
printer_up high usblp
events=$(usblp_events)

# The exchange is waiting for its reply once the printer has its command.
exchange_waiting() {
  case " $(wire_out) " in
    *" 1B 69 55 70 01 "*) return 0 ;;
    *) return 1 ;;
  esac
}

wire_mark
ctl_background get get power --json
wait_until 10 "the printer receives the get command" exchange_waiting ||
  abort "the exchange did not send its command"
lx4170-lp-job /dev/usb/lp0 20 JOBDATA42 >/tmp/job.out 2>&1
job_status=$?
ctl_wait
note "the job: $(cat /tmp/job.out)"
expect_status 0 "get power while a job waits for /dev/usb/lp0"
expect_json get /power ON
if [ "$job_status" -eq 0 ]; then
  ok "the job opened /dev/usb/lp0 and wrote all its bytes"
else
  fail "the job: $(cat /tmp/job.out)"
fi
if grep -q 'enoent 0 ' /tmp/job.out; then
  ok "the job never saw ENOENT"
else
  fail "the job saw ENOENT: $(cat /tmp/job.out)"
fi
if grep -q 'ebusy 0 ' /tmp/job.out; then
  fail "the job never saw EBUSY: it did not open the node during the exchange"
else
  ok "the job saw EBUSY while the exchange held the node"
fi
expect_wire_has "4A 4F 42 44 41 54 41 34 32"
expect_usblp_kept "$events" "the exchange and the job"
