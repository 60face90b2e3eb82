# SPDX-License-Identifier: MIT

# A user who is not root, in group lp, with usblp bound and udevd giving the nodes the
# group and mode Debian's rules give them (/dev/bus/usb: lp 0664, /dev/usb/lpN: lp 0660):
# 20 runs of get in a row all succeed, and usblp's node stays the same node with the same
# group and mode throughout (nothing detached usblp, so the kernel never made it again).
require_ctl
usb_stack high usblp
gadget_create

udevd=$(command -v systemd-udevd) || abort "systemd-udevd is not in the VM image (package udev on the build machine)"
mkdir -p /etc/udev/rules.d /run/udev
cat >/etc/udev/rules.d/50-printers.rules <<'RULES'
SUBSYSTEM=="usb", ENV{DEVTYPE}=="usb_device", GROUP="lp", MODE="0664"
SUBSYSTEM=="usbmisc", KERNEL=="lp[0-9]*", GROUP="lp", MODE="0660"
RULES
printf 'root:x:0:0:root:/tmp:/bin/sh\nprinter:x:1000:1000:printer:/tmp/printer:/bin/sh\n' >/etc/passwd
printf 'root:x:0:\nlp:x:7:printer\nprinter:x:1000:\n' >/etc/group
mkdir -p -m 0700 /tmp/printer && chown 1000:1000 /tmp/printer
"$udevd" --daemon || abort "systemd-udevd does not start"
wait_until 10 "udevd is ready" test -S /run/udev/control || abort "udevd is not ready"

gadget_plug
node_state() { stat -c '%i %g %a' /dev/usb/lp0 2>/dev/null; }
node_ready() { [ "$(stat -c '%g %a' /dev/usb/lp0 2>/dev/null)" = "7 660" ]; }
wait_until 10 "udev gives /dev/usb/lp0 group lp, mode 0660" node_ready || abort "the node is $(node_state)"
d=$(host_device)
usb_node=$(printf '/dev/bus/usb/%03d/%03d' "$(cat "$d/busnum")" "$(cat "$d/devnum")")
usb_ready() { [ "$(stat -c '%g %a' "$usb_node")" = "7 664" ]; }
wait_until 10 "udev gives $usb_node group lp, mode 0664" usb_ready || abort "$usb_node is $(stat -c '%g %a' "$usb_node")"
node_before=$(node_state)
events=$(usblp_events)
[ "$(su -s /bin/sh printer -c 'id -u')" = 1000 ] || abort "su does not run commands as the user"

failed=0
run=1
while [ "$run" -le 20 ]; do
  su -s /bin/sh printer -c 'unset XDG_RUNTIME_DIR; exec timeout -s KILL 60 lx4170ctl get --json' \
    >/tmp/user.out 2>/tmp/user.err
  status=$?
  if [ "$status" -ne 0 ] || ! grep -q '"errors":\[\]' /tmp/user.out; then
    failed=$((failed + 1))
    echo "run $run: exit $status"
    sed 's/^/   | /' /tmp/user.out
    sed 's/^/  !| /' /tmp/user.err
  fi
  run=$((run + 1))
done
if [ "$failed" -eq 0 ]; then
  ok "20 of 20 get runs as a user in group lp succeeded"
else
  fail "$failed of 20 get runs as a user in group lp failed"
fi
if [ "$(node_state)" = "$node_before" ]; then
  ok "/dev/usb/lp0 stayed the same node, group lp, mode 0660 ($node_before)"
else
  fail "/dev/usb/lp0 changed: $node_before, now $(node_state)"
fi
expect_usblp_kept "$events" "the 20 runs"
