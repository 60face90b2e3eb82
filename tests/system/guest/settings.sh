# SPDX-License-Identifier: MIT

# The settings case, run at one speed with usblp bound first or without a host driver:
# the five settings read, one set of each with its read-back, and the five read again.
#
#   settings_case SPEED [usblp]

# expect_packet_size SIZE: the bulk endpoints of the printer interface as enumerated.
expect_packet_size() {
  local endpoint size
  for endpoint in "$(host_interface)"/ep_*; do
    [ "$(cat "$endpoint/type")" = Bulk ] || continue
    size=$((0x$(cat "$endpoint/wMaxPacketSize")))
    if [ "$size" -eq "$1" ]; then
      ok "bulk endpoint ${endpoint##*/ep_}: max packet $size"
    else
      fail "bulk endpoint ${endpoint##*/ep_}: max packet $size, expected $1"
    fi
  done
}

expect_driver() {  # DRIVER: the host driver of the printer interface now
  local driver
  driver=$(interface_driver)
  if [ "$driver" = "$1" ]; then
    ok "the printer interface has driver $1"
  else
    fail "the printer interface has driver $driver, expected $1"
  fi
}

# set_one SETTING VALUE STORED SETCOMMAND GETCOMMAND
set_one() {
  wire_mark
  ctl "set-$1" set "$1" "$2"
  expect_status 0 "set $1 $2"
  expect_line "set-$1" "$1: $2"
  expect_stored "$(echo "$1" | tr - _)" "$3"
  # One exchange writes the set and the get command; the read-back exchange the get.
  expect_wire_has "1B 40 1B 69 61 01 $4 $5 1B 40 1B 69 61 01 $5"
}

# The printer's values before settings_run.
SETTINGS_START='{"settings": {"power": 1, "command_mode": 3, "length": -8, "full_cut": 7, "half_cut": -14}}'

settings_case() {
  local speed=$1 driver=none
  [ "${2:-}" = usblp ] && driver=usblp
  printer_state "$SETTINGS_START"
  printer_up "$@"
  expect_speed_packets "$speed"
  settings_run "$driver"
}

expect_speed_packets() {  # SPEED
  case "$1" in
    high) expect_packet_size 512 ;;
    full) expect_packet_size 64 ;;
    super) expect_packet_size 1024 ;;
  esac
}

# settings_run DRIVER: from the values of SETTINGS_START, the five read, one set of
# each, the five read again; DRIVER is the host driver the interface has throughout.
settings_run() {
  local driver=$1
  expect_driver "$driver"

  wire_mark
  ctl get get --json
  expect_status 0 "get"
  expect_json get /power ON
  expect_json get /command-mode "Zimbrel Template"
  expect_json get /length -4.0%
  expect_json get /full-cut +0.5mm
  expect_json get /half-cut -1.0mm
  expect_json get /errors "[]"
  expect_wire_has "1B 40 1B 69 61 01 1B 69 55 70 01 1B 40 1B 69 61 01 1B 69 55 61 01"
  # Released after each exchange, the interface goes back to its driver.
  expect_driver "$driver"

  set_one power OFF 0 "1B 69 55 70 00 00" "1B 69 55 70 01"
  set_one command-mode Raster 1 "1B 69 55 61 00 01" "1B 69 55 61 01"
  set_one length +2.0% 4 "55 0B 03 0D 04" "55 0B 04 0D"
  set_one full-cut -1.0mm -14 "55 0B 03 0E F2" "55 0B 04 0E"
  set_one half-cut +1.0mm 14 "55 0B 03 0F 0E" "55 0B 04 0F"
  expect_driver "$driver"

  ctl get-again get --json
  expect_status 0 "get after the sets"
  expect_json get-again /power OFF
  expect_json get-again /command-mode Raster
  expect_json get-again /length +2.0%
  expect_json get-again /full-cut -1.0mm
  expect_json get-again /half-cut +1.0mm
  expect_json get-again /errors "[]"
}
