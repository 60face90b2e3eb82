# SPDX-License-Identifier: MIT

# The five settings read and one set of each, at full speed, usblp bound to the printer first.
. /lib/lx4170/settings.sh
settings_case full usblp
