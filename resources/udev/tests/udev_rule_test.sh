#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the udev rule.
#
#   udev_rule_test.sh syntax RULE...
#       The rule's form, and that it grants access only through the uaccess tag (no
#       MODE, OWNER or GROUP). Then udev's own parser: `udevadm verify` where udevadm
#       has it (systemd 253 and later); otherwise the parser of `udevadm test`, run in
#       a private mount namespace with the rule in /etc/udev/rules.d. Without either,
#       only the form is checked, and the test says so.
#   udev_rule_test.sh match DEVICES RULE RULE_WITH_IDS
#       `udevadm test` on each recorded device in DEVICES/*.sysfs (a sysfs tree built in
#       a private mount namespace, with the system's rules and RULE in place), and
#       whether the event ends with the uaccess tag, its ACL step and the plug-in unit
#       for the device's port (SYSTEMD_WANTS), as the file's "expect:" line says; then
#       the same with RULE_WITH_IDS and "expect-with-ids:". A file's "rule:" lines are
#       another package's rules, installed beside ours (60-other.rules).
#
# Exit status: 0 passed, 1 failed, 77 cannot run here (the reason is printed).
# The mount namespace needs root; nothing outside it is touched.
set -euo pipefail

skip() {
  echo "SKIPPED: $*"
  exit 77
}

fail_count=0
fail() {
  echo "FAIL: $*"
  fail_count=$((fail_count + 1))
}

# The keys udev knows, as they may stand before an operator.
known_key='(ACTION|DEVPATH|KERNEL|KERNELS|NAME|SYMLINK|SUBSYSTEM|SUBSYSTEMS|DRIVER|DRIVERS|ATTR\{[^}]+\}|ATTRS\{[^}]+\}|SYSCTL\{[^}]+\}|ENV\{[^}]+\}|CONST\{[^}]+\}|TAG|TAGS|TEST(\{[^}]+\})?|PROGRAM|RESULT|IMPORT\{[^}]+\}|OPTIONS|OWNER|GROUP|MODE|SECLABEL\{[^}]+\}|RUN(\{[^}]+\})?|LABEL|GOTO)'

# The rule's form: every line is a comment, empty, or a list of KEY OP "VALUE" items
# separated by commas; every GOTO has its LABEL; access comes from uaccess alone.
check_form() {
  local rule=$1 n=0 line rest item next
  local -A labels=() gotos=()
  while IFS= read -r line || [[ -n $line ]]; do
    n=$((n + 1))
    [[ $line =~ ^[[:space:]]*(#.*)?$ ]] && continue
    rest=$line
    while [[ -n $rest ]]; do
      if [[ $rest =~ ^([[:space:]]*$known_key[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*\"[^\"]*\"[[:space:]]*(,|$))(.*)$ ]]; then
        item=${BASH_REMATCH[1]}
        next=${BASH_REMATCH[-1]}
        if [[ $item =~ ^[[:space:]]*(LABEL|GOTO)[[:space:]]*=[[:space:]]*\"([^\"]*)\" ]]; then
          if [[ ${BASH_REMATCH[1]} == LABEL ]]; then
            labels[${BASH_REMATCH[2]}]=1
          else
            gotos[${BASH_REMATCH[2]}]=$n
          fi
        fi
        rest=$next
      else
        fail "$rule:$n: not a list of KEY OP \"VALUE\": $rest"
        break
      fi
    done
    if [[ $line =~ (^|[,[:space:]])(MODE|OWNER|GROUP)[[:space:]]*:?= ]]; then
      fail "$rule:$n: access must come from the uaccess tag, not from ${BASH_REMATCH[2]}"
    fi
  done <"$rule"
  local label
  for label in "${!gotos[@]}"; do
    [[ -n ${labels[$label]:-} ]] || fail "$rule:${gotos[$label]}: GOTO=\"$label\" has no LABEL"
  done
  grep -q 'TAG+="uaccess"' "$rule" || fail "$rule: no TAG+=\"uaccess\""
}

have_udevadm() {
  command -v udevadm >/dev/null 2>&1
}

have_verify() {
  udevadm verify --help >/dev/null 2>&1
}

# Whether this process may make a private mount namespace.
have_namespace() {
  [[ $EUID -eq 0 ]] && unshare --mount true 2>/dev/null
}

no_namespace_reason() {
  if [[ $EUID -ne 0 ]]; then
    echo "a private mount namespace needs root (this is uid $EUID)"
  else
    echo "unshare --mount fails here: $(unshare --mount true 2>&1 || true)"
  fi
}

# Inside the namespace: a scratch /run, /dev and /sys, and the rules of $rules_dir in
# /etc/udev/rules.d, so that udevadm test neither reads nor writes the machine's own.
enter_scratch() {
  local rules_dir=$1
  mount -t tmpfs lx4170-run /run
  mount -t tmpfs lx4170-dev /dev
  mknod -m 666 /dev/null c 1 3
  mount -t tmpfs lx4170-sys /sys
  mount --bind "$rules_dir" /etc/udev/rules.d
}

# Builds the sysfs tree of a recorded device file under /sys.
build_sysfs() {
  local file=$1 line path="" key value
  while IFS= read -r line || [[ -n $line ]]; do
    case $line in
      "P: "*)
        path=/sys${line#P: }
        mkdir -p "$path"
        : >"$path/uevent"
        ;;
      "E: "*)
        key=${line#E: }
        value=${key#*=}
        key=${key%%=*}
        case $key in
          SUBSYSTEM)
            mkdir -p "/sys/bus/$value/devices" "/sys/bus/$value/drivers"
            ln -sfn "/sys/bus/$value" "$path/subsystem"
            ln -sfn "$path" "/sys/bus/$value/devices/$(basename "$path")"
            ;;
          DRIVER)
            mkdir -p "/sys/bus/usb/drivers/$value"
            ln -sfn "/sys/bus/usb/drivers/$value" "$path/driver"
            echo "$key=$value" >>"$path/uevent"
            ;;
          *) echo "$key=$value" >>"$path/uevent" ;;
        esac
        ;;
      "A: "*)
        key=${line#A: }
        printf '%s\n' "${key#*=}" >"$path/${key%%=*}"
        ;;
      "H: "*)
        key=${line#H: }
        value=${key#*=}
        local escaped="" i
        for ((i = 0; i < ${#value}; i += 2)); do
          escaped+="\\x${value:i:2}"
        done
        printf '%b' "$escaped" >"$path/${key%%=*}"
        ;;
    esac
  done <"$file"
}

# One udevadm test run in a new namespace: prints udevadm's output.
run_udevadm_test() {  # RULE DEVICEFILE|"" DEVPATH
  local rule=$1 device=$2 devpath=$3
  local rules_dir
  rules_dir=$(mktemp -d)
  cp "$rule" "$rules_dir/70-lx4170-settings.rules"
  [[ -n $device ]] && sed -n 's/^rule: //p' "$device" >"$rules_dir/60-other.rules"
  unshare --mount bash "$0" __inside "$rules_dir" "$device" "$devpath" 2>&1 || true
  rm -rf "$rules_dir"
}

inside() {
  local rules_dir=$1 device=$2 devpath=$3
  enter_scratch "$rules_dir"
  [[ -n $device ]] && build_sysfs "$device"
  SYSTEMD_DEVICE_VERIFY_SYSFS=0 udevadm test --action=add "$devpath"
}

# udev's parser on the rule: the lines it has to say about the file (none when good).
parser_complaints() {  # RULE
  local output
  output=$(run_udevadm_test "$1" "" /sys/devices/lx4170-none)
  if ! grep -q "Reading rules file: /etc/udev/rules.d/70-lx4170-settings.rules" <<<"$output"; then
    echo "udevadm did not read the rule:"
    head -n 20 <<<"$output"
    return
  fi
  grep '70-lx4170-settings.rules:[0-9]' <<<"$output" || true
}

mode_syntax() {
  local rule complaints
  for rule in "$@"; do
    check_form "$rule"
  done
  if ! have_udevadm; then
    echo "NOTE: udevadm is not installed: only the rule's form was checked"
  elif have_verify; then
    for rule in "$@"; do
      udevadm verify --resolve-names=never "$rule" || fail "udevadm verify $rule"
    done
  elif have_namespace; then
    echo "NOTE: udevadm $(udevadm --version) has no 'verify' (systemd 253 and later):" \
         "checked with the parser of 'udevadm test' instead"
    for rule in "$@"; do
      complaints=$(parser_complaints "$rule")
      [[ -z $complaints ]] || fail "udev's parser on $rule: $complaints"
    done
  else
    echo "NOTE: udevadm $(udevadm --version) has no 'verify' and $(no_namespace_reason):" \
         "only the rule's form was checked"
  fi
  ((fail_count == 0)) || exit 1
  echo "passed"
}

mode_match() {
  local devices=$1 rule=$2 rule_with_ids=$3
  have_udevadm || skip "udevadm is not installed (Debian package udev)"
  have_namespace || skip "$(no_namespace_reason)"
  local file variant expect devpath output tagged ran cases=0
  for file in "$devices"/*.sysfs; do
    devpath=/sys$(sed -n 's/^test: //p' "$file")
    for variant in plain with-ids; do
      if [[ $variant == plain ]]; then
        expect=$(sed -n 's/^expect: //p' "$file")
        output=$(run_udevadm_test "$rule" "$file" "$devpath")
      else
        expect=$(sed -n 's/^expect-with-ids: //p' "$file")
        output=$(run_udevadm_test "$rule_with_ids" "$file" "$devpath")
      fi
      cases=$((cases + 1))
      if ! grep -q '^DEVPATH=' <<<"$output"; then
        fail "$(basename "$file") ($variant): udevadm test did not run:"
        echo "$output" | tail -n 5
        continue
      fi
      if grep '70-lx4170-settings.rules:[0-9]' <<<"$output"; then
        fail "$(basename "$file") ($variant): udev complains about the rule"
      fi
      tagged=no
      ran=no
      wants=no
      grep -q '^TAGS=.*:uaccess:' <<<"$output" && tagged=yes
      grep -q "^run: 'uaccess'" <<<"$output" && ran=yes
      # The plug-in unit, for the port path of the device (its kernel name).
      grep -Eq "^SYSTEMD_WANTS=(.* )?lx4170-apply@${devpath##*/}\.service( |$)" <<<"$output" &&
        grep -q '^TAGS=.*:systemd:' <<<"$output" && wants=yes
      grep -q 'lx4170-apply@' <<<"$output" && [[ $wants == no ]] && wants=wrong
      # Only the USB device asks for the unit; usblp's node is only given access.
      unit=yes
      [[ $devpath == */usbmisc/* ]] && unit=no
      case $expect in
        uaccess)
          [[ $tagged == yes && $ran == yes && $wants == "$unit" ]] ||
            fail "$(basename "$file") ($variant): expected the uaccess tag, its ACL step and" \
                 "unit: $unit (lx4170-apply@${devpath##*/}.service), got tag: $tagged," \
                 "step: $ran, unit: $wants"
          ;;
        # Another rule's uaccess: not ours to act on.
        uaccess-not-ours)
          [[ $tagged == yes && $wants == no ]] ||
            fail "$(basename "$file") ($variant): expected another rule's uaccess and no unit," \
                 "got tag: $tagged, unit: $wants"
          ;;
        none)
          [[ $tagged == no && $ran == no && $wants == no ]] ||
            fail "$(basename "$file") ($variant): expected no uaccess, got tag: $tagged," \
                 "step: $ran, unit: $wants"
          ;;
        *) fail "$(basename "$file"): no expectation for $variant" ;;
      esac
      echo "$(basename "$file") ($variant): $expect"
    done
  done
  ((cases > 0)) || fail "no recorded devices in $devices"
  ((fail_count == 0)) || exit 1
  echo "passed"
}

case ${1:-} in
  syntax) shift; mode_syntax "$@" ;;
  match) shift; mode_match "$@" ;;
  __inside) shift; inside "$@" ;;
  *)
    echo "usage: $0 syntax RULE... | match DEVICES RULE RULE_WITH_IDS" >&2
    exit 2
    ;;
esac
