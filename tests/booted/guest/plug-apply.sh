# SPDX-License-Identifier: MIT

# The plug case (cases/plug-apply*.sh): a printer plugged in ten times, each time with
# the factory settings: the unit applies the profile every time, each setting written
# once and read back right; plugged in again as it is, nothing is written. The unit's
# journal has the result lines alone.
#
#   plug_apply_case
plug_apply_case() {
  power_set="1B 69 55 70 00 01"
  length_set="55 0B 03 0D 04"
  mkdir -p /etc/lx4170-settings
  echo '{"power": "ON", "length": "+2.0%"}' >"$PROFILE"
  usb_stack is_high_speed=1
  printer_state '{"identity": {"serial": "PLUG0001"}}'
  gadget_create
  unit=lx4170-apply@1-1.service
  for plug in 1 2 3 4 5 6 7 8 9 10; do
    printer_state '{"identity": {"serial": "PLUG0001"}}'
    wire_mark
    unit_mark "$unit"
    gadget_plug
    [ "$(unit_of)" = "$unit" ] || fail "plug $plug: the printer is $(unit_of), not $unit"
    unit_wait "$unit" || continue
    result=$(systemctl show -p Result --value "$unit")
    [ "$result" = success ] && ok "plug $plug: $unit ran: $result" || fail "plug $plug: $unit: $result"
    expect_stored power 1
    expect_stored length 4
    stream=$(wire_out)
    for command in "$power_set" "$length_set"; do
      n=$(count_in "$stream" "$command")
      [ "$n" -eq 1 ] && ok "plug $plug: $command written once" || fail "plug $plug: $command written $n times"
    done
    lines=$(journal_of "$unit")
    want=$'power: OFF -> ON (changed)\nlength: 0.0% -> +2.0% (changed)'
    [ "$lines" = "$want" ] && ok "plug $plug: the journal says what changed" ||
      fail "plug $plug: the journal has: $lines"
    gadget_unplug
  done

  # Plugged in again as it is: the profile holds, nothing is written.
  wire_mark
  unit_mark "$unit"
  gadget_plug
  unit_wait "$unit"
  stream=$(wire_out)
  for command in "$power_set" "$length_set"; do
    [ "$(count_in "$stream" "$command")" -eq 0 ] && ok "replug: $command not written" ||
      fail "replug: $command written"
  done
  lines=$(journal_of "$unit")
  want=$'power: ON (unchanged)\nlength: +2.0% (unchanged)'
  [ "$lines" = "$want" ] && ok "replug: the journal says unchanged" || fail "replug: the journal has: $lines"

  # What an administrator reads: the result lines, no step-by-step lines.
  all=$(journalctl -q -o cat -u 'lx4170-apply@*')
  if grep -qE 'CUsbCom|settings\[|CUsb::|cusbLib' <<<"$all"; then
    fail "the units' journal has debug lines: $(grep -cE 'CUsbCom|settings\[' <<<"$all")"
  else
    ok "journalctl -u 'lx4170-apply@*': $(wc -l <<<"$all") lines, no debug line"
  fi
  gadget_unplug
}
