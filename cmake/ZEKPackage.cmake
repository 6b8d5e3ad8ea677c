# The Debian package of the installed program (scripts/package.sh: cpack -G
# DEB in a release tree configured with the prefix /usr). Its version is the
# project's, which the program's version block holds too; its dependencies
# come from dpkg-shlibdeps over the executable; its maintainer scripts apply
# the device rule to udev at once.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZEK_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${ZEK_COMPANY_NAME})
set(CPACK_PACKAGE_CONTACT ${ZEK_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for a USB MIDI device")
# The long description in lines short enough for package managers' screens.
set(CPACK_PACKAGE_DESCRIPTION "Finds the device by its USB identifiers, shows the firmware version it
reports and sends it a new firmware image from a file while it runs its
boot loader, with the progress and the outcome. It can also run unattended
and report the device's state as its exit code.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded when the OpenGL renderer makes its first context, not linked, so the
# library scan above does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libopengl0, libglu1-mesa, libegl1")
# Started by the program: the file chooser, the opener of links, and the
# metric-compatible face of the skin's Arial.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity, xdg-utils, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/Panel/Install/postinst ${PROJECT_SOURCE_DIR}/Panel/Install/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
