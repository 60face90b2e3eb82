# SPDX-License-Identifier: MIT

# The Debian package, made with `cpack -G DEB` in a build directory (scripts/package
# does it all). Its dependencies on shared libraries come from dpkg-shlibdeps; the
# postinst puts the udev rule into effect at once.
set(CPACK_PACKAGE_NAME lx4170-settings)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnesk")
set(CPACK_PACKAGE_CONTACT "lx4170-settings maintainers <maintainers@lx4170-settings.invalid>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "settings utility for the Varnesk LX-4170QDW label printer")
# One line of the control file's long description per line here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Reads and changes the settings stored in a Varnesk LX-4170QDW USB\n"
    "label-tape printer: the power-on behaviour, the command mode, the\n"
    "print-length adjustment and the full-cut and half-cut position\n"
    "adjustments. It resets them to their defaults and prints test patterns.\n"
    "\n"
    "The package holds the window (lx4170-settings), the command-line tool\n"
    "(lx4170ctl, with 'lx4170ctl doctor' for what stands between the user and\n"
    "the printer) and a udev rule that gives the user at the local seat access\n"
    "to the printer's USB device, so that neither needs root.")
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
# Loaded at run time, so dpkg-shlibdeps cannot see them: the SVG icon's image plugin,
# libcups, which lx4170ctl doctor loads to list the print queues, and Qt's own texts
# (file dialogs, shortcuts) in the user's language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libcups2, qt6-translations-l10n")
# udev applies the rule; the window lists the print queues of CUPS.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, cups-daemon")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The files of /usr/share/doc/lx4170-settings that Debian asks for: the copyright in
# the machine-readable format, with the licence text from LICENSE, and the changelog of
# a native package, whose newest entry carries PROJECT_VERSION and LX4170_RELEASE_DATE.
# For the next version, the entry's version and date are written into it as text, and
# a new entry with the placeholders goes on top.
include(GNUInstallDirs)
set(lx4170_doc ${PROJECT_BINARY_DIR}/packaging/doc)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER'")
endif()
set(LX4170_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" start)
if(start LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the MIT licence's text")
endif()
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
# A continuation line starts with a blank; an empty line is a lone full stop.
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " LX4170_LICENSE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${lx4170_doc}/copyright @ONLY)

if(NOT LX4170_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "LX4170_RELEASE_DATE must be YYYY-MM-DD, not '${LX4170_RELEASE_DATE}'")
endif()
execute_process(COMMAND date --utc --rfc-email --date=${LX4170_RELEASE_DATE}
                OUTPUT_VARIABLE LX4170_RELEASE_DATE_RFC5322 OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "date cannot read LX4170_RELEASE_DATE '${LX4170_RELEASE_DATE}'")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${lx4170_doc}/changelog @ONLY)
# -n: no name or time stamp in the archive, so that builds are reproducible.
add_custom_command(OUTPUT ${lx4170_doc}/changelog.gz
  COMMAND gzip -9 -n -c ${lx4170_doc}/changelog > ${lx4170_doc}/changelog.gz
  DEPENDS ${lx4170_doc}/changelog
  COMMENT "Debian changelog")
add_custom_target(lx4170_changelog ALL DEPENDS ${lx4170_doc}/changelog.gz)
install(FILES ${lx4170_doc}/copyright ${lx4170_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
