# Installed layout: the shell, the server and the interface side by side in one directory (the shell
# finds the other two beside itself), a command on the PATH, the desktop entry and the icons.
include(GNUInstallDirs)
set(PIMLOW_APP_DIR "${CMAKE_INSTALL_LIBDIR}/pimlow")

install(TARGETS pimlow pimlow-server RUNTIME DESTINATION "${PIMLOW_APP_DIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/web/dist/" DESTINATION "${PIMLOW_APP_DIR}/dist")
if(UNIX AND NOT APPLE)
  file(RELATIVE_PATH PIMLOW_BIN_TO_APP "/${CMAKE_INSTALL_BINDIR}" "/${PIMLOW_APP_DIR}")
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"${PIMLOW_BIN_TO_APP}/pimlow\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pimlow\" SYMBOLIC)")
  install(FILES linux/net.drovik.pimlow.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  foreach(size 16 24 32 48 64 128 256 512)
    install(FILES "icons/hicolor/${size}x${size}.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME net.drovik.pimlow.png)
  endforeach()
  install(FILES icons/logo.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME net.drovik.pimlow.svg)
endif()

set(CPACK_PACKAGE_NAME "${PIMLOW_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "${PIMLOW_PUBLISHER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PIMLOW_DESCRIPTION}")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PIMLOW_PUBLISHER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The web view's helper process is a separate package that no library dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin")
set(CPACK_PACKAGE_DESCRIPTION "Ear training: a chord sets the key, one note sounds, and you name its scale degree.")
include(CPack)
