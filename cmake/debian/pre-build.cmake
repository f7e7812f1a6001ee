# CPack pre-build script: turns the staged install components into what
# the Debian packages hold (see Packaging.cmake).  Other generators get the
# plain install.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(deb ${CPACK_LIBPROPERTY_DEB_DIR})
set(usr ${CPACK_LIBPROPERTY_PREFIX})
# put(<file> <destination file>): a copy readable by all (file(INSTALL)
# would add the DESTDIR that CPack sets while it stages).
function(put from to)
  get_filename_component(dir ${to} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${from} ${to})
  file(CHMOD ${to} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

foreach(pair IN ITEMS lib:${CPACK_DEBIAN_LIB_PACKAGE_NAME} dev:${CPACK_DEBIAN_DEV_PACKAGE_NAME})
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 group)
  list(GET pair 1 package)
  if(NOT IS_DIRECTORY ${stage}/${group})
    message(FATAL_ERROR "no staged files for the ${package} package in ${stage}/${group}")
  endif()
  set(doc ${stage}/${group}${usr}/share/doc/${package})
  put(${CPACK_LIBPROPERTY_DEB_SOURCE}/copyright ${doc}/copyright)
  put(${deb}/changelog.Debian.gz ${doc}/changelog.Debian.gz)
  put(${deb}/changelog.gz ${doc}/changelog.gz)
endforeach()

put(${CPACK_LIBPROPERTY_DEB_SOURCE}/lintian-overrides.runtime
    ${stage}/lib${usr}/share/lintian/overrides/${CPACK_DEBIAN_LIB_PACKAGE_NAME})
put(${CPACK_LIBPROPERTY_DEB_SOURCE}/lintian-overrides.development
    ${stage}/dev${usr}/share/lintian/overrides/${CPACK_DEBIAN_DEV_PACKAGE_NAME})

# The pkg-config file with literal paths in place of the relocatable one.
set(pc ${stage}/dev${usr}/${CPACK_LIBPROPERTY_PCDIR}/libproperty.pc)
if(NOT EXISTS ${pc})
  message(FATAL_ERROR "no pkg-config file at ${pc}")
endif()
put(${deb}/libproperty.pc ${pc})

# The compiler's identification in .comment is of no use at run time; the
# Debian tools drop it when they strip (the notes stay: build ID, GNU
# properties).
file(GLOB_RECURSE objects LIST_DIRECTORIES false ${stage}/lib/*.so.*)
foreach(object IN LISTS objects)
  if(NOT IS_SYMLINK ${object})
    execute_process(COMMAND ${CPACK_OBJCOPY_EXECUTABLE} --remove-section=.comment ${object}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "objcopy failed on ${object}")
    endif()
  endif()
endforeach()
