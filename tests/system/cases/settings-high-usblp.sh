# SPDX-License-Identifier: MIT

# The five settings read and one set of each, at high speed, usblp bound to the printer first.
. /lib/lx4170/settings.sh
settings_case high usblp
