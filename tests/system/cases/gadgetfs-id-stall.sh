# SPDX-License-Identifier: MIT

# A printer whose identity is only in its device ID stalls GET_DEVICE_ID three times, as a
# busy printer may. The first command's search asks twice, is stalled twice and says that
# the device at its port did not say who it is (not that no printer is connected). The
# next command's search is stalled once, asks again, and every value is read.
require_ctl
printer_state '{"settings": {"power": 1, "command_mode": 1, "length": 4, "full_cut": -14, "half_cut": 14}}'
GADGETFS_OPTIONS="--id-only --stall-device-id 3"
gadgetfs_printer_up high
port=$(basename "$(host_device)")

ctl unidentified get power --json
expect_status 1 "get while the printer stalls its identity twice"
expect_json unidentified /errors/0/key CliPrinterUnidentified
if grep -q "port $port did not say who it is" /tmp/unidentified.err; then
  ok "the message names the port $port"
else
  fail "the message does not name the port $port"
fi
if grep -q "no LX-4170QDW is connected" /tmp/unidentified.err; then
  fail "the message says that no printer is connected"
else
  ok "the message does not say that no printer is connected"
fi

ctl get get --json
expect_status 0 "get with one stalled GET_DEVICE_ID"
expect_json get /power ON
expect_json get /command-mode Raster
expect_json get /length +2.0%
expect_json get /full-cut -1.0mm
expect_json get /half-cut +1.0mm
expect_json get /errors "[]"
stalls=$(grep -c '^device id stalled' /tmp/gadget.out)
if [ "$stalls" -eq 3 ]; then
  ok "the printer stalled GET_DEVICE_ID 3 times"
else
  fail "the printer stalled GET_DEVICE_ID $stalls times, expected 3"
fi
