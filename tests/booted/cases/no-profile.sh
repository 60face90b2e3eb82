# SPDX-License-Identifier: MIT
# Without a profile the unit's condition keeps it from running: nothing is sent.

rm -f "$PROFILE"
usb_stack is_high_speed=1
gadget_create
unit=lx4170-apply@1-1.service
plug_and_wait "$unit"
[ "$(systemctl show -p ConditionResult --value "$unit")" = no ] &&
  ok "$unit skipped by its condition" || fail "$unit ran without a profile"
udevadm settle
sleep 1
expect_wire_nothing
gadget_unplug
