# Run by CPack once it has made the .deb (CPACK_POST_BUILD_SCRIPTS). CPack adds up the sizes that
# the build machine's file system gives every entry, directories included (4 KiB each on ext4), so
# its Installed-Size depends on where the package was made. This writes the field as dpkg-gencontrol
# does for Debian's own packages: each file's size in KiB rounded up, and 1 KiB for each directory or
# link; then dpkg-deb packs the package again.
foreach(Package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT Package MATCHES "\\.deb$")
    continue()
  endif()
  set(Tree "${Package}.tree")
  file(REMOVE_RECURSE "${Tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${Package}" "${Tree}" COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE Entries LIST_DIRECTORIES true RELATIVE "${Tree}" "${Tree}/*")
  # The package's top directory counts too, as dpkg-gencontrol's walk starts there.
  set(Installed_Kib 1)
  foreach(Entry IN LISTS Entries)
    if(Entry MATCHES "^DEBIAN(/|$)")
      continue()
    elseif(IS_SYMLINK "${Tree}/${Entry}" OR IS_DIRECTORY "${Tree}/${Entry}")
      math(EXPR Installed_Kib "${Installed_Kib} + 1")
    else()
      file(SIZE "${Tree}/${Entry}" Bytes)
      math(EXPR Installed_Kib "${Installed_Kib} + (${Bytes} + 1023) / 1024")
    endif()
  endforeach()

  file(READ "${Tree}/DEBIAN/control" Control)
  string(REGEX REPLACE "(^|\n)Installed-Size: [0-9]+" "\\1Installed-Size: ${Installed_Kib}" Control "${Control}")
  file(WRITE "${Tree}/DEBIAN/control" "${Control}")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${Tree}" "${Package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${Tree}")
  message(STATUS "Installed-Size of ${Package}: ${Installed_Kib} KiB")
endforeach()
