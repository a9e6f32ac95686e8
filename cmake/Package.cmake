# `cpack -G DEB` in the build folder makes an installable Debian package: the
# program in /usr/bin, its desktop entry and icon. Installed there, the program
# keeps its data in the user's data folder (~/.local/share/reviv/db).
install(TARGETS reviv RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/reviv.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/reviv.png DESTINATION share/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME reviv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Batch geocoding of address and coordinate lists against an online map service")
set(CPACK_PACKAGE_INSTALL_DIRECTORY reviv)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "reviv developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the program links are found by dpkg-shlibdeps; these it loads
# at run time or needs to show Chinese text.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc-nogui")
include(CPack)
