# The format attributes of the public header, as a caller meets them: a
# correct call compiles with -Werror=format, each mismatched one fails on a
# format diagnostic, and LIBPROPERTY_NO_FORMAT_CHECK lets them all through.
#   -DCOMPILERS=<C compilers> -DINCLUDE_DIR=... -DSOURCE=calls.c -DCASES=<n>
set(flags -std=c99 -fsyntax-only -Wall -Werror=format -I${INCLUDE_DIR})

function(compile compiler case rc_var err_var)
  execute_process(COMMAND ${compiler} ${flags} -DCASE=${case} ${ARGN} ${SOURCE}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

foreach(cc IN LISTS COMPILERS)
  compile(${cc} 0 rc err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${cc}: correct calls do not compile:\n${err}")
  endif()
  foreach(case RANGE 1 ${CASES})
    compile(${cc} ${case} rc err)
    if(rc EQUAL 0)
      message(FATAL_ERROR "${cc}: mismatched call ${case} compiles")
    endif()
    if(NOT err MATCHES "Werror=format|-Wformat")
      message(FATAL_ERROR "${cc}: mismatched call ${case} fails, but not on its format:\n${err}")
    endif()
    compile(${cc} ${case} rc err -DLIBPROPERTY_NO_FORMAT_CHECK)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${cc}: LIBPROPERTY_NO_FORMAT_CHECK leaves call ${case} checked:\n${err}")
    endif()
  endforeach()
  message(STATUS "${cc}: correct calls pass, ${CASES} mismatched calls are caught")
endforeach()
