# SPDX-License-Identifier: MIT
# Ten plugs and a replug with usblp kept from loading (as a site that blacklists it):
# the unit and the program alone, through usbfs.
echo "blacklist usblp" >/etc/modprobe.d/lx4170-no-usblp.conf
udevadm control --reload  # udevd reads the module configuration anew
. /host/guest/plug-apply.sh
plug_apply_case
[ -d /sys/module/usblp ] && fail "usblp was loaded" || ok "usblp stayed unloaded"
