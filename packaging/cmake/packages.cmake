# The two Debian packages, made by cpack from the install components "server" and "desktop", each with
# its copyright file and third-party notices and a -dbgsym package beside it.
if(UNIX AND NOT APPLE)
  # Written when a package is made, after every other install rule of its component: they list the
  # interface's bundled npm packages and the Debian packages that the package's programs link or compile
  # in, as built. A program the server loads (a module beside it) is found where it was installed.
  find_program(PIMLOW_NODE node REQUIRED)
  function(pimlow_install_notices component package)
    cmake_parse_arguments(PARSE_ARGV 2 arg "WITH_INTERFACE" "" "PROGRAMS;NINJA;DEPENDS")
    set(out "${PROJECT_BINARY_DIR}/notices/${package}")
    set(interface "")
    if(arg_WITH_INTERFACE)
      set(interface "--dist \"${PROJECT_SOURCE_DIR}/web/dist\"")
      list(APPEND arg_NINJA "${PIMLOW_WASM_BUILD_DIR}:pimlow_core_wasm")
    endif()
    list(JOIN arg_NINJA " " ninja)
    install(CODE "
      if(NOT EXISTS \"${PIMLOW_WASM_BUILD_DIR}/build.ninja\")
        message(FATAL_ERROR \"notices: no WebAssembly build in ${PIMLOW_WASM_BUILD_DIR}: run scripts/build.sh first\")
      endif()
      file(GLOB_RECURSE modules \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PIMLOW_APP_DIR}/*.so\")
      list(FILTER modules EXCLUDE REGEX \"/dist/\")
      list(JOIN modules \" \" modules)
      execute_process(
        COMMAND \"${PIMLOW_NODE}\" \"${PIMLOW_PACKAGING_DIR}/notices.mjs\" --source \"${PROJECT_SOURCE_DIR}\"
          --package ${package} ${interface} --binaries \"${arg_PROGRAMS} \${modules}\" --ninja \"${ninja}\"
          --app-dir \"usr/${PIMLOW_APP_DIR}\" --depends \"${arg_DEPENDS}\" --maintainer \"${PIMLOW_MAINTAINER}\"
          --out \"${out}\"
        COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND \"${PIMLOW_GZIP}\" -9nf \"${out}/third-party-notices\" COMMAND_ERROR_IS_FATAL ANY)
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/${package}\" TYPE FILE
           PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
           FILES \"${out}/copyright\" \"${out}/third-party-notices.gz\")"
      COMPONENT ${component})
  endfunction()
  pimlow_install_notices(server pimlow-server WITH_INTERFACE
    PROGRAMS "$<TARGET_FILE:pimlow-server>"
    NINJA "${PROJECT_BINARY_DIR}:pimlow-server" "${PROJECT_BINARY_DIR}:pimlow-postgres-store")
  if(PIMLOW_BUILD_SHELL)
    pimlow_install_notices(desktop pimlow-desktop
      PROGRAMS "$<TARGET_FILE:pimlow>" NINJA "${PROJECT_BINARY_DIR}:pimlow" DEPENDS "${PIMLOW_DESKTOP_EXTRA_DEPENDS}")
  endif()
endif()

set(CPACK_PACKAGE_NAME "pimlow")
set(CPACK_PACKAGE_VENDOR "Drovik")
set(CPACK_PACKAGE_CONTACT "${PIMLOW_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# CPack puts this summary, unless it is its own default, above each package's description: each package has
# its own summary line instead.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(pimlow_about "\
Pimlow trains the ear to hear notes in a key. A chord, or the tonic alone,
sets the key; then a single note sounds, and you name it by its scale degree,
a solfege syllable from Do to the upper Do. The interval from the tonic is
then named and drawn on a staff.

Five levels, one per chord type (major, minor, dominant seventh, diminished,
augmented), have six lessons each. Notes are played on piano, guitar, violin
or organ. With an account, lessons unlock as they are mastered and a
progress page rates each lesson and chord type. The interface speaks
English, Italian and Portuguese.")
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "ear trainer: name the scale degree you hear
${pimlow_about}

This package is the desktop application: a window on a server of its own,
with its data in the user's home.")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "ear trainer: name the scale degree you hear (server)
${pimlow_about}

This package is the server and the interface it serves, for browsers. A school
runs instances of it behind a reverse proxy, with systemd units, all sharing
one PostgreSQL database, so that students practise in any browser and teachers
follow their classes. It needs no graphical system.")

set(CPACK_GENERATOR "DEB")
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Without the shell (PIMLOW_BUILD_SHELL=OFF) only the server package can be made.
if(PIMLOW_BUILD_SHELL)
  set(CPACK_COMPONENTS_ALL server desktop)
else()
  set(CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME "pimlow-server")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME "pimlow-desktop")
set(CPACK_DEBIAN_PACKAGE_SOURCE "pimlow")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PIMLOW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://drovik.net")
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop depends on the server package of the same version rather than carrying a copy of it: Debian
# allows one package per file, and the shell runs exactly the server that was built with it.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DESKTOP_DEPENDS server)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "${PIMLOW_DESKTOP_EXTRA_DEPENDS}")
# The instances run as the system user pimlow, which the server package's postinst creates.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA "${PIMLOW_PACKAGING_DIR}/debian/postinst;${PIMLOW_PACKAGING_DIR}/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The binaries are stripped into the packages and their debug symbols go to -dbgsym packages beside them.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS "${PIMLOW_PACKAGING_DIR}/cpack-dbgsym-md5sums.cmake")
# Read by cpack itself: the time stamps of the packages come from the last commit.
configure_file("${PIMLOW_PACKAGING_DIR}/cpack-project-config.cmake.in" "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")
include(CPack)
