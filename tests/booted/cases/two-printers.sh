# SPDX-License-Identifier: MIT
# Two printers plugged in at once, on two buses, usblp loading as Debian loads it:
# each gets its own unit run, and each setting is written once to each.

mkdir -p /etc/lx4170-settings
echo '{"power": "ON"}' >"$PROFILE"
power_set="1B 69 55 70 00 01"
usb_stack is_high_speed=1 num=2
printer_state '{"identity": {"serial": "TWO00001"}}'
gadget_create
first_gadget=$GADGET first_state=$STATE
GADGET=/sys/kernel/config/usb_gadget/lx4170b STATE=/tmp/printer2.json
printer_state '{"identity": {"serial": "TWO00002"}}'
gadget_create
second_gadget=$GADGET second_state=$STATE

for unit in lx4170-apply@1-1.service lx4170-apply@2-1.service; do
  unit_mark "$unit"
  eval "mark_${unit:13:1}=\$unit_marked"
done
echo dummy_udc.0 >"$first_gadget/UDC" || abort "cannot plug the first printer"
echo dummy_udc.1 >"$second_gadget/UDC" || abort "cannot plug the second printer"
wait_until 10 "both gadget devices appear" test -c /dev/g_printer1 || abort "no /dev/g_printer1"
lx4170-gadget-printer serve "$first_state" /dev/g_printer0 >>/tmp/gadget.out 2>>/tmp/gadget.err &
lx4170-gadget-printer serve "$second_state" /dev/g_printer1 >>/tmp/gadget2.out 2>>/tmp/gadget2.err &

for unit in lx4170-apply@1-1.service lx4170-apply@2-1.service; do
  eval "unit_marked=\$mark_${unit:13:1}"
  unit_wait "$unit" || continue
  [ "$(systemctl show -p Result --value "$unit")" = success ] && ok "$unit ran" ||
    fail "$unit: $(systemctl show -p Result --value "$unit"): $(journal_of "$unit")"
  [ "$(journal_of "$unit")" = "power: OFF -> ON (changed)" ] && ok "$unit: the journal says what changed" ||
    fail "$unit: the journal has: $(journal_of "$unit")"
done
for state in "$first_state" "$second_state"; do
  STATE=$state WIRE=$state.wire
  expect_stored power 1
  n=$(count_in "$(wire_out)" "$power_set")
  [ "$n" -eq 1 ] && ok "$state: power written once" || fail "$state: power written $n times"
done
# Each unit reached its own printer alone: one run each.
n=$(journalctl -q -o cat -u 'lx4170-apply@*' | grep -c 'changed')
[ "$n" -eq 2 ] && ok "two runs in all" || fail "$n changed lines in all"
