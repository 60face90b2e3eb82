# SPDX-License-Identifier: MIT

# A printer whose interface 0 is IPP over USB (7/1/4, for driverless printing) and
# interface 1 the printer (7/1/2), with usblp loaded as Debian loads it: usblp binds
# interface 1, list calls the printer usable, and the commands use interface 1 through
# usblp's node; interface 0 is never touched and usblp stays bound.
require_ctl
load_module usblp
printer_state '{"settings": {"power": 1, "full_cut": 7}}'
GADGETFS_OPTIONS=--ipp-first
gadgetfs_printer_up high
d=$(host_device)
ipp_interface=$d/${d##*/}:1.0
printer_interface=$d/${d##*/}:1.1
printer_bound() { [ "$(basename "$(readlink "$printer_interface/driver")")" = usblp ]; }
wait_until 10 "usblp binds interface 1" printer_bound || abort "usblp did not bind interface 1"
if [ -e "$ipp_interface/driver" ]; then
  fail "a driver is bound to the IPP-over-USB interface: $(readlink "$ipp_interface/driver")"
else
  ok "no driver on the IPP-over-USB interface"
fi
events=$(usblp_events)
settings=$(grep -c '^setting' /tmp/gadget.out)  # usblp's probe selected setting 1

ctl list --json list
expect_status 0 "list"
expect_json list /printers/0/access ok

wire_mark
ctl get get --json
expect_status 0 "get"
expect_json get /power ON
expect_json get /full-cut +0.5mm
expect_json get /errors "[]"
ctl set set power OFF --json
expect_status 0 "set power OFF"
expect_stored power 0
expect_wire_has "1B 69 55 70 00 00"

if printer_bound && [ "$(usblp_events)" -eq "$events" ]; then
  ok "usblp stayed bound to interface 1 through get and set"
else
  fail "usblp was removed or probed again:"
  dmesg | grep -E 'usblp[0-9]*: (removed|USB .*printer dev)' | sed 's/^/   dmesg| /'
fi
if [ "$(grep -c '^setting' /tmp/gadget.out)" -eq "$settings" ]; then
  ok "no alternate setting was selected by the commands"
else
  fail "the commands selected an alternate setting: $(grep '^setting' /tmp/gadget.out | tr '\n' ' ')"
fi
