# SPDX-License-Identifier: MIT

# What the build knows of the model beyond its strings, and where the udev rule goes:
# the udev rule and lx4170ctl doctor use the same values.

# The USB vendor and product numbers of the model, four hexadecimal digits each. Empty
# while they are not known: the rule then matches by the device's strings alone.
set(LX4170_USB_VENDOR_ID "" CACHE STRING "USB vendor number of the LX-4170QDW (4 hex digits)")
set(LX4170_USB_PRODUCT_ID "" CACHE STRING "USB product number of the LX-4170QDW (4 hex digits)")

# Where udev reads the rules of installed packages: udev's own pkg-config variable,
# /lib/udev on Debian.
if(NOT DEFINED CACHE{LX4170_UDEV_RULES_DIR})
  pkg_get_variable(lx4170_udevdir udev udevdir)
  if(lx4170_udevdir STREQUAL "")
    set(lx4170_udevdir /lib/udev)
  endif()
  set(LX4170_UDEV_RULES_DIR "${lx4170_udevdir}/rules.d" CACHE PATH
      "Directory of the installed udev rule (from pkg-config --variable=udevdir udev)")
endif()
