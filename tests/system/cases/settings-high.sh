# SPDX-License-Identifier: MIT

# The five settings read and one set of each, at high speed, no host driver bound.
. /lib/lx4170/settings.sh
settings_case high
