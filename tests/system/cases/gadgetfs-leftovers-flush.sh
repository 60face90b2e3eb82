# SPDX-License-Identifier: MIT

# Replies left over on the gadgetfs printer whose SOFT_RESET fault is "flush".
. /lib/lx4170/leftovers.sh
leftovers_case flush
