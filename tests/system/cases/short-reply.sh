# SPDX-License-Identifier: MIT

# A printer that answers 16 of the 32 bytes: the read runs out of budget with bytes
# missing and fails with code 0; nothing past the reply is used.
printer_state '{"settings": {"power": 1}, "faults": {"reply": "short"}}'
printer_up high usblp

ctl get get power --json
expect_status 1 "get from a printer that answers short"
expect_json get /power null
expect_json get /errors/0/key GettingGetCommandError
expect_json get /errors/0/code 0

wire_mark
ctl set set full-cut +0.5mm
expect_status 1 "set with a short read-back reply"
expect_wire_has "55 0B 03 0E 07 55 0B 04 0E"
