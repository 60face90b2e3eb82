# SPDX-License-Identifier: MIT

# Two printers, each on its own bus with usblp bound: ten runs of --all get power reach
# each printer once, and /dev/usb/lp0 and lp1 stay with the printers they named before
# (nothing released them, so usblp never bound them again in another order); a job sent
# to lp0 after the runs reaches the printer lp0 named at the start.
require_ctl
load_module dummy_hcd is_high_speed=1 num=2
load_module libcomposite
load_module usb_f_printer
mount -t configfs none /sys/kernel/config || abort "cannot mount configfs"
load_module usblp
set -- $(ls /sys/class/udc)
[ $# -eq 2 ] || abort "dummy_hcd made $# UDCs, expected 2"
udcs="$1 $2"

n=0
for udc in $udcs; do
  STATE=/tmp/printer$n.json
  GADGET=/sys/kernel/config/usb_gadget/lx4170-$n
  printer_state "{\"identity\": {\"serial\": \"00000000000$n\"}, \"settings\": {\"power\": $n}}"
  gadget_create
  echo "$udc" >"$GADGET/UDC" || abort "cannot bind gadget $n to $udc"
  lx4170-gadget-printer serve "$STATE" "/dev/g_printer$n" >>"/tmp/gadget$n.out" 2>&1 &
  n=$((n + 1))
done
both_bound() { [ -e /dev/usb/lp0 ] && [ -e /dev/usb/lp1 ]; }
wait_until 10 "usblp binds both printers" both_bound || abort "usblp did not bind both printers"
both_serving() { grep -q '^serving' /tmp/gadget0.out && grep -q '^serving' /tmp/gadget1.out; }
wait_until 10 "both gadget servers serve" both_serving || abort "$(cat /tmp/gadget0.out /tmp/gadget1.out)"

# Which port each node names: its sysfs parent is the printer's interface.
node_ports() {
  local node
  for node in lp0 lp1; do
    printf '%s=%s ' "$node" "$(basename "$(readlink -f "/sys/class/usbmisc/$node/device")")"
  done
}
ports_before=$(node_ports)
note "nodes: $ports_before"
events=$(usblp_events)

moved=0
failed=0
run=1
while [ "$run" -le 10 ]; do
  ctl "all-$run" --all get power --json
  if [ "$ctl_status" -ne 0 ] || [ "$(lx4170-json-get "/tmp/all-$run.out" /printers/0/power)" != OFF ] ||
    [ "$(lx4170-json-get "/tmp/all-$run.out" /printers/1/power)" != ON ]; then
    failed=$((failed + 1))
  fi
  [ "$(node_ports)" = "$ports_before" ] || moved=$((moved + 1))
  run=$((run + 1))
done
if [ "$failed" -eq 0 ]; then
  ok "10 of 10 runs of --all get power read both printers"
else
  fail "$failed of 10 runs of --all get power failed"
fi
if [ "$moved" -eq 0 ] && [ "$(usblp_events)" -eq "$events" ]; then
  ok "the lp nodes stayed with their printers ($ports_before) and usblp stayed bound"
else
  fail "the lp nodes moved in $moved runs (now $(node_ports)), usblp events $events -> $(usblp_events)"
fi

# A job through lp0 reaches the printer lp0 named at the start.
first=$(echo "$ports_before" | sed 's/^lp0=\([^ :]*\).*/\1/')
printf '\033@JOB' >/dev/usb/lp0 || fail "the job could not be written to /dev/usb/lp0"
bus=${first%%-*}
WIRE_OF_LP0=/tmp/printer$((bus - 1)).json.wire
job_arrived() { grep -q '4A 4F 42' "$WIRE_OF_LP0"; }
if wait_until 10 "the job reaches the printer at $first" job_arrived; then
  ok "the job sent to /dev/usb/lp0 reached the printer at $first"
fi
