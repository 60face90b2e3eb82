# SPDX-License-Identifier: MIT

# A program printing through usblp's node: holding /dev/usb/lp0 open idle, then
# writing through it while a set runs. The commands fail as busy with the explanation
# line and detach nothing: every write of the program succeeds, and usblp stays bound.
printer_state '{"settings": {"power": 0}}'
printer_up high usblp
events=$(usblp_events)

# holder COUNT: opens the node and says so, writes COUNT bytes, one every 0.1 s, then
# holds it idle until holder_end, which has it write one byte more and close it; "done"
# when every write went through.
holder() {
  rm -f /tmp/lp.stop
  (
    exec 3>/dev/usb/lp0 || exit 1
    echo held
    i=0
    while [ "$i" -lt "$1" ]; do
      sleep 0.1
      printf 'Z' >&3 || { echo "write $i failed"; exit 1; }
      i=$((i + 1))
    done
    while [ ! -e /tmp/lp.stop ]; do
      sleep 0.1
    done
    printf 'Z' >&3 || { echo "the write after the command failed"; exit 1; }
    echo done
  ) >/tmp/lp.out 2>&1 &
  holder_pid=$!
  wait_until 10 "a program opens /dev/usb/lp0" grep -q '^held' /tmp/lp.out ||
    abort "$(cat /tmp/lp.out)"
}

holder_end() {
  : >/tmp/lp.stop
  wait "$holder_pid"
  if grep -q '^done' /tmp/lp.out; then
    ok "every write through /dev/usb/lp0 succeeded"
  else
    fail "the printing program: $(cat /tmp/lp.out)"
  fi
}

expect_busy_line() {
  if grep -q 'lx4170ctl doctor' "/tmp/$1.err"; then
    ok "$1: the error line explains the busy printer"
  else
    fail "$1: no explanation line for the busy printer"
  fi
}

# Held idle: the window's first read and lx4170ctl get fail as busy, list says so; the
# next write works.
holder 0
wire_mark
ctl get get power --json
expect_status 1 "get while a program holds /dev/usb/lp0"
expect_json get /power null
expect_json get /errors/0/code -6
expect_busy_line get
ctl doctor doctor
if grep -q "$holder_pid" /tmp/doctor.out; then
  ok "doctor names the program holding /dev/usb/lp0"
else
  fail "doctor does not name the program holding /dev/usb/lp0 (pid $holder_pid)"
fi
ctl list --json list
expect_json list /printers/0/access busy
holder_end
expect_usblp_kept "$events" "get, doctor and list"

# Writing while a set runs.
holder 30
ctl set set power ON --json
expect_status 1 "set while a program prints through /dev/usb/lp0"
expect_json set /errors/0/code -6
expect_busy_line set
expect_stored power 0
holder_end
expect_usblp_kept "$events" "the set"

# Once the program is done, the printer is free again.
ctl after set power ON --json
expect_status 0 "set after the program closed /dev/usb/lp0"
expect_stored power 1
wait_until 10 "usblp binds the interface again" usblp_bound
