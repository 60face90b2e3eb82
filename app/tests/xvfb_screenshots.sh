#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real lx4170-settings under a real X server (Xvfb, no window manager) against a
# virtual printer, driven with the pointer: screenshots of the main window on each tab,
# in every language of the catalogues, at 100 % and 200 %, of its status line (printer unplugged,
# plugged in, two printers, its longest texts at the window's narrowest), and of the
# progress panel while a late printer keeps the
# exchange going. While the exchange runs the panel must be mapped
# and drawn anew as its bar moves, and a click on Exit must wait until the command is
# done.
#
# usage: xvfb_screenshots.sh PROGRAM OUTPUT_DIR
set -euo pipefail

program=$1
out=$2
for tool in Xvfb xdotool import compare xwininfo xprop; do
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
# Every language with a catalogue in resources/translations.
translations=$(cd "$(dirname "$0")/../../resources/translations" && pwd)
mapfile -t languages < <(cd "$translations" && ls lx4170_*.ts | sed 's/^lx4170_//; s/\.ts$//')
# text LANGUAGE ID: the catalogue's text of ID (one line).
text() {
  sed -n "/<message id=\"$2\">/,/<\/message>/s/.*<translation>\(.*\)<\/translation>.*/\1/p" \
    "$translations/lx4170_$1.ts"
}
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

# start_app LANGUAGE SCALE STATE_JSON [STATE_JSON...]: one virtual printer per state,
# in state.json, state2.json, state3.json and so on.
start_app() {
  rm -f "$work"/state*.json "$work"/state*.json.wire
  local printers= n=1 file
  for state in "${@:3}"; do
    file=$work/state.json
    ((n == 1)) || file=$work/state$n.json
    printf '%s\n' "$state" >"$file"
    printers=${printers:+$printers:}$file
    n=$((n + 1))
  done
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

# wait_for_idle: until the program says that no command runs, at most 20 s.
wait_for_idle() {
  for _ in $(seq 400); do
    grep -q '^idle$' "$work/app.log" && return 0
    sleep 0.05
  done
  fail "the start-up reads did not end"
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
  for language in "${languages[@]}"; do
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
for language in "${languages[@]}"; do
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

# wait_for_window PATTERN: until a mapped window's name matches, at most 10 s.
wait_for_window() {
  for _ in $(seq 200); do
    # Captured first: under pipefail a grep -q that stops reading fails the pipe.
    windows=$(xwininfo -root -tree | grep -v '(has no name)' || true)
    grep -q "$1" <<<"$windows" && return 0
    sleep 0.05
  done
  return 1
}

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

# Two printers at 200 %, in every language: the status line and the choice beside it.
start_x 2560x2048
for language in "${languages[@]}"; do
  start_app "$language" 2 "$values" \
    '{"identity": {"serial": "000000000002"}, "settings": {"power": 0, "length": 6}}'
  wait_for_read "$work/state.json.wire"
  shot "status-two-printers-$language-x2"
  stop_app
done
stop_x

# narrowest: the main window at the smallest width it allows (its WM_NORMAL_HINTS; with
# no window manager nobody else holds it there).
narrowest() {
  local id width
  id=$(xdotool search --onlyvisible --pid "$app_pid" | head -n 1)
  [[ -n $id ]] || fail "no window of the program"
  width=$(xprop -id "$id" WM_NORMAL_HINTS | awk '/minimum size:/ { print $(NF - 2); exit }')
  [[ -n $width ]] || fail "the main window names no minimum size"
  xdotool windowsize "$id" "$width" "$(xwininfo -id "$id" | awk '/Height:/ { print $2 }')"
}

# wide SCALE: the main window 1000 px wide at 100 %.
wide() {
  local id
  id=$(xdotool search --onlyvisible --pid "$app_pid" | head -n 1)
  xdotool windowsize "$id" $((1000 * $1)) "$(xwininfo -id "$id" | awk '/Height:/ { print $2 }')"
}

# The status line's longest texts, in both languages at 100 % and 200 %, at the window's
# width and at its narrowest: the chosen one of two printers unplugged (its file and
# serial named), and a state file that cannot be used (its path and problem named). No
# line may be cut; a text too long for two lines ends in "…" (the tooltip has it all).
for scale in 1 2; do
  if [[ $scale == 1 ]]; then start_x 1280x1024; else start_x 2560x2048; fi
  for language in en de; do
    start_app "$language" "$scale" '{"identity": {"serial": "578400210847"}}' \
      '{"identity": {"serial": "578400210848"}}'
    wait_for_read "$work/state.json.wire"
    printf '%s\n' '{"identity": {"serial": "578400210847"}, "faults": {"connected": false}}' \
      >"$work/state.json"
    sleep 1
    shot "status-longest-unplugged-$language-x$scale"
    wide "$scale"
    shot "status-longest-unplugged-wide-$language-x$scale"
    narrowest
    shot "status-longest-unplugged-narrow-$language-x$scale"
    stop_app
    start_app "$language" "$scale" '{"settings": {"power": 1}, "colour": "red"}'
    shot "status-longest-unusable-$language-x$scale"
    wide "$scale"
    shot "status-longest-unusable-wide-$language-x$scale"
    narrowest
    shot "status-longest-unusable-narrow-$language-x$scale"
    stop_app
  done
  stop_x
done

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
for language in "${languages[@]}"; do
  start_app "$language" 1 '{}'
  # On a busy machine the window may come up while the start-up reads still run, and
  # its buttons take no click until they end.
  wait_for_idle
  printf '%s\n' '{"settings": {"power": 1, "command_mode": 3, "length": 4, "full_cut": 7,
    "half_cut": 7}, "faults": {"reply": "late", "late_ms": 1500}}' >"$work/state.json"
  click currentButton
  wait_for_window "\"$(text "$language" ProgressWindowTitle)\"" ||
    fail "the progress panel is not mapped during the exchange"
  sleep 0.3
  import -window root "$work/early.png"
  cp "$work/early.png" "$out/panel-$language.png"
  sleep 2.2
  import -window root "$work/later.png"
  changed=$(compare -metric AE "$work/early.png" "$work/later.png" null: 2>&1 || true)
  [[ ${changed%% *} != 0 ]] || fail "nothing was drawn anew while the exchange ran"
  # Exit in the middle of the exchange: the program ends at once and the command does
  # not go on. The click may reach the program just after an exchange has begun (on a
  # busy machine it comes late), so that exchange's commands may still be on the wire;
  # the last of the five reads (the start-up's is in the log already), 3 s later, never is.
  last=$(grep -c '^out 55 0B 04 0F$' "$work/state.json.wire" || true)
  click exitButton
  wait_for_end 2 || fail "Exit during the exchange did not end the program within 2 s"
  (($(grep -c '^out 55 0B 04 0F$' "$work/state.json.wire" || true) == last)) ||
    fail "the command went on after Exit: its last read was sent"
done
stop_x


# Four printers, the first with a state file that cannot be used: the second is chosen
# and read, and the first is offered with its problem.
start_x 1280x1024
start_app en 1 '{"colour": "red"}' '{"identity": {"serial": "000000000002"}}' \
  '{"identity": {"serial": "000000000003"}}' '{"identity": {"serial": "000000000004"}}'
wait_for_read "$work/state2.json.wire"
shot "four-printers-one-broken-en"
for other in state3 state4; do
  [[ ! -f $work/$other.json.wire ]] || ! grep -q '^out 55' "$work/$other.json.wire" ||
    fail "a printer that was not chosen was read"
done
stop_app
stop_x

# Apply Settings… with two printers, through the keyboard: the file dialog (German, Qt's
# own texts in German too), then Escape on the question whether every printer should
# take the profile: neither printer is written to.
start_x 1280x1024
printf '%s\n' '{"power": "OFF", "length": "+2.0%"}' >"$work/profile.json"
start_app de 1 "$values" '{"identity": {"serial": "000000000002"}, "settings": {"power": 1}}'
wait_for_read "$work/state.json.wire"
cp "$work/state.json" "$work/before1.json"
cp "$work/state2.json" "$work/before2.json"
window=$(xdotool search --onlyvisible --pid "$app_pid" | head -n 1)
xdotool windowfocus --sync "$window"
# The menu's keys only once its popup is mapped: on a busy machine it comes late.
shown=$(xdotool search --onlyvisible --pid "$app_pid" | wc -l)
xdotool key alt+d
for _ in $(seq 200); do
  (($(xdotool search --onlyvisible --pid "$app_pid" | wc -l) > shown)) && break
  sleep 0.05
done
xdotool key Down Return
wait_for_window '"Einstellungen aus einer Datei anwenden"' || fail "the file dialog did not open"
shot "file-dialog-de"
xdotool type --delay 20 "$work/profile.json"
xdotool key Return
# The question's title is the program's name alone (the main window's names the virtual
# printer too).
wait_for_window '"LX-4170QDW-Einstellungen"' || fail "the every-printer question did not come"
shot "apply-every-question-de"
xdotool key Escape
sleep 1
cmp -s "$work/state.json" "$work/before1.json" && cmp -s "$work/state2.json" "$work/before2.json" ||
  fail "Escape on the every-printer question changed a printer"
! grep -q '^out 1B 69 55 70 00' "$work/state.json.wire" "$work/state2.json.wire" 2>/dev/null ||
  fail "Escape on the every-printer question sent a setting"
stop_app
stop_x
echo "xvfb_screenshots: screenshots in $out"
