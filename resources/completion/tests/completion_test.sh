#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The completion script that `lx4170ctl completion SHELL` made, run by the shell's own
# completion: bash through its completion function with COMP_WORDS, zsh through compsys
# in a zpty session (compadd records what it is given), fish through `complete -C`.
# Each is checked first by its shell's own parser (-n), and the bash script by shellcheck,
# which knows no zsh or fish.
# The built lx4170ctl answers for the serial numbers of virtual printers, one of them
# holding a command substitution, backquotes and a line break: completing runs none.
#   completion_test.sh bash|zsh|fish SCRIPT LX4170CTL_DIR
# Exit status: 0 passed, 1 failed, 77 the shell is not installed.
set -euo pipefail
shell=$1
# The languages, one a catalogue in resources/translations, sorted and joined by "|".
languages=$(cd "$(dirname "$0")/../../translations" && ls lx4170_*.ts |
  sed 's/^lx4170_//; s/\.ts$//' | LC_ALL=C sort | paste -sd'|')
script=$(realpath "$2")
PATH="$(realpath "$3"):$PATH"
export PATH
command -v "$shell" >/dev/null || {
  echo "SKIPPED: $shell is not installed (scripts/deps installs it)"
  exit 77
}

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export HOME=$dir/home
mkdir -p "$HOME" "$dir/states/sub"
cd "$dir"
echo '{"identity": {"serial": "SER-A"}}' >states/a.json
echo '{"identity": {"serial": "SER-B"}}' >states/b.json
: >states/a.json.wire
evil=('$(touch pwned)' '`touch pwned2`' $'line1\nline2$(touch pwned3)')
printf '{"identity": {"serial": "%s"}}\n' '$(touch pwned)' >states/e1.json
printf '{"identity": {"serial": "%s"}}\n' '`touch pwned2`' >states/e2.json
printf '{"identity": {"serial": "%s"}}\n' 'line1\nline2$(touch pwned3)' >states/e3.json
s=$dir/states
# State files whose paths hold a blank, a quote's place and a colon: each is named on the
# line quoted, escaped or as it is, and must reach lx4170ctl as the real file.
o=$s/odd
mkdir "$o"
echo '{"identity": {"serial": "SER-SPACE"}}' >"$o/a b.json"
echo '{"identity": {"serial": "SER-XY"}}' >"$o/x y.json"
echo '{"identity": {"serial": "SER-COLON"}}' >"$o/a:b.json"
printf '{"identity": {"serial": "%s"}}\n' '~root' >"$o/e4.json"
printf '{"identity": {"serial": "%s"}}\n' 'tab\there' >"$o/e5.json"
evil+=('~root' $'tab\there')

# LINE|EXPECTED: the words offered for the last word of `lx4170ctl LINE` (blank: an
# empty word), sorted and joined by "|"; paths are shown by their last part.
cases=(
  'l|list'
  's|set|status'
  '--ve|--verbose|--version'
  'get |command-mode|full-cut|half-cut|length|power'
  'get power |command-mode|full-cut|half-cut|length'
  '--all get power length h|half-cut'
  'set power o|OFF|ON'
  'set command-mode z|Zimbrel Template'
  'set full-cut +|+0.5mm|+1.0mm'
  'set length -|-1.0%|-2.0%|-3.0%|-4.0%'
  'test-print |full-cut|half-cut|length'
  'reset |basic|calibration'
  'completion |bash|fish|zsh'
  'status |'
  "--lang |$languages"
  '--all --all|'
  "--virtual $s/|a.json|b.json|e1.json|e2.json|e3.json|odd|sub"
  "apply $s/|a.json|b.json|e1.json|e2.json|e3.json|odd|sub"
  "--virtual $s/a.json --virtual $s/b.json --serial |SER-A|SER-B"
  "--virtual $s/a.json --virtual $s/b.json --serial ser-b|SER-B"
  "--virtual $s/a.json --virtual $s/b.json --port |a.json|b.json"
  "--virtual=$s/a.json --serial |SER-A"
  "--virtual '$o/a b.json' --serial |SER-SPACE"
  "--virtual $o/a\\ b.json --serial |SER-SPACE"
  "--virtual \"$o/x y.json\" --serial |SER-XY"
  "--virtual $o/a:b.json --serial |SER-COLON"
  "--virtual $o/a:b.json --port |a:b.json"
  "--virtual $o/typo.json --serial |"
  "--virtual $o/typo.json --virtual $s/a.json --serial |SER-A"
)
serial_line="--virtual $s/e1.json --virtual $s/e2.json --virtual $s/e3.json"
serial_line+=" --virtual $o/e4.json --virtual $o/e5.json --serial "

# offered LINE: what the shell offers, one word per NUL-ended record.
case $shell in
  bash)
    bash -n "$script"
    # What bash -n lets through: unquoted expansions, unused variables, quoting slips.
    command -v shellcheck >/dev/null || {
      echo "FAIL: shellcheck is not installed (scripts/deps installs it)"
      exit 1
    }
    shellcheck "$script"
    # shellcheck source=/dev/null
    source "$script"
    offered() {
      local -a words
      read -ra words <<<"$1"
      [[ $1 == *' ' ]] && words+=('')
      COMP_WORDS=(lx4170ctl "${words[@]}")
      COMP_CWORD=${#words[@]}
      COMP_LINE="lx4170ctl $1"
      COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      _lx4170ctl
      local word
      # Each entry is inserted as it stands: it must be the word quoted with %q.
      for word in "${COMPREPLY[@]}"; do
        printf '%s\0' "$word"
      done
    }
    quote() { printf '%q' "$1"; }
    ;;
  zsh)
    zsh -n "$script"
    driver=$dir/driver.zsh
    cat >"$driver" <<'EOF'
# driver.zsh SCRIPT_DIR OUT LINE: completes LINE in an interactive zsh on a zpty; the
# words compadd is given (after matching) go to OUT, NUL-ended.
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "PS1='> '; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "compadd() { if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then builtin compadd \"\$@\"; return; fi; local -a hits; builtin compadd -A hits \"\$@\"; (( \$#hits )) && print -rN -- \"\${(Q)hits[@]}\" >>${(q)2}; builtin compadd \"\$@\" }"
zpty -w z "zstyle ':completion:*' list-prompt ''; LISTMAX=1000"
zpty -w -n z "lx4170ctl $3"$'\t'
sleep 1
zpty -w -n z $'\C-u'
zpty -w z "print -n > ${(q)2}.done"
for i in {1..100}; do
  [[ -e $2.done ]] && break
  sleep 0.1
done
zpty -d z
EOF
    offered() {
      local out
      out=$(mktemp -p "$dir")
      zsh -f "$driver" "$(dirname "$script")" "$out" "$1" >/dev/null 2>&1
      [[ -e $out.done ]] || echo "zsh did not finish completing 'lx4170ctl $1'" >&2
      # _files adds paths by their last part.
      cat "$out"
    }
    quote() { printf '%s' "$1"; }
    ;;
  fish)
    fish --no-config -n "$script"
    offered() {
      local line
      while IFS= read -r line; do
        printf '%s\0' "${line%%$'\t'*}"
      done < <(fish --no-config -c 'source $argv[1]; complete -C "lx4170ctl $argv[2]"' \
        "$script" "$1")
    }
    quote() { printf '%s' "$1"; }
    ;;
esac

# The words offered, by their last part (paths), sorted, deduplicated, joined by "|".
joined() {
  local word
  local -a words=()
  while IFS= read -r -d '' word; do
    word=${word%/}
    [[ $word == */* ]] && word=${word##*/}
    words+=("$word")
  done
  ((${#words[@]})) || return 0
  printf '%s\n' "${words[@]}" | LC_ALL=C sort -u | paste -sd '|'
}

faults=0
for c in "${cases[@]}"; do
  line=${c%%|*}
  expected=${c#*|}
  if [[ $shell == bash ]]; then  # bash's entries carry their quoting
    expected=$(tr '|' '\n' <<<"$expected" | while IFS= read -r w; do
      if [[ -n $w ]]; then printf '%s\0' "$(quote "$w")"; fi
    done | joined)
  fi
  actual=$(offered "$line" | joined)
  if [[ $actual != "$expected" ]]; then
    echo "FAIL: lx4170ctl $line<TAB>: expected '$expected', got '$actual'"
    faults=1
  fi
done

# The serial numbers that hold shell syntax: each offered as one literal word (fish
# cannot offer one holding a line break), and nothing run.
mapfile -d '' -t got < <(offered "$serial_line")
# fish takes a candidate per line and a TAB as the start of its description, and inserts
# a leading ~ unescaped: such serial numbers are left out there, never offered as others.
want=("${evil[0]}" "${evil[1]}")
[[ $shell != fish ]] && want+=("${evil[2]}" "${evil[3]}" "${evil[4]}")
if [[ $shell == fish ]]; then
  for g in "${got[@]}"; do
    [[ $g == '~'* || $g == *$'\t'* || $g == *$'\n'* ]] &&
      echo "FAIL: fish offers $(printf '%q' "$g"), which it cannot insert as it is" && faults=1
  done
fi
for w in "${want[@]}"; do
  found=no
  for g in "${got[@]}"; do
    [[ $g == "$(quote "$w")" ]] && found=yes
  done
  [[ $found == yes ]] || {
    echo "FAIL: the serial $(printf '%q' "$w") is not offered as one word; offered:" \
      "$(printf '%q ' "${got[@]}")"
    faults=1
  }
done
for f in pwned pwned2 pwned3; do
  if [[ -e $dir/$f || -e $HOME/$f || -e $s/$f ]]; then
    echo "FAIL: completing --serial ran a command from a serial number ($f was created)"
    faults=1
  fi
done
# Completing creates no state file: not a mistyped one, nor one named with its quotes.
created=$(find "$dir" -name 'typo.json*' -o -name "*'*" -o -name '*"*' -o -name '*\\*')
if [[ -n $created ]]; then
  echo "FAIL: completing created files: $created"
  faults=1
fi
((faults == 0)) || exit 1
echo "passed"
