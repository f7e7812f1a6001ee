# Install layout, in three components:
#   runtime        libproperty.so.1 and its SONAME link
#   development    header, libproperty.so link, pkg-config file, CMake package,
#                  manual pages
#   host-services  the host stand-ins for the platform's services, in the
#                  library's own directory ${libdir}/libproperty (host builds)
include(CMakePackageConfigHelpers)

install(TARGETS property EXPORT libpropertyTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/libproperty.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
# One page per family; every other function name is a symbolic link to it.
# Installed compressed with gzip -9n (no name, no time stamp: the same bytes
# on every build), the links pointing at the compressed pages.
find_program(LIBPROPERTY_GZIP gzip REQUIRED)
file(GLOB man_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/man3/*.3)
set(man_out ${PROJECT_BINARY_DIR}/man/man3)
file(REMOVE_RECURSE ${man_out})
file(MAKE_DIRECTORY ${man_out})
set(man_pages "")
foreach(page IN LISTS man_sources)
  get_filename_component(name ${page} NAME)
  if(IS_SYMLINK ${page})
    file(READ_SYMLINK ${page} target)
    file(CREATE_LINK ${target}.gz ${man_out}/${name}.gz SYMBOLIC)
  else()
    add_custom_command(OUTPUT ${man_out}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -DGZIP=${LIBPROPERTY_GZIP} -DIN=${page} -DOUT=${man_out}/${name}.gz
              -P ${PROJECT_SOURCE_DIR}/cmake/CompressFile.cmake
      DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/CompressFile.cmake
      COMMENT "Compressing ${name}" VERBATIM)
    list(APPEND man_pages ${man_out}/${name}.gz)
  endif()
endforeach()
add_custom_target(man_pages_gz ALL DEPENDS ${man_pages})
install(DIRECTORY ${man_out} DESTINATION ${CMAKE_INSTALL_MANDIR} COMPONENT development)

# What a consumer's link needs besides -lproperty: the platform's service
# libraries are NEEDED by libproperty.so, so the linker has to find them when
# it checks the library's undefined symbols.  Given by path, their
# directories go to the linker as -rpath-link (they stay out of the
# consumer's own NEEDED list); given by name, they are in the linker's
# default path already.  Libs.private names them all for static links.
set(LIBPROPERTY_PC_LIBS_PRIVATE "")
set(LIBPROPERTY_PC_RPATH_LINK "")
set(LIBPROPERTY_DEPENDENT_LIBS "")
if(NOT LIBPROPERTY_HOST_SERVICES)
  set(dirs "")
  set(libs "")
  foreach(lib IN LISTS LIBPROPERTY_PLATFORM_SERVICE_LIBS)
    if(IS_ABSOLUTE "${lib}")
      get_filename_component(dir "${lib}" DIRECTORY)
      get_filename_component(name "${lib}" NAME_WE)
      string(REGEX REPLACE "^lib" "" name "${name}")
      list(APPEND dirs "${dir}")
      list(APPEND libs "-l${name}")
      list(APPEND LIBPROPERTY_DEPENDENT_LIBS "${lib}")
    elseif(lib MATCHES "^-")
      list(APPEND libs "${lib}")
    else()
      list(APPEND libs "-l${lib}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    string(APPEND LIBPROPERTY_PC_LIBS_PRIVATE " -L${dir}")
    string(APPEND LIBPROPERTY_PC_RPATH_LINK " -Wl,-rpath-link,${dir}")
  endforeach()
  foreach(lib IN LISTS libs)
    string(APPEND LIBPROPERTY_PC_LIBS_PRIVATE " ${lib}")
  endforeach()
endif()
set(LIBPROPERTY_PLATFORM_SERVICE_PC "" CACHE STRING
    "pkg-config modules of the platform's service libraries, for Requires.private \
(used when LIBPROPERTY_HOST_SERVICES is OFF)")
set(LIBPROPERTY_PC_PRIVATE "")
if(NOT LIBPROPERTY_HOST_SERVICES)
  if(NOT LIBPROPERTY_PLATFORM_SERVICE_PC STREQUAL "")
    list(JOIN LIBPROPERTY_PLATFORM_SERVICE_PC " " modules)
    string(APPEND LIBPROPERTY_PC_PRIVATE "Requires.private: ${modules}\n")
  endif()
  if(NOT LIBPROPERTY_PC_LIBS_PRIVATE STREQUAL "")
    string(APPEND LIBPROPERTY_PC_PRIVATE "Libs.private:${LIBPROPERTY_PC_LIBS_PRIVATE}\n")
  endif()
endif()

set(LIBPROPERTY_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/libproperty)
install(EXPORT libpropertyTargets NAMESPACE libproperty:: DESTINATION ${LIBPROPERTY_CMAKE_DIR}
  COMPONENT development)
if(LIBPROPERTY_HOST_SERVICES)
  # The stand-ins as imported targets, so that a consumer's link finds them.
  install(EXPORT libpropertyHostServices NAMESPACE libproperty::
    DESTINATION ${LIBPROPERTY_CMAKE_DIR} COMPONENT development)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/libpropertyConfig.cmake.in
  ${PROJECT_BINARY_DIR}/libpropertyConfig.cmake
  INSTALL_DESTINATION ${LIBPROPERTY_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/libpropertyConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/libpropertyConfig.cmake
              ${PROJECT_BINARY_DIR}/libpropertyConfigVersion.cmake
  DESTINATION ${LIBPROPERTY_CMAKE_DIR} COMPONENT development)

# The pkg-config file finds the prefix from its own place, so the tree can be
# installed with DESTDIR or moved; the way up is counted from the real
# libdir (lib, lib64, lib/<multiarch>).
set(pcdir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_FULL_LIBDIR}" NORMALIZE libdir_inside)
cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_FULL_INCLUDEDIR}" NORMALIZE incdir_inside)
if(libdir_inside AND incdir_inside)
  file(RELATIVE_PATH up ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  file(RELATIVE_PATH rel_libdir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
  file(RELATIVE_PATH rel_incdir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
  string(REGEX REPLACE "/$" "" up "${up}")
  set(LIBPROPERTY_PC_PREFIX "\${pcfiledir}/${up}")
  set(LIBPROPERTY_PC_LIBDIR "\${prefix}/${rel_libdir}")
  set(LIBPROPERTY_PC_INCLUDEDIR "\${prefix}/${rel_incdir}")
else()
  # A libdir or includedir outside the prefix cannot move with it.
  set(LIBPROPERTY_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(LIBPROPERTY_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(LIBPROPERTY_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/libproperty.pc.in
  ${PROJECT_BINARY_DIR}/libproperty.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/libproperty.pc DESTINATION ${pcdir} COMPONENT development)
