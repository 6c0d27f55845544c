# The Debian package made from the install rules (cmake/install.cmake) by CPack.
include_guard(GLOBAL)

# The Debian package: scripts/package.sh runs cpack, which writes it into the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skyvane-installer)
set(CPACK_PACKAGE_VERSION ${SKY_VERSION})
set(CPACK_PACKAGE_VENDOR "Skyvane")
set(CPACK_PACKAGE_CONTACT "Skyvane Installer maintainers <installer@skyvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installer and updater of the Skyvane flight simulator")
set(CPACK_PACKAGE_DESCRIPTION
	"The Skyvane Installer installs the Skyvane flight simulator from a DVD set
or the network, brings an installation up to date from several mirror
servers at once, installs the free demo, and adds or removes world scenery
chosen on a map. It has an unattended mode for administrators and scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# An installer, not a game itself (a game's executable would live in /usr/games).
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.skyvane.example/")
# Depends from the shared libraries the executable links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The interface fonts are links to Debian's font packages (packaging/link_system_fonts.cmake).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-roboto-unhinted, fonts-droid-fallback")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/link_system_fonts.cmake)
# The programs it starts: the folder chooser and the browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity | kdialog, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
