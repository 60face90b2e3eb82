#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the inventory examples of docs/examples against virtual printers: the Ansible
# local fact prints the printers as JSON, and the node-exporter textfile holds each
# printer's status and is written whole.
#   examples_test.sh EXAMPLES_DIR LX4170CTL_DIR
set -euo pipefail
examples=$1
PATH="$(realpath "$2"):$PATH"
export PATH
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
faults=0
fail() {
  echo "FAIL: $*"
  faults=1
}
echo '{"identity": {"serial": "A1"}}' >"$dir/a.json"
echo '{"identity": {"serial": "B\"2"}, "status": {"cover_open": true}}' >"$dir/b.json"
echo '{"identity": {"serial": "C3"}, "faults": {"reply": "none"}}' >"$dir/c.json"
export LX4170_VIRTUAL_PRINTER="$dir/a.json:$dir/b.json:$dir/c.json"

fact=$("$examples/lx4170.fact")
python3 - "$fact" <<'PY' || fail "the fact is not the printers as JSON: $fact"
import json, sys
fact = json.loads(sys.argv[1])
assert [p["serial"] for p in fact["printers"]] == ["A1", 'B"2', "C3"], fact
assert all(p["product"] == "LX-4170QDW" for p in fact["printers"]), fact
PY

mkdir "$dir/textfiles"
"$examples/lx4170-textfile" "$dir/textfiles" || fail "the textfile example failed"
prom=$dir/textfiles/lx4170.prom
want=(
  "lx4170_up{port=\"$dir/a.json\",serial=\"A1\"} 1"
  "lx4170_cover_open{port=\"$dir/a.json\",serial=\"A1\"} 0"
  "lx4170_cover_open{port=\"$dir/b.json\",serial=\"B\\\"2\"} 1"
  "lx4170_up{port=\"$dir/c.json\",serial=\"C3\"} 0"
  "lx4170_printers 3"
)
for line in "${want[@]}"; do
  grep -qxF -- "$line" "$prom" || fail "no line '$line' in: $(cat "$prom")"
done
if grep -q 'lx4170_cover_open{port="[^"]*c.json' "$prom"; then
  fail "a printer that did not answer has a cover state"
fi
leftovers=$(find "$dir/textfiles" -name '.lx4170.prom.*')
[[ -z $leftovers ]] || fail "temporary files left: $leftovers"
((faults == 0)) || exit 1
echo passed
