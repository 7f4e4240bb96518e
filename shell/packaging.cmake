# The pimlow-desktop package: the shell beside the server and the interface of pimlow-server (the shell
# finds both beside itself), a command on the PATH, the desktop entry and the icons, and what a
# distribution expects around them: the manual page, the changelog, the AppStream metadata.

install(TARGETS pimlow RUNTIME DESTINATION "${PIMLOW_APP_DIR}" COMPONENT desktop)
if(UNIX AND NOT APPLE)
  file(RELATIVE_PATH PIMLOW_BIN_TO_APP "/${CMAKE_INSTALL_BINDIR}" "/${PIMLOW_APP_DIR}")
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"${PIMLOW_BIN_TO_APP}/pimlow\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pimlow\" SYMBOLIC)"
    COMPONENT desktop)
  install(FILES linux/net.drovik.pimlow.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT desktop)
  install(FILES "${PIMLOW_PACKAGING_DIR}/net.drovik.pimlow.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
          COMPONENT desktop)
  foreach(size 16 24 32 48 64 128 256 512)
    install(FILES "icons/hicolor/${size}x${size}.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME net.drovik.pimlow.png COMPONENT desktop)
  endforeach()
  install(FILES icons/logo.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME net.drovik.pimlow.svg
          COMPONENT desktop)
  pimlow_install_gzipped(COMPONENT desktop DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" FILES man/pimlow.1)
  pimlow_install_gzipped(COMPONENT desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/pimlow-desktop" FILES changelog)
endif()
