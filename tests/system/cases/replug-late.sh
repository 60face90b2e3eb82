# SPDX-License-Identifier: MIT

# Replugged during a late reply: the printer stays switched on while its cable is out
# and still sends the power's reply after it is plugged in again, now that it holds OFF.
# A new process, which the replugged printer owes nothing, must show OFF: the old reply
# comes first, the power's own reply right behind it.
printer_state '{"settings": {"power": 1}, "faults": {"reply": "late", "late_ms": 4000, "reply_once": true}}'
SERVER_OPTIONS="/dev/g_printer0 --powered"
printer_up high usblp

wire_mark
ctl_background during get power --json
received_get() {
  case " $(wire_out) " in *" 1B 69 55 70 01 "*) return 0 ;; esac
  return 1
}
wait_until 20 "the printer receives the get command" received_get
gadget_unplug
ctl_wait
expect_status 1 "get while the printer is unplugged"

printer_state '{"settings": {"power": 0}}'
gadget_plug
ctl after --verbose get power --json
expect_status 0 "get power after plugging back in"
expect_json after /power OFF
grep -q '^ReceiveAfter DrainPipe\|^open_pipes DrainPipe' /tmp/after.err &&
  ok "the reply from before the unplug was found" ||
  fail "the reply from before the unplug was not seen"
