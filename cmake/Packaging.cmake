# cpack: Debian packages libproperty1 (the runtime, with the host stand-ins
# in a host build) and libproperty-dev (header, .so link, pkg-config file,
# CMake package, manual pages), and one tarball of everything.  Configure
# with CMAKE_INSTALL_PREFIX=/usr so that the libdir is Debian's multiarch
# one (the package presets do).
set(CPACK_PACKAGE_NAME libproperty)
set(CPACK_PACKAGE_VENDOR "libproperty")
set(CPACK_PACKAGE_CONTACT "libproperty maintainers <libproperty@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Bounds-checked memory, string and formatted I/O functions and property access")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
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
set(CPACK_DEBIAN_LIB_DESCRIPTION "The bounds-checked functions of libproperty.so.1 (memcpy_s, strcpy_s,
sprintf_s, sscanf_s, their wide forms and more) and property_set and
property_get over the platform's parameter and log services.")
set(CPACK_DEBIAN_DEV_DESCRIPTION "Development files of libproperty: the header, the link library, the
pkg-config file, the CMake package and the manual pages.")
# The runtime's shlibs file names libproperty.so.1 only (the stand-ins are
# private to it), and a trigger runs ldconfig.
file(WRITE ${PROJECT_BINARY_DIR}/deb/shlibs
  "libproperty 1 libproperty1 (>= ${PROJECT_VERSION})\n")
file(WRITE ${PROJECT_BINARY_DIR}/deb/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA
    ${PROJECT_BINARY_DIR}/deb/shlibs ${PROJECT_BINARY_DIR}/deb/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The runtime's own dependencies: libc6 at the newest symbol version the
# library uses (read from the built library when cpack runs, which also
# works for a cross build), and on a device the platform's packages.
set(LIBPROPERTY_PLATFORM_SERVICE_DEBS "" CACHE STRING
    "Debian packages of the platform's service libraries, for libproperty1's Depends \
(used when LIBPROPERTY_HOST_SERVICES is OFF)")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "\
if(CPACK_GENERATOR STREQUAL \"DEB\")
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
