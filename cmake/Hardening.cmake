# Hardening of the shipped libraries (the library and the host stand-ins):
# libproperty_harden(TARGET) gives a shared library
#   -fstack-protector-strong    a canary in every function with a local array
#                               or a local whose address is taken
#   -fstack-clash-protection    probes for frames larger than a guard page
#   -D_FORTIFY_SOURCE=2         checked C library calls where the build
#                               optimises (the checks need it) and no
#                               interceptor-based sanitizer runs (ASan and
#                               TSan intercept the unchecked names only)
#   -fcf-protection             x86-64: IBT landing pads, shadow-stack safe
#   -mbranch-protection=standard  AArch64: BTI landing pads, signed returns
#   -z relro -z now             read-only relocations, bound at load
# and links it without the C start files (crti.o/crtn.o, crtbeginS.o/
# crtendS.o). These libraries need nothing of them: no static constructor
# or destructor goes through _init/_fini or __cxa_atexit (a reference to
# __dso_handle would fail the link), there is no transactional memory to
# register, and the unwinder finds frames through PT_GNU_EH_FRAME. Without
# them the library has no DT_INIT/DT_FINI, whose unmarked code would make
# the linker drop the GNU property note (IBT/SHSTK, BTI/PAC) that every
# object of ours carries; with them the note would be lost on toolchains
# whose crt files are unmarked (Debian 12's, on both targets).
set(LIBPROPERTY_HARDENING_COMPILE_FLAGS -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  list(APPEND LIBPROPERTY_HARDENING_COMPILE_FLAGS -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  list(APPEND LIBPROPERTY_HARDENING_COMPILE_FLAGS -mbranch-protection=standard)
endif()

# Fortify only where it works: the build optimises (the last -O of the C
# flags of this build type is not -O0; the C++ flags are taken to say the
# same), the packager has not chosen a level of their own, and no sanitizer
# intercepts the calls.
string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
set(flags " ${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${config}}")
string(REGEX MATCHALL " -O[^ ]*" levels "${flags}")
set(optimising OFF)
if(levels)
  list(GET levels -1 last)
  if(NOT last STREQUAL " -O0")
    set(optimising ON)
  endif()
endif()
set(intercepting OFF)
if(LIBPROPERTY_SANITIZE)
  string(TOUPPER "${LIBPROPERTY_SANITIZE}" value)
  if(value MATCHES "^(ON|1|TRUE|YES|Y)$" OR value MATCHES "ADDRESS|THREAD|MEMORY")
    set(intercepting ON)
  endif()
endif()
if(optimising AND NOT intercepting AND NOT flags MATCHES "_FORTIFY_SOURCE")
  list(APPEND LIBPROPERTY_HARDENING_COMPILE_FLAGS -D_FORTIFY_SOURCE=2)
endif()

set(LIBPROPERTY_HARDENING_LINK_FLAGS -nostartfiles -Wl,-z,relro,-z,now)

function(libproperty_harden target)
  target_compile_options(${target} PRIVATE ${LIBPROPERTY_HARDENING_COMPILE_FLAGS})
  target_link_options(${target} PRIVATE ${LIBPROPERTY_HARDENING_LINK_FLAGS})
endfunction()
