# SPDX-License-Identifier: MIT

# A printer that never sends its first reply and answers the later ones at once. The
# next open owes the reply and sends SOFT_RESET, which the kernel's printer gadget takes:
# nothing is owed afterwards, so the other settings show their own values after one read
# budget and their own short exchanges, with no wait for the reply that never comes.
printer_state '{"settings": {"power": 1, "command_mode": 3, "length": -2, "full_cut": 7, "half_cut": -14}, "faults": {"reply": "none", "reply_once": true}}'
printer_up high usblp

ctl once --verbose get power command-mode length --json
expect_status 1 "get power command-mode length, the power reply never sent"
expect_json once /power null
expect_json once /command-mode "Zimbrel Template"
expect_json once /length -1.0%
expect_json once /errors/0/key GettingGetCommandError
expect_json once /errors/0/code 0
resets=$(grep -c '^open_pipes SOFT_RESET = 0x0 = 0, owed 32$' /tmp/once.err)
[ "$resets" -eq 1 ] && ok "the kernel's gadget took one SOFT_RESET" ||
  fail "$resets SOFT_RESET taken, expected 1"
# One read budget (41 cycles of at most 0.12 s) and three short exchanges.
if [ "$ctl_cs" -lt 620 ]; then
  ok "no wait beyond the read budget for the reply never sent"
else
  fail "the get took $ctl_cs/100 s"
fi

ctl after get --json
expect_status 0 "get in a new run"
expect_json after /power ON
expect_json after /half-cut -1.0mm
wait_until 10 "usblp binds the interface again" usblp_bound && ok "usblp has the interface again"
