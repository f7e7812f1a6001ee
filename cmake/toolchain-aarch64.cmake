# Cross build for 64-bit ARM Linux with Debian's cross compilers; the tests run
# under qemu-aarch64 with the cross sysroot as its library prefix.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(LIBPROPERTY_AARCH64_SYSROOT /usr/aarch64-linux-gnu CACHE PATH "Target library prefix")
set(CMAKE_FIND_ROOT_PATH ${LIBPROPERTY_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${LIBPROPERTY_AARCH64_SYSROOT})
