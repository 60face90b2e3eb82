# SPDX-License-Identifier: MIT

# Shell functions for the system-test cases (busybox sh, inside the VM).
#
# A case sets up the USB stack and the gadget, runs lx4170ctl on the host side of the
# same kernel and checks what came back and what the printer received. Every check
# prints "ok: ..." or "FAIL: ..."; the case fails when any check failed, and then the
# logs of the VM are printed.

# The USB vendor and product number of the test gadget (pid.codes' test pair).
TEST_USB_ID=1209:0001

GADGET=/sys/kernel/config/usb_gadget/lx4170
STATE=/tmp/printer.json
WIRE=/tmp/printer.json.wire
CTL_TIMEOUT=60  # no lx4170ctl run may take longer than this
failures=0
checks=0
server_pid=
server_starts=0
wire_mark=0

export HOME=/tmp LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/runtime
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
syslogd -O /tmp/syslog  # the service's log lines

note() { echo "-- $*"; }
ok() {
  echo "ok: $*"
  checks=$((checks + 1))
}
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  checks=$((checks + 1))
}
# A failure after which the case cannot go on.
abort() {
  fail "$*"
  finish
  exit 1
}

# Hundredths of a second since boot.
now_cs() {
  local up
  read -r up _ </proc/uptime
  echo "${up%.*}${up#*.}" | sed 's/^0*//;s/^$/0/'
}

# wait_until SECONDS DESCRIPTION COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local limit=$1 what=$2 deadline
  shift 2
  deadline=$(($(now_cs) + limit * 100))
  while ! "$@" >/dev/null 2>&1; do
    if [ "$(now_cs)" -ge "$deadline" ]; then
      fail "$what: not within $limit s"
      return 1
    fi
    sleep 0.02
  done
}

# ---- Kernel modules -------------------------------------------------------------

# load_module NAME [PARAMETER=VALUE...]: the module after the modules it needs.
load_module() {
  local name=$1 dep
  shift
  for dep in $(cat "/modules/$name.deps"); do
    [ -d "/sys/module/$(echo "$dep" | tr - _)" ] && continue
    if [ "$dep" = "$name" ]; then
      insmod "/modules/$dep.ko" "$@" || abort "insmod $dep $*"
    else
      insmod "/modules/$dep.ko" || abort "insmod $dep"
    fi
  done
}

# usb_stack SPEED [usblp]: dummy_hcd at high, full or super speed, the gadget function
# and, when asked, the kernel's printer driver on the host side.
usb_stack() {
  case "$1" in
    full) load_module dummy_hcd is_high_speed=0 ;;
    high) load_module dummy_hcd is_high_speed=1 ;;
    super) load_module dummy_hcd is_super_speed=1 ;;
    *) abort "unknown speed $1" ;;
  esac
  load_module libcomposite
  load_module usb_f_printer
  mount -t configfs none /sys/kernel/config || abort "cannot mount configfs"
  [ "${2:-}" = usblp ] && load_module usblp
  return 0
}

# ---- The printer ------------------------------------------------------------------

# printer_state JSON: the virtual printer's state file (read by the gadget server at
# each open of the gadget device; restart or replug for a change to take effect).
printer_state() {
  printf '%s\n' "$1" >"$STATE"
}

# gadget_create: the configfs gadget with one printer function, identity taken from
# the state file (string descriptors and the IEEE 1284 device ID).
gadget_create() {
  local strings id
  [ -f "$STATE" ] || printer_state '{}'
  strings=$(lx4170-gadget-printer strings "$STATE") || abort "the state file is unusable"
  mkdir -p "$GADGET" || abort "no configfs gadget support"
  echo "0x${TEST_USB_ID%:*}" >"$GADGET/idVendor"
  echo "0x${TEST_USB_ID#*:}" >"$GADGET/idProduct"
  echo 0x0200 >"$GADGET/bcdUSB"
  echo 0x0100 >"$GADGET/bcdDevice"
  mkdir -p "$GADGET/strings/0x409"
  echo "$strings" | sed -n 1p >"$GADGET/strings/0x409/manufacturer"
  echo "$strings" | sed -n 2p >"$GADGET/strings/0x409/product"
  echo "$strings" | sed -n 3p >"$GADGET/strings/0x409/serialnumber"
  mkdir -p "$GADGET/configs/c.1/strings/0x409"
  echo "printer" >"$GADGET/configs/c.1/strings/0x409/configuration"
  echo 100 >"$GADGET/configs/c.1/MaxPower"
  mkdir -p "$GADGET/functions/printer.usb0" || abort "no printer gadget function"
  id=$(lx4170-gadget-printer device-id "$STATE")
  # Kernel 6.1 sends the ID two bytes short (its length prefix counts the text only and
  # it sends that many bytes with the prefix): two padding characters, never sent, give
  # the host the whole ID with a length prefix that counts itself.
  printf '%s..' "$id" >"$GADGET/functions/printer.usb0/pnp_string"
  echo 10 >"$GADGET/functions/printer.usb0/q_len"
  ln -s "$GADGET/functions/printer.usb0" "$GADGET/configs/c.1/"
}

udc_name() {
  ls /sys/class/udc | head -n1
}

# The host side's sysfs directory of the gadget, if it is enumerated.
host_device() {
  local d
  for d in /sys/bus/usb/devices/*; do
    [ -f "$d/idVendor" ] || continue
    if [ "$(cat "$d/idVendor"):$(cat "$d/idProduct")" = "$TEST_USB_ID" ]; then
      echo "$d"
      return 0
    fi
  done
  return 1
}

host_interface() {
  local d
  d=$(host_device) || return 1
  [ -d "$d/${d##*/}:1.0" ] || return 1
  echo "$d/${d##*/}:1.0"
}

# The driver bound to the printer interface on the host side ("none" without one).
interface_driver() {
  local i
  i=$(host_interface) || return 1
  if [ -e "$i/driver" ]; then
    basename "$(readlink "$i/driver")"
  else
    echo none
  fi
}

usblp_bound() {
  [ "$(interface_driver)" = usblp ] && [ -e /dev/usb/lp0 ]
}

server_serving() {
  [ "$(grep -c '^serving' /tmp/gadget.out 2>/dev/null)" -ge "$server_starts" ]
}

# server_start: the virtual printer behind /dev/g_printer0.
server_start() {
  : >>/tmp/gadget.out
  server_starts=$(($(grep -c '^serving' /tmp/gadget.out) + 1))
  # shellcheck disable=SC2086  # SERVER_OPTIONS: words
  lx4170-gadget-printer serve "$STATE" ${SERVER_OPTIONS:-} >>/tmp/gadget.out 2>>/tmp/gadget.err &
  server_pid=$!
  wait_until 10 "the gadget server opens /dev/g_printer0" server_serving
}

server_stop() {
  [ -n "$server_pid" ] || return 0
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=
}

# printer_restart: a new printer process on the state file as it is now.
printer_restart() {
  server_stop
  server_start
}

# gadget_plug: binds the gadget to the UDC (plugs the printer in) and waits until the
# host has configured it, the host driver (if loaded) is bound and the server serves.
gadget_plug() {
  local udc
  udc=$(udc_name)
  [ -n "$udc" ] || abort "no UDC (dummy_hcd not loaded)"
  echo "$udc" >"$GADGET/UDC" || abort "cannot bind the gadget to $udc"
  wait_until 10 "the host enumerates the gadget" host_interface || abort "no gadget on the host side"
  if [ -d /sys/module/usblp ]; then
    wait_until 10 "usblp binds the printer interface" usblp_bound
  fi
  if [ -n "$server_pid" ]; then
    server_starts=$((server_starts + 1))
    wait_until 10 "the gadget server opens /dev/g_printer0 again" server_serving
  else
    server_start
  fi
}

# gadget_unplug: unbinds the gadget from the UDC and waits until the host lost it.
gadget_unplug() {
  local lost
  lost=$(grep -c '^lost' /tmp/gadget.out 2>/dev/null)
  echo "" >"$GADGET/UDC" || fail "cannot unbind the gadget"
  wait_until 10 "the host loses the gadget" host_gone
  if [ -n "$server_pid" ]; then
    server_lost_before=$lost
    wait_until 10 "the gadget server notices the unplug" server_lost
  fi
}

server_lost() {
  [ "$(grep -c '^lost' /tmp/gadget.out 2>/dev/null)" -gt "$server_lost_before" ]
}

host_gone() {
  ! host_device
}

# gadgetfs_printer_up SPEED: dummy_hcd and gadgetfs with lx4170-gadgetfs-printer, the
# printer with a real printer's layout, enumerated on the host side (no host driver
# unless usblp is loaded); GADGETFS_OPTIONS are the printer's options.
gadgetfs_printer_up() {
  case "$1" in
    full) load_module dummy_hcd is_high_speed=0 ;;
    high) load_module dummy_hcd is_high_speed=1 ;;
    *) abort "unknown speed $1" ;;
  esac
  load_module gadgetfs
  [ -f "$STATE" ] || printer_state '{}'
  mkdir -p /dev/gadget
  mount -t gadgetfs gadgetfs /dev/gadget || abort "cannot mount gadgetfs"
  : >>/tmp/gadget.out
  # shellcheck disable=SC2086  # GADGETFS_OPTIONS: words
  lx4170-gadgetfs-printer serve "$STATE" /dev/gadget ${GADGETFS_OPTIONS:-} >>/tmp/gadget.out 2>>/tmp/gadget.err &
  server_pid=$!
  wait_until 10 "the gadgetfs printer writes its descriptors" grep -q '^serving' /tmp/gadget.out ||
    abort "the gadgetfs printer does not serve: $(cat /tmp/gadget.err)"
  wait_until 10 "the host enumerates the gadgetfs printer" host_interface || abort "no gadget on the host side"
  local d
  d=$(host_device)
  note "gadgetfs printer on the host side: ${d##*/}, speed $(cat "$d/speed") Mb/s, driver $(interface_driver)"
}

# printer_up SPEED [usblp]: modules, gadget, plugged in, served.
printer_up() {
  usb_stack "$@"
  gadget_create
  gadget_plug
  local d
  d=$(host_device)
  note "printer on the host side: ${d##*/}, speed $(cat "$d/speed") Mb/s, driver $(interface_driver)"
}

# ---- Running lx4170ctl ------------------------------------------------------------

require_ctl() {
  command -v lx4170ctl >/dev/null || abort "lx4170ctl is not in the VM image (not built in this tree)"
}

# ctl NAME ARGS...: runs lx4170ctl ARGS; keeps its output in /tmp/NAME.out and .err,
# its exit status in $ctl_status and the time it took (in 1/100 s) in $ctl_cs.
ctl() {
  local name=$1 start
  shift
  require_ctl
  start=$(now_cs)
  timeout -s KILL "$CTL_TIMEOUT" lx4170ctl "$@" >"/tmp/$name.out" 2>"/tmp/$name.err"
  ctl_status=$?
  ctl_cs=$(($(now_cs) - start))
  echo "\$ lx4170ctl $* -> exit $ctl_status after $((ctl_cs / 100)).$((ctl_cs % 100 / 10)) s"
  sed 's/^/   | /' "/tmp/$name.out"
  sed 's/^/  !| /' "/tmp/$name.err"
  if [ "$ctl_status" -eq 137 ]; then
    fail "lx4170ctl $* did not end within $CTL_TIMEOUT s"
  elif [ "$ctl_status" -gt 128 ]; then
    fail "lx4170ctl $* was ended by signal $((ctl_status - 128))"
  fi
}

# ctl_background NAME ARGS...: as ctl, but returns at once; ctl_wait collects it.
ctl_background() {
  local name=$1
  shift
  require_ctl
  ctl_bg_name=$name
  ctl_bg_args="$*"
  ctl_bg_start=$(now_cs)
  timeout -s KILL "$CTL_TIMEOUT" lx4170ctl "$@" >"/tmp/$name.out" 2>"/tmp/$name.err" &
  ctl_bg_pid=$!
}

ctl_wait() {
  wait "$ctl_bg_pid"
  ctl_status=$?
  ctl_cs=$(($(now_cs) - ctl_bg_start))
  echo "\$ lx4170ctl $ctl_bg_args -> exit $ctl_status after $((ctl_cs / 100)).$((ctl_cs % 100 / 10)) s"
  sed 's/^/   | /' "/tmp/$ctl_bg_name.out"
  sed 's/^/  !| /' "/tmp/$ctl_bg_name.err"
  if [ "$ctl_status" -eq 137 ]; then
    fail "lx4170ctl $ctl_bg_args did not end within $CTL_TIMEOUT s"
  elif [ "$ctl_status" -gt 128 ]; then
    fail "lx4170ctl $ctl_bg_args was ended by signal $((ctl_status - 128))"
  fi
}

# ---- Checks -----------------------------------------------------------------------

expect_status() {  # CODE DESCRIPTION
  if [ "$ctl_status" -eq "$1" ]; then
    ok "$2: exit $1"
  else
    fail "$2: exit $ctl_status, expected $1"
  fi
}

# expect_job_reply_found: `ctl after --verbose get power --json`, right after a job that
# asked for a status reply and did not read it, succeeds, shows the printer's value and
# finds the reply the job left (behind its own reply, or in the drain before the commands).
expect_job_reply_found() {
  ctl after --verbose get power --json
  expect_status 0 "get power right after the job"
  expect_json after /power ON
  grep -q '^ReceiveAfter DrainPipe = 0x0 = 0, discarded 32$\|^open_pipes DrainPipe = 0x0 = 0, discarded 32$' /tmp/after.err &&
    ok "the status reply left by the job was found" ||
    fail "the status reply left by the job was not seen"
}

# expect_json NAME POINTER VALUE: a value of the JSON that lx4170ctl printed.
expect_json() {
  local got
  got=$(lx4170-json-get "/tmp/$1.out" "$2" 2>&1)
  if [ "$got" = "$3" ]; then
    ok "$1 $2 = $3"
  else
    fail "$1 $2 = '$got', expected '$3'"
  fi
}

# expect_line NAME LINE: a whole line of what lx4170ctl printed on standard output.
expect_line() {
  if grep -qxF "$2" "/tmp/$1.out"; then
    ok "$1 printed '$2'"
  else
    fail "$1 did not print '$2'"
  fi
}

# expect_stored KEY VALUE: a wire value in the printer's state file.
expect_stored() {
  local got
  got=$(lx4170-json-get "$STATE" "/settings/$1" 2>&1)
  if [ "$got" = "$2" ]; then
    ok "the printer holds $1 = $2"
  else
    fail "the printer holds $1 = '$got', expected $2"
  fi
}

# The bytes the printer received since the last wire_mark, as one hex stream: the
# gadget joins and splits host transfers, so only the stream is the same as sent.
wire_out() {
  [ -f "$WIRE" ] || return 0
  tail -n +$((wire_mark + 1)) "$WIRE" | sed -n 's/^out//p' | tr -s ' \n' '  ' | sed 's/^ *//;s/ *$//'
}

# wire_mark: later wire checks see only what the printer receives from now on.
wire_mark() {
  wire_mark=$(cat "$WIRE" 2>/dev/null | wc -l)
}

expect_wire_has() {  # HEX... the printer received these bytes in this order
  case " $(wire_out) " in
    *" $1 "*) ok "the printer received $1" ;;
    *) fail "the printer did not receive $1 (received: $(wire_out))" ;;
  esac
}

expect_wire_lacks() {  # HEX...
  case " $(wire_out) " in
    *" $1 "*) fail "the printer received $1" ;;
    *) ok "the printer did not receive $1" ;;
  esac
}

expect_wire_nothing() {
  local lines=0
  [ -f "$WIRE" ] && lines=$(($(wc -l <"$WIRE") - wire_mark))
  if [ "$lines" -eq 0 ]; then
    ok "the printer received nothing and sent nothing"
  else
    fail "the printer's wire log has $lines new lines:"
    tail -n "$lines" "$WIRE" | sed 's/^/   wire| /'
  fi
}

# usblp's probes and removals so far, as the kernel logged them.
usblp_events() {
  dmesg | grep -cE 'usblp[0-9]*: (removed|USB .*printer dev)'
}

# expect_usblp_kept EVENTS WHAT: usblp stayed bound through WHAT, with no removal and no
# new probe since usblp_events gave EVENTS.
expect_usblp_kept() {
  if [ "$(usblp_events)" -eq "$1" ] && usblp_bound; then
    ok "usblp stayed bound through $2"
  else
    fail "usblp was removed or probed again during $2 (driver $(interface_driver)):"
    dmesg | grep -E 'usblp[0-9]*: (removed|USB .*printer dev)' | sed 's/^/   dmesg| /'
  fi
}

# ---- End --------------------------------------------------------------------------

finish() {
  server_stop
  [ "$checks" -gt 0 ] || fail "the case made no check"
  if [ "$failures" -eq 0 ]; then
    echo "all checks passed"
    return 0
  fi
  echo "$failures check(s) failed"
  echo "---- gadget server"
  cat /tmp/gadget.out /tmp/gadget.err 2>/dev/null | tail -n 40
  echo "---- printer wire log"
  tail -n 40 "$WIRE" 2>/dev/null
  echo "---- system log"
  tail -n 60 /tmp/syslog 2>/dev/null
  echo "---- kernel log"
  dmesg | tail -n 40
  return 1
}
