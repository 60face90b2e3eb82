# SPDX-License-Identifier: MIT

# The printer unplugged in the middle of an exchange (the gadget unbound from the UDC
# while the host waits for the reply), then plugged back in.
printer_state '{"faults": {"reply": "late", "late_ms": 3000}}'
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
expect_json during /power null
expect_json during /errors/0/key GettingGetCommandError
code=$(lx4170-json-get /tmp/during.out /errors/0/code)
if [ "$code" != 0 ]; then
  ok "the alert carries the error of the lost device ($code)"
else
  fail "the alert carries code 0, expected the error of the lost device"
fi

ctl away get power --json
expect_status 1 "get with no printer"
expect_json away /errors/0/key CliNoPrinter
expect_json away /errors/0/code 0

# Plugged back in, the printer answers at once and holds other values: a reply left
# from before the unplug would show up as a wrong value.
printer_state '{"settings": {"power": 1, "command_mode": 3, "length": 4, "full_cut": -7, "half_cut": 14}}'
gadget_plug
ctl back get --json
expect_status 0 "get after plugging back in"
expect_json back /power ON
expect_json back /command-mode "Zimbrel Template"
expect_json back /length +2.0%
expect_json back /full-cut -0.5mm
expect_json back /half-cut +1.0mm
