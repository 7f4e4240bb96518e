# Installed layout: the shell, the server and the interface side by side in one directory (the shell
# finds the other two beside itself), a command on the PATH, the desktop entry and the icons; and what a
# distribution expects around them: copyright, notices, changelog, manual pages, AppStream metadata.
include(GNUInstallDirs)
set(PIMLOW_APP_DIR "${CMAKE_INSTALL_LIBDIR}/pimlow")
set(PIMLOW_PACKAGE_NAME "pimlow-desktop")
set(PIMLOW_MAINTAINER "Drovik <pimlow@drovik.net>")
set(PIMLOW_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
# The core module is built in its own tree (preset "wasm"); the notices read what went into it.
set(PIMLOW_WASM_BUILD_DIR "${PROJECT_SOURCE_DIR}/build-wasm" CACHE PATH "Build tree of the WebAssembly core")
# The web view's helper process is a separate package that no library dependency names.
set(PIMLOW_EXTRA_DEPENDS "libqt6webenginecore6-bin")

# Modes do not depend on the umask of whoever builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS pimlow pimlow-server RUNTIME DESTINATION "${PIMLOW_APP_DIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/web/dist/" DESTINATION "${PIMLOW_APP_DIR}/dist"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(UNIX AND NOT APPLE)
  file(RELATIVE_PATH PIMLOW_BIN_TO_APP "/${CMAKE_INSTALL_BINDIR}" "/${PIMLOW_APP_DIR}")
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"${PIMLOW_BIN_TO_APP}/pimlow\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pimlow\" SYMBOLIC)")
  install(FILES linux/net.drovik.pimlow.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${PIMLOW_PACKAGING_DIR}/net.drovik.pimlow.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  foreach(size 16 24 32 48 64 128 256 512)
    install(FILES "icons/hicolor/${size}x${size}.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME net.drovik.pimlow.png)
  endforeach()
  install(FILES icons/logo.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME net.drovik.pimlow.svg)

  # Manual pages and the changelog, compressed as Debian does it: -9, and -n for no name or time stamp.
  find_program(PIMLOW_GZIP gzip REQUIRED)
  set(pimlow_compressed)
  foreach(source IN ITEMS man/pimlow.1 man/pimlow-server.1 changelog)
    get_filename_component(name "${source}" NAME)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}.gz")
    add_custom_command(OUTPUT "${output}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/compressed"
      COMMAND ${CMAKE_COMMAND} -E copy "${PIMLOW_PACKAGING_DIR}/${source}" "${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}"
      COMMAND "${PIMLOW_GZIP}" -9nf "${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}"
      DEPENDS "${PIMLOW_PACKAGING_DIR}/${source}"
      VERBATIM)
    list(APPEND pimlow_compressed "${output}")
  endforeach()
  add_custom_target(pimlow_packaging_docs ALL DEPENDS ${pimlow_compressed})
  set(PIMLOW_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/${PIMLOW_PACKAGE_NAME}")
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/compressed/pimlow.1.gz" "${CMAKE_CURRENT_BINARY_DIR}/compressed/pimlow-server.1.gz"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz" DESTINATION "${PIMLOW_DOC_DIR}")

  # Copyright and third-party notices are written when the package is made: they list the interface's
  # bundled npm packages and the Debian packages that the programs link or compile in, as built.
  find_program(PIMLOW_NODE node REQUIRED)
  set(pimlow_notices_dir "${CMAKE_CURRENT_BINARY_DIR}/notices")
  install(CODE "
    if(NOT EXISTS \"${PIMLOW_WASM_BUILD_DIR}/build.ninja\")
      message(FATAL_ERROR \"notices: no WebAssembly build in ${PIMLOW_WASM_BUILD_DIR}: run scripts/build.sh first\")
    endif()
    execute_process(
      COMMAND \"${PIMLOW_NODE}\" \"${PIMLOW_PACKAGING_DIR}/notices.mjs\"
        --source \"${PROJECT_SOURCE_DIR}\" --dist \"${PROJECT_SOURCE_DIR}/web/dist\"
        --binaries \"$<TARGET_FILE:pimlow> $<TARGET_FILE:pimlow-server> $<TARGET_FILE:pimlow-postgres-store>\"
        --ninja \"${PROJECT_BINARY_DIR}:pimlow ${PROJECT_BINARY_DIR}:pimlow-server ${PROJECT_BINARY_DIR}:pimlow-postgres-store ${PIMLOW_WASM_BUILD_DIR}:pimlow_core_wasm\"
        --app-dir \"usr/${PIMLOW_APP_DIR}\" --depends \"${PIMLOW_EXTRA_DEPENDS}\" --maintainer \"${PIMLOW_MAINTAINER}\" --out \"${pimlow_notices_dir}\"
      COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \"${PIMLOW_GZIP}\" -9nf \"${pimlow_notices_dir}/third-party-notices\" COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${PIMLOW_DOC_DIR}\" TYPE FILE
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         FILES \"${pimlow_notices_dir}/copyright\" \"${pimlow_notices_dir}/third-party-notices.gz\")")
endif()

set(CPACK_PACKAGE_NAME "${PIMLOW_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "${PIMLOW_PUBLISHER}")
set(CPACK_PACKAGE_CONTACT "${PIMLOW_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ear trainer: name the scale degree you hear")
set(CPACK_PACKAGE_DESCRIPTION "\
Pimlow trains the ear to hear notes in a key. A chord, or the tonic alone,
sets the key; then a single note sounds, and you name it by its scale degree,
a solfege syllable from Do to the upper Do. The interval from the tonic is
then named and drawn on a staff.

Five levels, one per chord type (major, minor, dominant seventh, diminished,
augmented), have six lessons each. Notes are played on piano, guitar, violin
or organ. With a local account, lessons unlock as they are mastered and a
progress page rates each lesson and chord type. The interface speaks
English, Italian and Portuguese.")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PIMLOW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://drovik.net")
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${PIMLOW_EXTRA_DEPENDS}")
# The binaries are stripped into the package and their debug symbols go to a -dbgsym package beside it.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS "${PIMLOW_PACKAGING_DIR}/cpack-dbgsym-md5sums.cmake")
# Read by cpack itself: the time stamps of the package come from the last commit.
configure_file("${PIMLOW_PACKAGING_DIR}/cpack-project-config.cmake.in" "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")
include(CPack)
