# The size checks of the public header, as a caller meets them: with -O2
# -Wall the correct calls compile without a warning, each oversized call
# warns on its size (gcc: -Wstringop-overflow, clang:
# -Wuser-defined-warnings), and LIBPROPERTY_NO_SIZE_CHECK silences them.
#   -DCOMPILERS=<C compilers> -DINCLUDE_DIR=... -DSOURCE=calls.c -DCASES=<n>
set(flags -std=c99 -O2 -Wall -c -o /dev/null -I${INCLUDE_DIR})

function(compile compiler case rc_var err_var)
  execute_process(COMMAND ${compiler} ${flags} -DCASE=${case} ${ARGN} ${SOURCE}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

foreach(cc IN LISTS COMPILERS)
  compile(${cc} 0 rc err -Werror)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${cc}: calls that fit warn:\n${err}")
  endif()
  foreach(case RANGE 1 ${CASES})
    compile(${cc} ${case} rc err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${cc}: oversized call ${case} does not compile:\n${err}")
    endif()
    if(NOT err MATCHES "warning: [^\n]*\\[-W(stringop-overflow=|user-defined-warnings)\\]")
      message(FATAL_ERROR "${cc}: oversized call ${case} gives no size warning:\n${err}")
    endif()
    compile(${cc} ${case} rc err -Werror -DLIBPROPERTY_NO_SIZE_CHECK)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${cc}: LIBPROPERTY_NO_SIZE_CHECK leaves call ${case} checked:\n${err}")
    endif()
  endforeach()
  message(STATUS "${cc}: calls that fit pass, ${CASES} oversized calls warn")
endforeach()
