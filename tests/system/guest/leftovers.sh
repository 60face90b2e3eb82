# SPDX-License-Identifier: MIT

# Replies left over on the gadgetfs printer, which does with SOFT_RESET what its state
# says: reads and a set right after a read that gave up on the power's reply, in a new
# process and in the same one. Each shows or compares the printer's own value, or fails.
#
#   leftovers_case SOFT_RESET     flush | refuse | send-held

LEFTOVERS_STATE='{"settings": {"power": 1, "length": 0}, "faults": {"reply": "late", "late_ms": 5600, "reply_once": true, "soft_reset": "%s"}}'

# A new gadgetfs printer process: the device leaves the bus and comes back, and the
# printer's first reply is late again.
gadgetfs_restart() {
  local serving
  serving=$(grep -c '^serving' /tmp/gadget.out)
  server_stop
  wait_until 10 "the host loses the gadgetfs printer" host_gone
  lx4170-gadgetfs-printer serve "$STATE" /dev/gadget >>/tmp/gadget.out 2>>/tmp/gadget.err &
  server_pid=$!
  wait_until 10 "the gadgetfs printer serves again" \
    sh -c "[ \$(grep -c '^serving' /tmp/gadget.out) -gt $serving ]" ||
    abort "the gadgetfs printer does not serve again"
  wait_until 10 "the host enumerates the gadgetfs printer again" host_interface ||
    abort "no gadget on the host side"
}

leftovers_case() {
  local reset=$1
  # shellcheck disable=SC2059  # the state is the format
  printer_state "$(printf "$LEFTOVERS_STATE" "$reset")"
  gadgetfs_printer_up high

  note "a new process after the timed-out read"
  ctl first get power --json
  expect_status 1 "get power, its reply 5.6 s late"
  ctl second get length --json
  expect_status 0 "get length at once, in a new process"
  expect_json second /length 0.0%

  note "a set after the timed-out read"
  gadgetfs_restart
  ctl first-set get power --json
  expect_status 1 "get power, its reply 5.6 s late"
  ctl set set length +3.0% --json
  expect_status 0 "set length +3.0% at once, in a new process"
  expect_json set /length +3.0%
  expect_stored length 6

  note "in the same process"
  gadgetfs_restart
  ctl same get power length --json
  expect_status 1 "get power length, the power's reply 5.6 s late"
  expect_json same /power null
  expect_json same /length +3.0%

  grep -q "^soft reset $([ "$reset" = refuse ] && echo refused || echo taken)" /tmp/gadget.out &&
    ok "the printer saw SOFT_RESET" || fail "the printer saw no SOFT_RESET"
}
