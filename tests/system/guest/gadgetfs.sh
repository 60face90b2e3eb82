# SPDX-License-Identifier: MIT

# The gadgetfs printer with a real printer's layout (setting 0 of protocol 1 with bulk
# OUT only, setting 1 of protocol 2 with bulk OUT and IN; a device ID without maker or
# model) at one speed: the five read, a set of each and the five read again without a
# host driver, then the same with usblp bound first, which has the interface again
# after each exchange (one VM for both keeps the tier fast).
#
#   gadgetfs_case SPEED
. /lib/lx4170/settings.sh

gadgetfs_case() {
  local speed=$1
  printer_state "$SETTINGS_START"
  gadgetfs_printer_up "$speed"
  expect_speed_packets "$speed"
  settings_run none

  note "usblp bound first"
  load_module usblp
  wait_until 10 "usblp binds the printer interface" usblp_bound
  wire_mark
  ctl usblp-get get --json
  expect_status 0 "get with usblp bound first"
  expect_json usblp-get /power OFF
  expect_json usblp-get /command-mode Raster
  expect_json usblp-get /length +2.0%
  expect_json usblp-get /full-cut -1.0mm
  expect_json usblp-get /half-cut +1.0mm
  set_one power ON 1 "1B 69 55 70 00 01" "1B 69 55 70 01"
  set_one command-mode "Zimbrel Template" 3 "1B 69 55 61 00 03" "1B 69 55 61 01"
  set_one length -4.0% -8 "55 0B 03 0D F8" "55 0B 04 0D"
  set_one full-cut +1.0mm 14 "55 0B 03 0E 0E" "55 0B 04 0E"
  set_one half-cut -1.0mm -14 "55 0B 03 0F F2" "55 0B 04 0F"
  expect_driver usblp
  ctl usblp-again get --json
  expect_status 0 "get after the sets with usblp"
  expect_json usblp-again /power ON
  expect_json usblp-again /command-mode "Zimbrel Template"
  expect_json usblp-again /length -4.0%
  expect_json usblp-again /full-cut +1.0mm
  expect_json usblp-again /half-cut -1.0mm
  expect_driver usblp

  # Every command and reply went over the bidirectional setting; the identity came
  # from the string descriptors, asked for with language ID 0.
  if grep -q '^out on setting 0' /tmp/gadget.out || grep -q '^in on setting 0' /tmp/gadget.out; then
    fail "a transfer ran on the unidirectional setting"
  else
    ok "no transfer on the unidirectional setting"
  fi
  grep -q '^out on setting 1' /tmp/gadget.out && grep -q '^in on setting 1' /tmp/gadget.out &&
    ok "commands and replies on the bidirectional setting" ||
    fail "no command and reply on the bidirectional setting"
  grep -q '^string 2 language 0x0000' /tmp/gadget.out &&
    ok "the product string was asked for with language ID 0" ||
    fail "the product string was never asked for with language ID 0"
}
