# Run by cpack after it made the packages. CMake 3.25 writes the md5sums of the -dbgsym package with the
# absolute paths of its staging directory: debsums cannot check the installed files, and the package's bytes
# depend on where it was made. Rebuild it with paths relative to the root, as dpkg expects.
find_program(PIMLOW_DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${PIMLOW_DPKG_DEB}" --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(STRINGS "${tree}/DEBIAN/md5sums" lines)
  set(fixed "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([0-9a-f]+  ).*/_CPack_Packages/[^/]+/DEB/[^/]+/" "\\1" line "${line}")
    string(APPEND fixed "${line}\n")
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${fixed}")
  # Debug files are data, not programs (as dh_strip leaves them).
  file(GLOB_RECURSE debug_files "${tree}/usr/lib/debug/*.debug")
  if(debug_files)
    execute_process(COMMAND chmod 0644 ${debug_files} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  # dpkg-deb takes the archive's time from SOURCE_DATE_EPOCH (see the project configuration) and each file's
  # from the tree, where cpack's time stamps survive the extraction.
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND touch --date=@$ENV{SOURCE_DATE_EPOCH} "${tree}/DEBIAN" "${tree}/DEBIAN/md5sums"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND "${PIMLOW_DPKG_DEB}" --root-owner-group -Zxz --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
