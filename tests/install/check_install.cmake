# Installs the library in the layouts a distribution or a device image uses
# and builds and runs a consumer against each, through find_package and
# through pkg-config:
#   relocated  this build, installed into one prefix and then moved
#   multiarch  prefix /usr (libdir lib/<multiarch>), installed with DESTDIR
#   lib64      libdir lib64
# The last two configure the library on its own from SOURCE_DIR with the
# options of this build.  The components are checked to hold what they
# promise, and host stand-ins never land in the system library directory.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

# expect(<condition as if() code> <message>...)
function(expect condition)
  cmake_language(EVAL CODE "if(NOT (${condition}))\n set(failed ON)\nendif()")
  if(failed)
    message(FATAL_ERROR ${ARGN})
  endif()
endfunction()

# Device builds: the platform's service libraries, by path, are where the
# consumer finds them at run time.
set(service_dirs "")
foreach(lib IN LISTS SERVICE_LIBS)
  if(IS_ABSOLUTE "${lib}")
    get_filename_component(dir "${lib}" DIRECTORY)
    list(APPEND service_dirs "${dir}")
  endif()
endforeach()
list(JOIN service_dirs ":" service_path)
set(run_env ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${service_path}")

# The service list goes in through a cache file: on a command line built
# here its separators would split it.
file(WRITE ${WORK_DIR}/options.cmake
  "set(LIBPROPERTY_HOST_SERVICES ${HOST_SERVICES} CACHE BOOL \"\")\n"
  "set(LIBPROPERTY_PLATFORM_SERVICE_LIBS \"${SERVICE_LIBS}\" CACHE STRING \"\")\n")

function(configure_library build_dir)
  run(${CMAKE_COMMAND} -C ${WORK_DIR}/options.cmake -S ${SOURCE_DIR} -B ${build_dir} -G Ninja
      -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
      -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      -DLIBPROPERTY_BUILD_TESTS=OFF -DLIBPROPERTY_BUILD_EXAMPLES=OFF
      ${ARGN})
  run(${CMAKE_COMMAND} --build ${build_dir} -j4)
endfunction()

# Checks the tree at <root> (libdir relative to it) and runs the consumers.
function(check_layout name root libdir)
  message(STATUS "${name}: ${root}, libdir ${libdir}")
  set(lib ${root}/${libdir})
  foreach(file include/libproperty.h ${libdir}/libproperty.so.1 ${libdir}/libproperty.so
          ${libdir}/pkgconfig/libproperty.pc ${libdir}/cmake/libproperty/libpropertyConfig.cmake
          share/man/man3/memcpy_s.3.gz share/man/man3/wscanf_s.3.gz)
    expect("EXISTS ${root}/${file}" "${name}: ${file} is not installed")
  endforeach()
  # Manual pages compressed, each alias a link to a compressed page beside it.
  file(GLOB pages ${root}/share/man/man3/*)
  foreach(page IN LISTS pages)
    expect([[page MATCHES "\\.3\\.gz$"]] "${name}: ${page} is not a compressed page")
    if(IS_SYMLINK ${page})
      file(READ_SYMLINK ${page} target)
      expect([[target MATCHES "^[^/]+\\.3\\.gz$" AND EXISTS "${root}/share/man/man3/${target}"]]
             "${name}: ${page} links to ${target}")
    endif()
  endforeach()
  file(GLOB stray ${lib}/libhost*)
  expect("NOT stray" "${name}: host stand-ins in the system library directory: ${stray}")
  file(READ_ELF ${lib}/libproperty.so.1 RUNPATH runpath RPATH rpath)
  expect("NOT rpath" "${name}: libproperty.so.1 carries an RPATH: ${rpath}")
  if(HOST_SERVICES)
    expect("EXISTS ${lib}/libproperty/libhostparameter.so.1 AND EXISTS ${lib}/libproperty/libhostlog.so.1"
           "${name}: the host stand-ins are not in ${libdir}/libproperty")
    expect([[runpath STREQUAL "$ORIGIN/libproperty"]] "${name}: RUNPATH is '${runpath}'")
  else()
    expect("NOT EXISTS ${lib}/libproperty" "${name}: a device install has a ${libdir}/libproperty")
    expect("NOT runpath" "${name}: a device install carries RUNPATH ${runpath}")
  endif()

  # find_package looks in lib64 only on systems that use it (not on
  # Debian's multiarch), so that layout names the package directory.
  set(consumer ${WORK_DIR}/${name}-consumer)
  set(where -DCMAKE_PREFIX_PATH=${root})
  if(libdir STREQUAL "lib64")
    list(APPEND where -Dlibproperty_DIR=${lib}/cmake/libproperty)
  endif()
  run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${consumer} -G Ninja
      -DCMAKE_C_COMPILER=${C_COMPILER} ${where})
  run(${CMAKE_COMMAND} --build ${consumer})
  run(${run_env} ${consumer}/consumer)

  # pkg-config sees only this tree, as in a cross build.
  set(ENV{PKG_CONFIG_LIBDIR} ${lib}/pkgconfig)
  unset(ENV{PKG_CONFIG_PATH})
  execute_process(COMMAND pkg-config --cflags --libs libproperty
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  expect("rc EQUAL 0" "${name}: pkg-config does not know libproperty")
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${C_COMPILER} ${CONSUMER_DIR}/consumer.c ${flags} -Wl,-rpath,${lib} -o ${consumer}-pc)
  run(${run_env} ${consumer}-pc)
endfunction()

# Relocated: this build, installed and then moved elsewhere.
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/staged)
file(RENAME ${WORK_DIR}/staged ${WORK_DIR}/moved)
check_layout(relocated ${WORK_DIR}/moved ${LIBDIR})

# Each component alone holds its share and nothing else.
foreach(component runtime development host-services)
  set(dir ${WORK_DIR}/component-${component})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${dir} --component ${component})
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  set(${component}_files ${files})
endforeach()
list(SORT runtime_files)
expect([[runtime_files STREQUAL "${LIBDIR}/libproperty.so.1;${LIBDIR}/libproperty.so.1.1.16"]]
       "runtime component holds ${runtime_files}")
list(FILTER development_files INCLUDE REGEX "\\.so\\.|/libhost")
expect("NOT development_files" "development component holds ${development_files}")
list(FILTER host-services_files EXCLUDE REGEX "^${LIBDIR}/libproperty/libhost(parameter|log)\\.so\\.1(\\.0\\.0)?$")
expect("NOT host-services_files" "host-services component holds ${host-services_files}")

# Multiarch /usr with DESTDIR, as a distribution package is staged.
configure_library(${WORK_DIR}/build-usr -DCMAKE_INSTALL_PREFIX=/usr)
file(STRINGS ${WORK_DIR}/build-usr/CMakeCache.txt libdir REGEX "^CMAKE_INSTALL_LIBDIR:")
string(REGEX REPLACE "^[^=]*=" "" libdir "${libdir}")
if(LIBRARY_ARCHITECTURE)
  expect([[libdir STREQUAL "lib/${LIBRARY_ARCHITECTURE}"]] "prefix /usr gave libdir ${libdir}")
endif()
run(${CMAKE_COMMAND} -E env DESTDIR=${WORK_DIR}/root ${CMAKE_COMMAND} --install ${WORK_DIR}/build-usr)
check_layout(multiarch ${WORK_DIR}/root/usr ${libdir})

# lib64.
configure_library(${WORK_DIR}/build-lib64 -DCMAKE_INSTALL_LIBDIR=lib64
                  -DCMAKE_INSTALL_PREFIX=${WORK_DIR}/lib64)
run(${CMAKE_COMMAND} --install ${WORK_DIR}/build-lib64)
check_layout(lib64 ${WORK_DIR}/lib64 lib64)
