# SPDX-License-Identifier: MIT

# The booted tier's helpers (bash, in the VM as root), on top of the system tier's
# (tests/system/guest/lib.sh): the same gadget printer and checks, but with Debian's
# own modprobe, systemd's configfs mount, udev and the package as installed.

# The system tier starts busybox's syslogd; here the journal is the system log.
syslogd() { :; }
# shellcheck source=../../system/guest/lib.sh
. /host/system-lib.sh
PATH=/host/bin:$PATH
PROFILE=/etc/lx4170-settings/profile.json
SEAT_USER=desk
LP_USER=lpuser
STRANGER=stranger

load_module() {
  modprobe "$@" || abort "modprobe $*"
}

# usb_stack [DUMMY_HCD_OPTION...]: the gadget side; the host side's drivers (usblp)
# load as Debian loads them, by udev when the printer appears.
usb_stack() {
  load_module dummy_hcd "$@"
  load_module libcomposite
  load_module usb_f_printer
}

# The plug-in unit's instance for the printer now on the host side.
unit_of() {  # [HOST_DEVICE]
  local d=${1:-$(host_device)}
  echo "lx4170-apply@${d##*/}.service"
}

# unit_mark UNIT: later unit_wait calls wait for a run after this one.
unit_mark() {
  unit_marked=$(systemctl show -p ConditionTimestampMonotonic --value "$1")
}

unit_ran() {  # UNIT
  local state
  [ "$(systemctl show -p ConditionTimestampMonotonic --value "$1")" != "$unit_marked" ] || return 1
  state=$(systemctl show -p ActiveState --value "$1")
  [ "$state" = inactive ] || [ "$state" = failed ]
}

# unit_wait UNIT: until the unit has run (or been skipped by its condition) since
# unit_mark.
unit_wait() {
  wait_until 30 "$1 runs" unit_ran "$1"
}

# plug_and_wait UNIT: marks the unit and the wire log, plugs the printer in (its gadget
# made already) and waits until UNIT has run since.
plug_and_wait() {
  unit_mark "$1"
  wire_mark
  gadget_plug
  unit_wait "$1"
}

# journal_of UNIT: the unit's lines in the journal from its latest run.
journal_of() {
  journalctl -q -o cat -u "$1" _SYSTEMD_INVOCATION_ID="$(systemctl show -p InvocationID --value "$1")"
}

# count_in STREAM NEEDLE: how often the hex bytes NEEDLE occur in STREAM.
count_in() {
  local stream=" $1 " n=0
  while [[ $stream == *" $2 "* ]]; do
    n=$((n + 1))
    stream=${stream#*" $2 "}
    stream=" $stream"
  done
  echo "$n"
}

as_user() {  # USER NAME ARGS...: ctl as USER (its output in /tmp/NAME.out/.err)
  local user=$1 name=$2
  shift 2
  local start
  start=$(now_cs)
  timeout -s KILL "$CTL_TIMEOUT" runuser -u "$user" -- lx4170ctl "$@" >"/tmp/$name.out" 2>"/tmp/$name.err"
  ctl_status=$?
  ctl_cs=$(($(now_cs) - start))
  echo "\$ ($user) lx4170ctl $* -> exit $ctl_status after $((ctl_cs / 100)).$((ctl_cs % 100 / 10)) s"
  sed 's/^/   | /' "/tmp/$name.out"
  sed 's/^/  !| /' "/tmp/$name.err"
  chmod 0644 "/tmp/$name.out" "/tmp/$name.err"
}

# The seat user's logind session on tty1 (autologin), active.
seat_session_active() {
  loginctl show-user "$SEAT_USER" -p State --value 2>/dev/null | grep -qx active
}

# acl_users NODE: the users named in the node's access list (getfacl's "user:NAME:").
acl_users() {
  getfacl -cp "$1" 2>/dev/null | sed -n 's/^user:\([^:][^:]*\):.*/\1/p'
}
