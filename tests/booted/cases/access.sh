# SPDX-License-Identifier: MIT
# Who may open the printer, as the package sets it up: the user logged in on tty1 (the
# seat's), a member of group lp, root; and a user with neither, whom doctor tells that
# the device is the seat user's. After the seat user logs out, the access list is gone
# and doctor tells the seat user so.

rm -f "$PROFILE"
wait_until 60 "$SEAT_USER is logged in on tty1 (autologin)" seat_session_active ||
  abort "no seat session: $(loginctl list-sessions --no-legend)"
ok "$SEAT_USER has the active seat session: $(loginctl list-sessions --no-legend | tr -s ' ')"
usb_stack is_high_speed=1
gadget_create
gadget_plug
udevadm settle
d=$(host_device)
node=/dev/bus/usb/$(printf %03d "$(cat "$d/busnum")")/$(printf %03d "$(cat "$d/devnum")")
wait_until 10 "the seat user's access list entry on $node" sh -c "getfacl -cp $node | grep -q '^user:$SEAT_USER:rw'"
note "$node: $(ls -l "$node" | cut -d' ' -f1,3,4), access list: $(getfacl -cp "$node" 2>/dev/null | tr '\n' ' ')"

# doctor_says USER NAME PROBLEMS [TEXT]: doctor as USER has PROBLEMS problem lines
# (the summary line aside) and, when given, a line with TEXT.
doctor_says() {
  local user=$1 name=$2 problems=$3 text=${4:-} got
  if [ "$user" = root ]; then
    ctl "$name" doctor
  else
    as_user "$user" "$name" doctor
  fi
  got=$(grep -c '^problem: ' "/tmp/$name.out")
  [ "$got" -eq "$problems" ] && ok "doctor as $user: $problems problems" ||
    fail "doctor as $user: $got problems, expected $problems"
  if [ -n "$text" ]; then
    grep -qF "$text" "/tmp/$name.out" && ok "doctor as $user says: $text" ||
      fail "doctor as $user does not say: $text"
  fi
}

doctor_says root doctor-root 0
doctor_says "$SEAT_USER" doctor-seat 0 "you may open its USB device $node"
doctor_says "$LP_USER" doctor-lp 0 "you may open its USB device $node"
doctor_says "$STRANGER" doctor-stranger 1 \
  "given the device to the user at the computer's own screen and keyboard ($SEAT_USER), and that is not you"
grep -q "has not reached the device" /tmp/doctor-stranger.out &&
  fail "doctor tells $STRANGER the rule has not reached the device" || ok "doctor does not blame the rule"

# Logged out: the access list entry goes, and the seat user is told why.
systemctl stop getty@tty1.service
loginctl terminate-user "$SEAT_USER"
wait_until 20 "the seat user's entry leaves $node" sh -c "! getfacl -cp $node | grep -q '^user:$SEAT_USER:'"
as_user "$SEAT_USER" get-after-logout get power
expect_status 1 "get as $SEAT_USER after logout"
doctor_says "$SEAT_USER" doctor-seat-gone 1 "and no one is logged in there"
doctor_says "$LP_USER" doctor-lp-after 0
gadget_unplug
