# LIBPROPERTY_SANITIZE builds everything, library included, with sanitizers:
# OFF, ON (AddressSanitizer and UndefinedBehaviorSanitizer), or the list
# itself as -fsanitize= takes it, e.g. "undefined" where ASan cannot run
# (qemu-user) or "thread".  No sanitizer recovers: the first report fails.
set(LIBPROPERTY_SANITIZE OFF CACHE STRING
    "Sanitizers to build with: OFF, ON (address,undefined) or a -fsanitize= list")
set(LIBPROPERTY_SANITIZER_RUNTIMES "")
if(LIBPROPERTY_SANITIZE)
  string(TOUPPER "${LIBPROPERTY_SANITIZE}" value)
  set(true_values ON 1 TRUE YES Y)
  if(value IN_LIST true_values)
    set(sanitizers address,undefined)
  else()
    set(sanitizers "${LIBPROPERTY_SANITIZE}")
  endif()
  add_compile_options(-fsanitize=${sanitizers} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${sanitizers})

  # The shared runtimes a sanitized library may need besides the C library:
  # gcc links libasan, libubsan or libtsan; clang leaves its runtime to the
  # program.  Recorded for the interface test.
  string(REPLACE "," ";" sanitizers "${sanitizers}")
  foreach(sanitizer IN LISTS sanitizers)
    if(sanitizer STREQUAL "address")
      list(APPEND LIBPROPERTY_SANITIZER_RUNTIMES libasan.so)
    elseif(sanitizer STREQUAL "undefined")
      list(APPEND LIBPROPERTY_SANITIZER_RUNTIMES libubsan.so)
    elseif(sanitizer STREQUAL "thread")
      list(APPEND LIBPROPERTY_SANITIZER_RUNTIMES libtsan.so)
    endif()
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(TRANSFORM LIBPROPERTY_SANITIZER_RUNTIMES REPLACE "^lib(.*)\\.so$" "libclang_rt.\\1")
  endif()
endif()
