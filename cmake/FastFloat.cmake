# fast_float, the header-only library behind float scans: its directory, and
# a release the glue is known to work with.
#
# The glue takes a result only when fast_float reports plain success and lets
# strtod_l settle everything else, which covers both ways releases report
# overflow and underflow (3.9: success with the infinity or zero; later ones:
# result_out_of_range).  3.9, Debian 12's, is the oldest known to round every
# text exactly and to check the rounding mode before its fast arithmetic;
# release 9 may change the interface again and has not been tried.
#
# fast_float is the same for every target, so the cross build takes it from
# the build machine too: its own directory only, never the host's whole
# include directory.
find_path(LIBPROPERTY_FAST_FLOAT_DIR fast_float.h
  HINTS /usr/include/fast_float
  PATH_SUFFIXES fast_float
  NO_CMAKE_FIND_ROOT_PATH
  DOC "Directory holding fast_float.h (Debian: libfast-float-dev)")
if(NOT LIBPROPERTY_FAST_FLOAT_DIR)
  message(FATAL_ERROR "fast_float.h not found: install libfast-float-dev or set LIBPROPERTY_FAST_FLOAT_DIR")
endif()

# Later releases name themselves (FASTFLOAT_VERSION_MAJOR and _MINOR); 3.9
# does not.  A header without them is taken for the 3.9 series when it has
# 3.9's rounding-mode check (rounds_to_nearest); older ones are refused.
set(_ff_major "")
set(_ff_minor "")
file(GLOB _ff_headers "${LIBPROPERTY_FAST_FLOAT_DIR}/*.h")
foreach(_ff_header IN LISTS _ff_headers)
  file(STRINGS "${_ff_header}" _ff_lines REGEX "^[ \t]*#[ \t]*define[ \t]+FASTFLOAT_VERSION_(MAJOR|MINOR)[ \t]")
  foreach(_ff_line IN LISTS _ff_lines)
    if(_ff_line MATCHES "FASTFLOAT_VERSION_MAJOR[ \t]+([0-9]+)")
      set(_ff_major ${CMAKE_MATCH_1})
    elseif(_ff_line MATCHES "FASTFLOAT_VERSION_MINOR[ \t]+([0-9]+)")
      set(_ff_minor ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()

if(_ff_major STREQUAL "")
  file(STRINGS "${LIBPROPERTY_FAST_FLOAT_DIR}/parse_number.h" _ff_probe REGEX "rounds_to_nearest")
  if(NOT _ff_probe)
    message(FATAL_ERROR
      "fast_float in ${LIBPROPERTY_FAST_FLOAT_DIR} is older than 3.9 (it names no version and has "
      "no rounding-mode check); libproperty needs fast_float 3.9 to 8.x")
  endif()
  set(LIBPROPERTY_FAST_FLOAT_VERSION "3.9 (unversioned header)")
else()
  set(LIBPROPERTY_FAST_FLOAT_VERSION "${_ff_major}.${_ff_minor}")
  if(_ff_major GREATER_EQUAL 9)
    message(FATAL_ERROR
      "fast_float ${LIBPROPERTY_FAST_FLOAT_VERSION} in ${LIBPROPERTY_FAST_FLOAT_DIR} is newer than "
      "any release libproperty is known to work with (3.9 to 8.x)")
  endif()
endif()
message(STATUS "fast_float ${LIBPROPERTY_FAST_FLOAT_VERSION}: ${LIBPROPERTY_FAST_FLOAT_DIR}")
