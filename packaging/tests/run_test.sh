#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/run on a fresh copy of the source tree, as a new user tries it: it builds the
# two programs and nothing of the tests or benchmarks, shows the build's progress, and
# starts what it was asked for with the arguments given.
#   run_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir "$tree"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -

faults=0
fail() {
  echo "FAIL: $*"
  faults=1
}

expected="power: OFF
command-mode: ESC/P
length: 0.0%
full-cut: 0.0mm
half-cut: 0.0mm"

# The window's way without a display: both programs are built, then lx4170ctl get runs
# on the virtual printer of the environment.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
export HOME=$work/home XDG_STATE_HOME=$work/home/.local/state
mkdir -p "$HOME"
if ! out=$(env -u DISPLAY -u WAYLAND_DISPLAY LX4170_VIRTUAL_PRINTER="$work/window.json" \
  LANG=C.UTF-8 bash "$tree/scripts/run" 2>"$work/err"); then
  cat "$work/err"
  fail "scripts/run failed"
fi
[[ $out == "$expected" ]] || fail "scripts/run without a display printed: $out"
grep -q 'Linking CXX executable app/lx4170-settings' "$work/err" ||
  fail "the build's progress is not shown, or the window was not built"

build=$tree/build/run
[[ -x $build/cli/lx4170ctl && -x $build/app/lx4170-settings ]] || fail "a program is missing"
built_tests=$(find "$build" -type f -executable \( -name '*_tests' -o -name 'bench_*' \) | sort)
[[ -z $built_tests ]] || fail "scripts/run built tests or benchmarks: $built_tests"

# The tool with its arguments, a relative path taken from where scripts/run is called.
mkdir "$work/here"
if ! out=$(cd "$work/here" && LANG=C.UTF-8 bash "$tree/scripts/run" lx4170ctl --virtual demo.json get \
  2>"$work/err"); then
  cat "$work/err"
  fail "scripts/run lx4170ctl failed"
fi
[[ $out == "$expected" ]] || fail "scripts/run lx4170ctl printed: $out"
[[ -f $work/here/demo.json ]] || fail "the state file is not where scripts/run was called"

((faults == 0)) || exit 1
echo "passed"
