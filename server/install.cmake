# The pimlow-server package: the server and the interface's files beside it, its manual page, the
# systemd units of a hosted instance, and examples of the nginx site and the settings file.
install(TARGETS pimlow-server RUNTIME DESTINATION "${PIMLOW_APP_DIR}" COMPONENT server)
# The PostgreSQL store, loaded when DATABASE_URL asks for it, in a folder of its own (no ldconfig).
install(TARGETS pimlow-postgres-store LIBRARY DESTINATION "${PIMLOW_APP_DIR}/modules" COMPONENT server)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/web/dist/" DESTINATION "${PIMLOW_APP_DIR}/dist" COMPONENT server
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(UNIX AND NOT APPLE)
  set(PIMLOW_SERVER_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/pimlow-server")
  pimlow_install_gzipped(COMPONENT server DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" FILES man/pimlow-server.1)
  pimlow_install_gzipped(COMPONENT server DESTINATION "${PIMLOW_SERVER_DOC_DIR}" FILES changelog)

  # The units name the program where the package puts it.
  set(PIMLOW_INSTALLED_APP_DIR "/usr/${PIMLOW_APP_DIR}")
  foreach(unit IN ITEMS pimlow-server@.service pimlow-server@.socket)
    configure_file("${PIMLOW_PACKAGING_DIR}/hosted/${unit}" "${CMAKE_CURRENT_BINARY_DIR}/units/${unit}" @ONLY)
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/units/${unit}" DESTINATION "lib/systemd/system" COMPONENT server)
  endforeach()
  # Examples, not configuration: the administrator copies them into /etc and fills them in.
  install(FILES "${PIMLOW_PACKAGING_DIR}/hosted/nginx-pimlow.conf" DESTINATION "${PIMLOW_SERVER_DOC_DIR}/examples"
          COMPONENT server)
  install(FILES "${PIMLOW_PACKAGING_DIR}/hosted/server.env.example" DESTINATION "${PIMLOW_SERVER_DOC_DIR}/examples"
          RENAME server.env COMPONENT server)
endif()
