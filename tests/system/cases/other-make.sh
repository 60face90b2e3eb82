# SPDX-License-Identifier: MIT

# A printer of another make on the bus: every command says that no printer of the model
# is connected, and that printer receives nothing at all, not even the opening commands
# or a status request, and keeps usblp bound throughout.
printer_state '{"identity": {"manufacturer": "Quillan", "product": "QX-20", "serial": "Q00017"}}'
printer_up high usblp
events=$(usblp_events)

ctl get get --json
expect_status 1 "get"
expect_json get /power null
expect_json get /half-cut null
expect_json get /errors/0/key CliNoPrinter
expect_json get /errors/0/code 0
ctl set set power ON
expect_status 1 "set"
ctl print test-print length +1.0%
expect_status 1 "test print"
ctl status status --json
expect_status 1 "status"
expect_json status /errors/0/key CliNoPrinter
ctl list list
expect_status 0 "list"
if grep -q '^bus ' /tmp/list.out; then
  fail "list shows the other printer"
else
  ok "list shows no printer of the model"
fi
expect_wire_nothing
# Its identity was read without taking it from usblp: a print job on it goes on.
expect_usblp_kept "$events" "the commands"
