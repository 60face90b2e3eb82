# SPDX-License-Identifier: MIT

# The printer interface held by another process: the command fails as busy, the
# printer receives nothing, and the next try after the other process let go works.
printer_state '{"settings": {"power": 1}}'
printer_up high usblp

lx4170-usb-hold "$TEST_USB_ID" >/tmp/hold.out 2>&1 &
hold_pid=$!
holding() { grep -q '^held' /tmp/hold.out; }
wait_until 10 "another process claims the printer interface" holding || abort "$(cat /tmp/hold.out)"

wire_mark
ctl busy get power --json
expect_status 1 "get while another process holds the interface"
expect_json busy /power null
expect_json busy /errors/0/key GettingGetCommandError
expect_json busy /errors/0/code -6
if lx4170ctl --help | grep -q doctor; then
  if grep -q 'lx4170ctl doctor' /tmp/busy.err; then
    ok "the error names lx4170ctl doctor"
  else
    fail "the busy error does not name lx4170ctl doctor"
  fi
fi
expect_wire_nothing

kill -TERM "$hold_pid"
wait "$hold_pid"
grep -q '^released' /tmp/hold.out && ok "the other process released the interface" ||
  fail "the other process: $(cat /tmp/hold.out)"
wait_until 10 "usblp binds the interface again" usblp_bound

ctl after get power --json
expect_status 0 "get after the release"
expect_json after /power ON
