# SPDX-License-Identifier: MIT

# A printer that never answers: the read gives up after its budget with the read's
# code, and the interface is given back.
printer_state '{"faults": {"reply": "none"}}'
printer_up high usblp

ctl get get power --json
expect_status 1 "get from a printer that never answers"
expect_json get /power null
expect_json get /errors/0/key GettingGetCommandError
expect_json get /errors/0/code 0
expect_wire_has "1B 69 55 70 01"
wait_until 10 "usblp binds the interface again" usblp_bound && ok "usblp has the interface again"
