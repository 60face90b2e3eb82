# The Debian package, made with `cpack -G DEB` in a build directory (scripts/package
# does it all). Its dependencies on shared libraries come from dpkg-shlibdeps; the
# postinst puts the udev rule into effect at once.
set(CPACK_PACKAGE_NAME lx4170-settings)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnesk")
set(CPACK_PACKAGE_CONTACT "lx4170-settings maintainers <maintainers@lx4170-settings.invalid>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "settings utility for the Varnesk LX-4170QDW label printer")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Reads and changes the settings stored in a Varnesk LX-4170QDW USB label-tape printer: "
    "the power-on behaviour, the command mode, the print-length adjustment and the full-cut "
    "and half-cut position adjustments; resets them to their defaults and prints test "
    "patterns. The package holds the window (lx4170-settings), the command-line tool "
    "(lx4170ctl, with 'lx4170ctl doctor' for what stands between the user and the printer) "
    "and a udev rule that gives the user at the local seat access to the printer's USB "
    "device, so that neither needs root.")
set(CPACK_GENERATOR DEB)
# The udev rule's directory is absolute (/lib/udev/rules.d): stage the whole install
# under DESTDIR, with the package's prefix, so that nothing lands on the build machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the SVG icon's image plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# udev applies the rule; the window lists the print queues of CUPS.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, cups-daemon")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
