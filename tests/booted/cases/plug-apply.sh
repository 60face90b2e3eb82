# SPDX-License-Identifier: MIT
# Ten plugs and a replug with Debian's defaults: usblp loads by itself and binds the
# printer before the unit runs.
. /host/guest/plug-apply.sh
plug_apply_case
