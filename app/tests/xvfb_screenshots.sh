#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real lx4170-settings under a real X server (Xvfb, no window manager) against a
# virtual printer, driven with the pointer: screenshots of the main window on each tab,
# in English and German, at 100 % and 200 %, of its status line (printer unplugged,
# plugged in, two printers), and of the progress panel while a late printer keeps the
# exchange going. While the exchange runs the panel must be mapped
# and drawn anew as its bar moves, and a click on Exit must wait until the command is
# done.
#
# usage: xvfb_screenshots.sh PROGRAM OUTPUT_DIR
set -euo pipefail

program=$1
out=$2
for tool in Xvfb xdotool import compare xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "xvfb_screenshots: $tool is not installed (xvfb, xdotool, imagemagick, x11-utils)" >&2
    exit 77
  fi
done
# Whole outputs are captured before they are searched: under pipefail, a `grep -q` that
# stops at its first match would kill the writer with SIGPIPE and fail the pipe.
fonts=$(fc-list : family)
if [[ ${fonts,,} != *dejavu* ]]; then
  echo "xvfb_screenshots: no DejaVu font (fonts-dejavu-core): text would not render" >&2
  exit 77
fi

mkdir -p "$out"
# Under the sanitizers: see lsan.supp.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "xvfb_screenshots: $*" >&2
  [[ -f $work/app.log ]] && tail -n 40 "$work/app.log" >&2
  exit 1
}

start_x() {  # WIDTHxHEIGHT
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.05
  done
  [[ -s $work/display ]] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
}

stop_x() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  rm -f "$work/display"
}

# start_app LANGUAGE SCALE STATE_JSON [SECOND_STATE_JSON]: with the fourth argument, a
# second virtual printer on the bus.
start_app() {
  printf '%s\n' "$3" >"$work/state.json"
  rm -f "$work/state.json.wire" "$work/state2.json" "$work/state2.json.wire"
  local printers=$work/state.json
  if [[ $# -ge 4 ]]; then
    printf '%s\n' "$4" >"$work/state2.json"
    printers=$printers:$work/state2.json
  fi
  LANGUAGE=$1 QT_SCALE_FACTOR=$2 QT_QPA_PLATFORM=xcb LX4170_VIRTUAL_PRINTER="$printers" \
    LX4170_PRINT_WIDGET_CENTRES=1 "$program" "Varnesk LX-4170QDW" >"$work/app.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 200); do
    grep -q '^centre exitButton ' "$work/app.log" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up"
    sleep 0.05
  done
  fail "the main window did not come up"
}

click() {  # WIDGET_NAME
  local x y
  read -r x y < <(awk -v n="$1" '$1 == "centre" && $2 == n { print $3, $4; exit }' "$work/app.log")
  [[ -n $x ]] || fail "no position for $1"
  xdotool mousemove "$x" "$y" click 1
}

shot() {  # NAME
  sleep 0.4
  import -window root -display "$DISPLAY" "$out/$1.png"
}

stop_app() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

values='{"settings": {"power": 1, "command_mode": 3, "length": -2, "full_cut": 7, "half_cut": -14}}'

for scale in 1 2; do
  if [[ $scale == 1 ]]; then start_x 1280x1024; else start_x 2560x2048; fi
  for language in en de; do
    start_app "$language" "$scale" "$values"
    shot "main-basic-$language-x$scale"
    click settingSelectTab.tab1
    shot "main-calibration-$language-x$scale"
    stop_app
  done
  stop_x
done

# wait_for_read FILE: until the wire log FILE holds the last of the five reads.
wait_for_read() {
  for _ in $(seq 200); do
    grep -q '^out 55 0B 04 0F' "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "no read of the settings in $1"
}

# The status line: a printer not plugged in, then plugged in (read without any input),
# and two printers with the choice between them.
start_x 1280x1024
for language in en de; do
  start_app "$language" 1 '{"faults": {"connected": false}}'
  shot "status-unplugged-$language"
  printf '%s\n' "$values" >"$work/state.json"
  wait_for_read "$work/state.json.wire"
  shot "status-connected-$language"
  stop_app
  start_app "$language" 1 "$values" \
    '{"identity": {"serial": "000000000002"}, "settings": {"power": 0, "length": 6}}'
  wait_for_read "$work/state.json.wire"
  shot "status-two-printers-$language"
  [[ ! -f $work/state2.json.wire ]] || ! grep -q '^out 55' "$work/state2.json.wire" ||
    fail "the printer that was not chosen was read"
  stop_app
done
stop_x

# wait_for_end SECONDS: until the program has ended, at most SECONDS; its status is 0.
wait_for_end() {
  for _ in $(seq $(($1 * 20))); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid" || fail "the program ended with status $?"
      app_pid=
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Two printers at 200 %, in both languages: the status line and the choice beside it.
start_x 2560x2048
for language in en de; do
  start_app "$language" 2 "$values" \
    '{"identity": {"serial": "000000000002"}, "settings": {"power": 0, "length": 6}}'
  wait_for_read "$work/state.json.wire"
  shot "status-two-printers-$language-x2"
  stop_app
done
stop_x

# A slow printer (each reply 700 ms late): a click on Reset to Defaults one second after
# the start, while the start-up reads run, changes nothing.
start_x 1280x1024
slow='{"settings": {"power": 1, "command_mode": 3}, "faults": {"reply": "late", "late_ms": 700}}'
start_app en 1 "$slow"
sleep 1
shot "slow-start-up-en"
click basicResetButton
wait_for_read "$work/state.json.wire"
sleep 1
grep -q '"power": *1' "$work/state.json" && grep -q '"command_mode": *3' "$work/state.json" ||
  fail "the click during the start-up reads reset the printer"
stop_app

# A silent printer: Exit clicked 2 s after the start ends the program within 2 s.
start_app en 1 '{"faults": {"reply": "none"}}'
sleep 2
click exitButton
wait_for_end 2 || fail "Exit with a silent printer did not end the program within 2 s"
stop_x

# The panel mid-exchange: the printer now holds other values and answers each of the
# five reads 1.5 s late, so the fields change one after the other while the panel is up.
start_x 1280x1024
for language in en de; do
  start_app "$language" 1 '{}'
  printf '%s\n' '{"settings": {"power": 1, "command_mode": 3, "length": 4, "full_cut": 7,
    "half_cut": 7}, "faults": {"reply": "late", "late_ms": 1500}}' >"$work/state.json"
  click currentButton
  sleep 0.6
  import -window root "$work/early.png"
  cp "$work/early.png" "$out/panel-$language.png"
  windows=$(xwininfo -root -tree)
  [[ $windows == *'"Reading the Settings"'* || $windows == *'"Einstellungen lesen"'* ]] ||
    fail "the progress panel is not mapped during the exchange"
  sleep 2.2
  import -window root "$work/later.png"
  changed=$(compare -metric AE "$work/early.png" "$work/later.png" null: 2>&1 || true)
  [[ ${changed%% *} != 0 ]] || fail "nothing was drawn anew while the exchange ran"
  # Exit in the middle of the exchange: the program ends at once, sending nothing more.
  sent=$(grep -c '^out' "$work/state.json.wire" || true)
  click exitButton
  wait_for_end 2 || fail "Exit during the exchange did not end the program within 2 s"
  (($(grep -c '^out' "$work/state.json.wire" || true) == sent)) ||
    fail "commands were sent after Exit"
done
stop_x
echo "xvfb_screenshots: screenshots in $out"
