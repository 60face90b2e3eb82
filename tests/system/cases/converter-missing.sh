# SPDX-License-Identifier: MIT

# A system without glibc's MACINTOSH converter (a trimmed image): every command fails
# and names the missing converter instead of saying that no printer is connected, and
# the printer receives nothing. The gadget server started before it went away.
printer_state '{}'
printer_up high usblp
module=$(find /usr/lib /lib -name MACINTOSH.so 2>/dev/null | head -n1)
[ -n "$module" ] || abort "the VM image has no MACINTOSH converter to take away"
mv "$module" /tmp/MACINTOSH.so.away

wire_mark
ctl get get power --json
expect_status 1 "get without the converter"
expect_json get /power null
expect_json get /errors/0/key GettingGetCommandError
expect_json get /errors/0/code -1002
ctl status status
expect_status 1 "status without the converter"
for name in get status; do
  if grep -q 'converter MACINTOSH' "/tmp/$name.err"; then
    ok "$name names the missing converter"
  else
    fail "$name does not name the missing converter"
  fi
done
expect_wire_nothing
