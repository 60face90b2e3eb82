# SPDX-License-Identifier: MIT
# With usblp bound as Debian binds it, the seat user and a member of group lp each run
# get 20 times: every run reads the printer.

rm -f "$PROFILE"
wait_until 60 "$SEAT_USER is logged in on tty1 (autologin)" seat_session_active ||
  abort "no seat session"
usb_stack is_high_speed=1
gadget_create
gadget_plug
wait_until 20 "usblp binds the printer (loaded by udev)" usblp_bound || abort "usblp did not bind"
udevadm settle
for user in "$SEAT_USER" "$LP_USER"; do
  passed=0
  for run in $(seq 1 20); do
    as_user "$user" "get-$user-$run" get power >/dev/null
    [ "$ctl_status" -eq 0 ] && grep -qx 'power: OFF' "/tmp/get-$user-$run.out" && passed=$((passed + 1))
    [ "$ctl_status" -eq 0 ] || sed 's/^/   '"$user $run"'| /' "/tmp/get-$user-$run.err"
  done
  [ "$passed" -eq 20 ] && ok "$user: 20 of 20 get runs" || fail "$user: $passed of 20 get runs"
done
gadget_unplug
