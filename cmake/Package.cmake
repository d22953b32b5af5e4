# The Debian package, made by `cpack -G DEB` in a build tree (scripts/package).
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Quorvex developers")
set(CPACK_PACKAGE_CONTACT "Quorvex developers <dev@quorvex.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch JPEG resizer with a window and a command line")
set(CPACK_PACKAGE_DESCRIPTION "Quorvex resizes every JPEG below a folder into an output folder that
mirrors its tree, with one of six resampling methods and the JPEG quality
chosen. It never writes over an original and writes each output whole or
not at all. quorvex-batch runs the same batch without a window and can split
it into shards for several processes or machines.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's window-system plugins are only recommended by libqt6gui6; without them the window
# cannot open.
if(QV_BUILD_UI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()

include(CPack)
