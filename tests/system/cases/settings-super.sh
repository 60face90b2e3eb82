# SPDX-License-Identifier: MIT

# The five settings read and one set of each, at super speed (1024-byte bulk packets), no host driver bound.
. /lib/lx4170/settings.sh
settings_case super
