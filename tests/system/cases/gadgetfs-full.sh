# SPDX-License-Identifier: MIT

# The gadgetfs printer with a real printer's layout at full speed, without and with usblp.
. /lib/lx4170/gadgetfs.sh
gadgetfs_case full
