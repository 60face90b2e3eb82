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
echo '{"colour": "red"}' >"$dir/broken.json"
export LX4170_VIRTUAL_PRINTER="$dir/a.json:$dir/b.json:$dir/c.json"

fact=$("$examples/lx4170.fact")
python3 - "$fact" <<'PY' || fail "the fact is not the printers as JSON: $fact"
import json, sys
fact = json.loads(sys.argv[1])
assert [p["serial"] for p in fact["printers"]] == ["A1", 'B"2', "C3"], fact
assert all(p["product"] == "LX-4170QDW" for p in fact["printers"]), fact
PY

# The exposition format as Prometheus reads it: each family's samples together, after its
# HELP and TYPE; the parser is the Python client's (Debian's python3-prometheus-client).
check_exposition() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from prometheus_client.parser import text_string_to_metric_families
text = open(sys.argv[1]).read()
families = [f.name for f in text_string_to_metric_families(text)]
assert len(families) == len(set(families)), families
seen = []
for line in text.splitlines():
    name = line.split()[2] if line.startswith("#") else line.split("{")[0].split()[0]
    if not seen or seen[-1] != name:
        assert name not in seen, "the samples of %s are not together" % name
        seen.append(name)
PY
}

mkdir "$dir/textfiles"
prom=$dir/textfiles/lx4170.prom
# One state file of four that cannot be used: its printer is down, the others are read.
LX4170_VIRTUAL_PRINTER="$dir/a.json:$dir/broken.json:$dir/b.json:$dir/c.json" \
  "$examples/lx4170-textfile" "$dir/textfiles" || fail "the textfile example failed"
check_exposition "$prom" || fail "not the exposition format: $(cat "$prom")"
want=(
  "lx4170_up{port=\"$dir/a.json\",serial=\"A1\"} 1"
  "lx4170_up{port=\"$dir/broken.json\",serial=\"\"} 0"
  "lx4170_cover_open{port=\"$dir/a.json\",serial=\"A1\"} 0"
  "lx4170_cover_open{port=\"$dir/b.json\",serial=\"B\\\"2\"} 1"
  "lx4170_up{port=\"$dir/c.json\",serial=\"C3\"} 0"
  "lx4170_printers 4"
  "lx4170_scrape_error 0"
)
for line in "${want[@]}"; do
  grep -qxF -- "$line" "$prom" || fail "no line '$line' in: $(cat "$prom")"
done
if grep -q 'lx4170_cover_open{port="[^"]*\(c\|broken\).json' "$prom"; then
  fail "a printer that did not answer has a cover state"
fi

# A tool that fails as a whole: the file says so, and the example fails.
mkdir "$dir/broken-tool"
printf '#!/bin/sh\necho "lx4170ctl: failed" >&2\nexit 2\n' >"$dir/broken-tool/lx4170ctl"
chmod +x "$dir/broken-tool/lx4170ctl"
if PATH="$dir/broken-tool:$PATH" "$examples/lx4170-textfile" "$dir/textfiles" 2>/dev/null; then
  fail "the textfile example succeeded where lx4170ctl failed"
fi
check_exposition "$prom" || fail "not the exposition format: $(cat "$prom")"
grep -qxF "lx4170_scrape_error 1" "$prom" || fail "no scrape error in: $(cat "$prom")"
leftovers=$(find "$dir/textfiles" -name '.lx4170.prom.*')
[[ -z $leftovers ]] || fail "temporary files left: $leftovers"
((faults == 0)) || exit 1
echo passed
