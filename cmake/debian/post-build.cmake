# CPack post-build script: finishes the control part of the Debian packages
# where CPack's DEB generator falls short.  Each package is unpacked, fixed
# and built again with dpkg-deb (the files themselves unchanged):
# - "Multi-Arch: same" after Architecture, which CPack cannot write.  All
#   three packages qualify: every file they share between architectures
#   (documentation, header, manual pages) is the same bytes, the rest lies
#   under the multiarch libdir or a build-ID path.
# - no postinst/postrm calling ldconfig: the runtime's trigger does that.
# - the dbgsym package: md5sums with the paths inside the package (CPack
#   writes the staging paths), and its documentation directory a link to
#   the runtime's, which it depends on at the same version (a debug package
#   holds nothing but debug files of its own).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(DPKG_DEB dpkg-deb REQUIRED)
set(lib ${CPACK_DEBIAN_LIB_PACKAGE_NAME})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/control-fix)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${tree} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${package}")
  endif()
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: same\n" control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  string(REGEX MATCH "(^|\n)Package: ([^\n]*)" name "${control}")
  set(name ${CMAKE_MATCH_2})

  foreach(script postinst postrm)
    if(EXISTS ${tree}/DEBIAN/${script})
      file(READ ${tree}/DEBIAN/${script} text)
      if(NOT text MATCHES "ldconfig")
        message(FATAL_ERROR "${package}: unexpected ${script}:\n${text}")
      endif()
      file(REMOVE ${tree}/DEBIAN/${script})
    endif()
  endforeach()

  if(name STREQUAL "${lib}-dbgsym")
    file(MAKE_DIRECTORY ${tree}${CPACK_LIBPROPERTY_PREFIX}/share/doc)
    file(CREATE_LINK ${lib} ${tree}${CPACK_LIBPROPERTY_PREFIX}/share/doc/${name} SYMBOLIC)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
    list(SORT files)
    set(sums "")
    foreach(file IN LISTS files)
      if(NOT IS_SYMLINK ${tree}/${file})
        file(MD5 ${tree}/${file} sum)
        string(APPEND sums "${sum}  ${file}\n")
      endif()
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  endif()

  execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${tree} ${package}
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot build ${package} again")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
