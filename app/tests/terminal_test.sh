#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real lx4170-settings started as from a terminal, offscreen, against a virtual
# printer: standard error carries only the line naming the virtual printer unless the
# trace is asked for (--verbose, LX4170_TRACE=1); a printer plugged in after the start
# (its state file's "connected" going from false to true) is read without any input.
#
# usage: terminal_test.sh PROGRAM
set -euo pipefail

program=$1
work=$(mktemp -d)
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "terminal_test: $*" >&2
  [[ -f $work/stderr ]] && tail -n 20 "$work/stderr" >&2
  exit 1
}

# The runtime folder a desktop session provides; without it Qt warns at start.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen LANGUAGE=en
unset LX4170_TRACE
state=$work/p.json
wire=$state.wire

# start ARGUMENT... : the program in the background, standard error in $work/stderr
start() {
  rm -f "$wire"
  LX4170_VIRTUAL_PRINTER=$state "$program" "$@" 2>"$work/stderr" >/dev/null &
  app_pid=$!
}

# wait_for_gets N: until the wire log holds N reads of the half-cut setting (the last
# of the five), with a generous deadline.
wait_for_gets() {
  for _ in $(seq 600); do
    [[ -f $wire ]] && (($(grep -c '^out 55 0B 04 0F$' "$wire" || true) >= $1)) && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
    sleep 0.05
  done
  fail "no $1 reads of the five settings in the wire log"
}

stop() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

virtual_line="lx4170-settings: using the virtual printer kept in $state (LX4170_VIRTUAL_PRINTER)"

echo '{}' >"$state"
start "Varnesk LX-4170QDW"
wait_for_gets 1
stop
[[ $(cat "$work/stderr") == "$virtual_line" ]] ||
  fail "standard error holds more than the virtual printer's line"

# The option is not the first argument: the model name after it still names the printer.
for way in "--verbose" "LX4170_TRACE=1"; do
  if [[ $way == --verbose ]]; then
    start --verbose "Varnesk LX-4170QDW"
  else
    LX4170_TRACE=1 start "Varnesk LX-4170QDW"
  fi
  wait_for_gets 1
  stop
  grep -q '^open IOMasterPort = 0x0 = 0$' "$work/stderr" || fail "$way: no trace"
done

# Plugged in after the start: the five reads come without any input. The file is
# written in place, as an editor or a shell redirection writes it.
echo '{"faults": {"connected": false}}' >"$state"
start "Varnesk LX-4170QDW"
sleep 1
[[ ! -f $wire ]] || ! grep -q '^out 55' "$wire" || fail "commands reached an unplugged printer"
echo '{"faults": {"connected": true}}' >"$state"
wait_for_gets 1
for get in "1B 69 55 70 01" "1B 69 55 61 01" "55 0B 04 0D" "55 0B 04 0E" "55 0B 04 0F"; do
  grep -q "^out $get\$" "$wire" || fail "no get command $get after plugging in"
done
stop
[[ $(cat "$work/stderr") == "$virtual_line" ]] ||
  fail "standard error holds more than the virtual printer's line after plugging in"
# --help, -h and --version without a display: printed, exit 0, nothing on standard error.
for option in --help -h --version; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR \
    "$program" "$option" >"$work/stdout" 2>"$work/stderr" || fail "$option: exit status $?"
  [[ ! -s $work/stderr ]] || fail "$option: standard error is not empty"
done
for option in --help -h; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$option" >"$work/stdout"
  grep -q '^Usage: lx4170-settings' "$work/stdout" || fail "$option: no usage line"
done
[[ $(env -u DISPLAY "$program" --version) =~ ^lx4170-settings\ [0-9] ]] || fail "--version: no version"

# A desktop without XDG_RUNTIME_DIR: Qt's remark about it goes to the system log only.
echo '{}' >"$state"
(unset XDG_RUNTIME_DIR; start "Varnesk LX-4170QDW"; wait_for_gets 1; stop)
[[ $(cat "$work/stderr") == "$virtual_line" ]] ||
  fail "without XDG_RUNTIME_DIR standard error holds more than the virtual printer's line"
echo "terminal_test: passed"
