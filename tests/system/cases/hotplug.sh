# SPDX-License-Identifier: MIT

# The libusb backend's hotplug monitor sees the printer arrive when the gadget is bound
# to the UDC and leave when it is unbound, through udevd as on a desktop (each delay is
# reported); a monitor started while the printer is plugged in reports it at once.
usb_stack high usblp
gadget_create

udevd=$(command -v systemd-udevd) || abort "systemd-udevd is not in the VM image (package udev on the build machine)"
mkdir -p /run/udev
"$udevd" --daemon || abort "systemd-udevd does not start"
# libudev listens for udevd's events only where udevd runs: its control socket tells.
wait_until 10 "udevd is ready" test -S /run/udev/control || abort "udevd is not ready"

HOTPLUG_OUT=/tmp/hotplug.out
lx4170-hotplug-watch 120 >"$HOTPLUG_OUT" 2>/tmp/hotplug.err &
watch_pid=$!
watch_started() { grep -q '^started$' "$HOTPLUG_OUT"; }
wait_until 10 "the hotplug monitor starts" watch_started || abort "the monitor did not start: $(cat /tmp/hotplug.err)"

serial=$(lx4170-gadget-printer strings "$STATE" | sed -n 3p)

# expect_event NUMBER KIND SINCE: the NUMBERth line of KIND comes (its delay after SINCE,
# in hundredths of a second since boot, is reported) and names the printer at its bus
# and address.
expect_event() {
  local number=$1 kind=$2 since=$3 line port bus address got_serial match at
  has_event() { [ "$(grep -c "^$kind " "$HOTPLUG_OUT")" -ge "$number" ]; }
  if ! wait_until 20 "$kind event $number" has_event; then
    return
  fi
  line=$(grep "^$kind " "$HOTPLUG_OUT" | sed -n "${number}p")
  read -r _ port bus address got_serial match at <<EOF2
$line
EOF2
  note "$kind $(((at - since) * 10)) ms after the UDC was written: $line"
  if [ "$port $bus $address $got_serial $match" = "$device_port $device_bus $device_address $serial model" ]; then
    ok "$kind names the printer at $device_port (bus $device_bus, address $device_address), serial $serial"
  else
    fail "$kind names '$port $bus $address $got_serial $match', expected '$device_port $device_bus $device_address $serial model'"
  fi
}

remember_device() {
  local d
  d=$(host_device)
  device_port=${d##*/}
  device_bus=$(cat "$d/busnum")
  device_address=$(cat "$d/devnum")
}

for round in 1 2; do
  note "plug-in $round"
  since=$(now_cs)
  gadget_plug
  remember_device
  expect_event "$round" arrived "$since"
  note "unplug $round"
  since=$(now_cs)
  gadget_unplug
  expect_event "$round" left "$since"
done

gadget_plug
remember_device
lx4170-hotplug-watch 5 >/tmp/hotplug-start.out 2>&1
if grep -qx "arrived $device_port $device_bus $device_address $serial model [0-9]*" /tmp/hotplug-start.out; then
  ok "a monitor started with the printer plugged in reports it at once"
else
  fail "a monitor started with the printer plugged in reported: $(cat /tmp/hotplug-start.out)"
fi
if [ "$(grep -c '^left\|^arrived' "$HOTPLUG_OUT")" -eq 5 ]; then
  ok "no event but the plug-ins and unplugs"
else
  fail "events other than the plug-ins and unplugs:"
  sed 's/^/   hotplug| /' "$HOTPLUG_OUT"
fi

kill "$watch_pid" 2>/dev/null
wait "$watch_pid" 2>/dev/null
