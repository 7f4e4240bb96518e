# Installed layout and what the two packages share. pimlow-server carries the server, the interface's
# files and what a hosted set-up needs (systemd units, the nginx site, the settings file); pimlow-desktop
# carries the shell and depends on it, since the shell starts the server it finds beside itself.
include(GNUInstallDirs)
set(PIMLOW_APP_DIR "${CMAKE_INSTALL_LIBDIR}/pimlow")
set(PIMLOW_MAINTAINER "Drovik <pimlow@drovik.net>")
# The desktop's web view runs a helper process from a package that no library dependency names.
set(PIMLOW_DESKTOP_EXTRA_DEPENDS "libqt6webenginecore6-bin")
set(PIMLOW_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
# The core module is built in its own tree (preset "wasm"); the notices read what went into it.
set(PIMLOW_WASM_BUILD_DIR "${PROJECT_SOURCE_DIR}/build-wasm" CACHE PATH "Build tree of the WebAssembly core")

# Modes do not depend on the umask of whoever builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# An install rule that names no component installs with the server: what the server loads beside itself
# goes into its package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME server)

find_program(PIMLOW_GZIP gzip REQUIRED)

# Installs files of packaging/ gzipped as Debian does it (-9, and -n for no name or time stamp) into
# `destination`, each under its own name, or `RENAME` when given (one file).
function(pimlow_install_gzipped)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "COMPONENT;DESTINATION;RENAME" "FILES")
  set(outputs)
  foreach(source IN LISTS arg_FILES)
    if(arg_RENAME)
      set(name "${arg_RENAME}")
    else()
      get_filename_component(name "${source}" NAME)
    endif()
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/compressed/${arg_COMPONENT}")
    set(output "${dir}/${name}.gz")
    add_custom_command(OUTPUT "${output}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
      COMMAND ${CMAKE_COMMAND} -E copy "${PIMLOW_PACKAGING_DIR}/${source}" "${dir}/${name}"
      COMMAND "${PIMLOW_GZIP}" -9nf "${dir}/${name}"
      DEPENDS "${PIMLOW_PACKAGING_DIR}/${source}"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  string(MAKE_C_IDENTIFIER "pimlow_gzipped_${arg_COMPONENT}_${arg_DESTINATION}" target)
  add_custom_target(${target} ALL DEPENDS ${outputs})
  install(FILES ${outputs} DESTINATION "${arg_DESTINATION}" COMPONENT ${arg_COMPONENT})
endfunction()
