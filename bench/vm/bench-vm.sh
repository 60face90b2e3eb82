# SPDX-License-Identifier: MIT

# The benchmark in the VM (a case of the system tier's harness, added to its image by
# bench/vm/run): one setting read through the service against the same transfers with
# libusb alone with no host driver on the printer interface, then with usblp bound
# against the same read through usblp's node alone (the service talks through the node
# there). A run without the service's log lines shows what syslog costs in the VM.
# bench/vm/run sets the rounds, a suffix for the results' names and whether they are
# for information only (the VM that the goal is not measured on).
rounds=${LX4170_BENCH_ROUNDS:-40}
suffix=${LX4170_BENCH_SUFFIX:-}
info=${LX4170_BENCH_INFO:+--info}
printer_state '{}'
printer_up high
command -v lx4170-bench-vm >/dev/null || abort "lx4170-bench-vm is not in the VM image"

# bench LABEL [--no-log]
bench() {
  local label=$1$suffix
  shift
  # shellcheck disable=SC2086  # info: no word or one
  if lx4170-bench-vm "$TEST_USB_ID" "$rounds" "$label" "$@" $info; then
    ok "benchmark $label ran"
  else
    fail "benchmark $label"
  fi
}

bench no_driver
bench no_driver_no_log --no-log
load_module usblp
wait_until 10 "usblp binds the printer interface" usblp_bound
bench usblp --node
bench usblp_no_log --node --no-log
