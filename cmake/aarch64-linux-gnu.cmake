# Cross-compiling for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu;
# the built programs run here under qemu-user (Debian's qemu-user), which
# CTest and GoogleTest's test discovery call through the emulator below.
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# Libraries for the target (GoogleTest, say) are looked for only under
# /usr/aarch64-linux-gnu and the folders in KELBO_TARGET_PREFIX (a list).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(KELBO_TARGET_PREFIX "" CACHE STRING "Install prefixes of libraries built for the target")
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu ${KELBO_TARGET_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
