# SPDX-License-Identifier: MIT

# The printer enumerates through the real USB stack: usblp binds its interface and
# reads the whole IEEE 1284 device ID, and lx4170ctl lists it.
printer_state '{}'
printer_up high usblp

interface=$(host_interface)
expected=$(lx4170-gadget-printer device-id "$STATE")
got=$(cat "$interface/ieee1284_id")
if [ "$got" = "$expected" ]; then
  ok "usblp read the whole device ID: $got"
else
  fail "usblp read the device ID '$got', expected '$expected'"
fi
[ -e /dev/usb/lp0 ] && ok "/dev/usb/lp0 is there" || fail "no /dev/usb/lp0"

device=$(host_device)
ctl list list
expect_status 0 "list"
entry=$(printf '%03d.*%03d' "$(cat "$device/busnum")" "$(cat "$device/devnum")")
if grep -q "$entry" /tmp/list.out; then
  ok "list shows the printer at its bus and address"
else
  fail "list does not show bus $(cat "$device/busnum") address $(cat "$device/devnum")"
fi
