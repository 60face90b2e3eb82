# SPDX-License-Identifier: MIT

# A printer of another make with a real printer's layout (settings of protocol 1 and 2,
# on gadgetfs) and usblp bound: a get finds no printer of the model, and that printer
# sees no SET_INTERFACE and keeps usblp bound, with no removal and no new probe.
printer_state '{"identity": {"manufacturer": "Quillan", "product": "QX-20", "serial": "Q00018"}}'
gadgetfs_printer_up high
load_module usblp
wait_until 10 "usblp binds the printer interface" usblp_bound
events=$(usblp_events)
selections=$(grep -c '^setting ' /tmp/gadget.out)

wire_mark
ctl get get --json
expect_status 1 "get"
expect_json get /errors/0/code 0
expect_usblp_kept "$events" "the get"
if [ "$(grep -c '^setting ' /tmp/gadget.out)" -eq "$selections" ]; then
  ok "the printer saw no SET_INTERFACE"
else
  fail "the printer saw SET_INTERFACE: $(grep '^setting ' /tmp/gadget.out | tail -n +$((selections + 1)) | tr '\n' ' ')"
fi
expect_wire_nothing
