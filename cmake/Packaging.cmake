# cpack: Debian packages libproperty1 (the runtime, with the host stand-ins
# in a host build), libproperty1-dbgsym (its debug information) and
# libproperty-dev (header, .so link, pkg-config file, CMake package, manual
# pages), and one tarball of everything.  Configure with
# CMAKE_INSTALL_PREFIX=/usr so that the libdir is Debian's multiarch one (the
# package presets do).  The Debian packages need a maintainer:
#   cmake --preset package -DLIBPROPERTY_DEB_MAINTAINER="Name <address>"
set(LIBPROPERTY_DEB_MAINTAINER "" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <address>\" (needed by cpack -G DEB)")
set(CPACK_PACKAGE_NAME libproperty)
set(CPACK_PACKAGE_VENDOR "libproperty")
set(CPACK_PACKAGE_CONTACT "${LIBPROPERTY_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Bounds-checked memory, string and formatted I/O functions and property access")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
# Not stripped here: the DEB generator moves the debug information into the
# dbgsym package and strips the copies it packages.  The tarball is
# stripped (project config file below).
set(CPACK_STRIP_FILES OFF)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(deb_arch arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(deb_arch amd64)
else()
  set(deb_arch ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})

# Components: the DEB generator makes one package per group, the tarball
# holds them all.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL runtime development)
if(LIBPROPERTY_HOST_SERVICES)
  list(APPEND CPACK_COMPONENTS_ALL host-services)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_LIB_PACKAGE_NAME libproperty1)
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libproperty-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "libproperty1 (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
# The first line of each description is its package's synopsis (the
# project config file below keeps CPack from putting the common summary in
# front of both).
set(CPACK_DEBIAN_LIB_DESCRIPTION "bounds-checked C memory, string and formatted I/O functions
The shared library libproperty.so.1: bounds-checked functions in the style
of C11 Annex K (memcpy_s, strcpy_s, sprintf_s, sscanf_s, their wide forms
and more), the formatting and scanning engines behind them, and
property_set and property_get over the platform's parameter and log
services.")
set(CPACK_DEBIAN_DEV_DESCRIPTION "bounds-checked C memory, string and formatted I/O functions - development files
The header libproperty.h, the link library, the pkg-config file, the CMake
package and the manual pages of libproperty.so.1.")
# The debug information goes to libproperty1-dbgsym, found by build ID.
set(CPACK_DEBIAN_LIB_DEBUGINFO_PACKAGE ON)
set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})
# The runtime's shlibs file names libproperty.so.1 only (the stand-ins are
# private to it), its symbols file the 51 functions with the version that
# brought each, and a trigger runs ldconfig.
file(WRITE ${PROJECT_BINARY_DIR}/deb/shlibs
  "libproperty 1 libproperty1 (>= ${PROJECT_VERSION})\n")
file(WRITE ${PROJECT_BINARY_DIR}/deb/triggers "activate-noawait ldconfig\n")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/symbols ${PROJECT_BINARY_DIR}/deb/symbols COPYONLY)
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/shlibs
    ${PROJECT_BINARY_DIR}/deb/symbols ${PROJECT_BINARY_DIR}/deb/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What the Debian packages hold beyond the install components, put into
# CPack's staging tree by cmake/debian/pre-build.cmake: in each package's
# /usr/share/doc/<package> the machine-readable copyright, the Debian
# changelog and the release notes (CHANGELOG.md), all compressed with
# gzip -9n so that the amd64 and arm64 copies are the same bytes (both
# packages are Multi-Arch: same); the runtime's lintian overrides; and a
# pkg-config file with literal paths, which pkg-config reduces to
# -lproperty for a package in /usr.  Installs without a package keep the
# relocatable pkg-config file of Install.cmake.
find_program(LIBPROPERTY_GZIP gzip REQUIRED)
set(deb_dir ${PROJECT_BINARY_DIR}/deb)
set(DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(DEB_MAINTAINER "${LIBPROPERTY_DEB_MAINTAINER}")
# The Debian changelog entry carries the release's date from CHANGELOG.md
# (so that rebuilding a release gives the same bytes), or today's date
# (SOURCE_DATE_EPOCH when set) for a version not listed there.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_line ENCODING UTF-8
     REGEX "^## ${PROJECT_VERSION} .* [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(release_line MATCHES "([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  set(y ${CMAKE_MATCH_1})
  set(dd ${CMAKE_MATCH_3})
  math(EXPR m "${CMAKE_MATCH_2}")
  math(EXPR d "${CMAKE_MATCH_3}")
  # Day of the week (Zeller's congruence, January and February counted as
  # months 13 and 14 of the year before); 0 is Saturday.
  set(zy ${y})
  set(zm ${m})
  if(zm LESS 3)
    math(EXPR zm "${zm} + 12")
    math(EXPR zy "${zy} - 1")
  endif()
  math(EXPR wd "(${d} + (13 * (${zm} + 1)) / 5 + ${zy} + ${zy} / 4 - ${zy} / 100 + ${zy} / 400) % 7")
  set(days Sat Sun Mon Tue Wed Thu Fri)
  list(GET days ${wd} day)
  math(EXPR mi "${m} - 1")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET months ${mi} month)
  set(DEB_DATE "${day}, ${dd} ${month} ${y} 00:00:00 +0000")
else()
  string(TIMESTAMP DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${deb_dir}/changelog.Debian @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
foreach(pair IN ITEMS "${deb_dir}/changelog.Debian|changelog.Debian.gz"
                      "${PROJECT_SOURCE_DIR}/CHANGELOG.md|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 in)
  list(GET pair 1 out)
  execute_process(COMMAND ${LIBPROPERTY_GZIP} -9n -c ${in} OUTPUT_FILE ${deb_dir}/${out}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${in}")
  endif()
endforeach()
function(libproperty_literal_pc)
  set(LIBPROPERTY_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(LIBPROPERTY_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(LIBPROPERTY_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/libproperty.pc.in ${deb_dir}/libproperty.pc @ONLY)
endfunction()
libproperty_literal_pc()
set(CPACK_LIBPROPERTY_DEB_DIR ${deb_dir})
set(CPACK_LIBPROPERTY_DEB_SOURCE ${PROJECT_SOURCE_DIR}/cmake/debian)
set(CPACK_LIBPROPERTY_PCDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(CPACK_LIBPROPERTY_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/pre-build.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/post-build.cmake)
# The runtime's own dependencies: libc6 at the newest symbol version the
# library uses (read from the built library when cpack runs, which also
# works for a cross build), and on a device the platform's packages.
set(LIBPROPERTY_PLATFORM_SERVICE_DEBS "" CACHE STRING
    "Debian packages of the platform's service libraries, for libproperty1's Depends \
(used when LIBPROPERTY_HOST_SERVICES is OFF)")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "\
if(CPACK_GENERATOR STREQUAL \"TGZ\")
  set(CPACK_STRIP_FILES ON)
endif()
if(CPACK_GENERATOR STREQUAL \"DEB\")
  if(CPACK_PACKAGE_CONTACT STREQUAL \"\")
    message(FATAL_ERROR \"The Debian packages need a maintainer: configure with \"
      \"-DLIBPROPERTY_DEB_MAINTAINER='Name <address>'\")
  endif()
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  execute_process(COMMAND \"${CMAKE_OBJDUMP}\" -T \"$<TARGET_FILE:property>\"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"cannot read the symbols of $<TARGET_FILE:property>\")
  endif()
  string(REGEX MATCHALL \"GLIBC_[0-9.]+\" versions \"\${symbols}\")
  set(newest 2.0)
  foreach(v IN LISTS versions)
    string(REPLACE GLIBC_ \"\" v \"\${v}\")
    if(v VERSION_GREATER newest)
      set(newest \${v})
    endif()
  endforeach()
  set(CPACK_DEBIAN_LIB_PACKAGE_DEPENDS \"libc6 (>= \${newest})\")
  set(platform \"$<$<NOT:$<BOOL:${LIBPROPERTY_HOST_SERVICES}>>:${LIBPROPERTY_PLATFORM_SERVICE_DEBS}>\")
  if(platform)
    string(APPEND CPACK_DEBIAN_LIB_PACKAGE_DEPENDS \", \${platform}\")
  endif()
endif()
")

include(CPack)
cpack_add_component_group(lib DESCRIPTION "libproperty runtime")
cpack_add_component_group(dev DESCRIPTION "libproperty development files")
cpack_add_component(runtime GROUP lib)
cpack_add_component(host-services GROUP lib)
cpack_add_component(development GROUP dev DEPENDS runtime)
