# Builds for 32-bit x86 on an x86-64 Debian host with GCC's multilib
# (g++-multilib): the stand-in for the 32-bit target. Usable with or without
# the presets:
#   cmake -S . -B build/i386 --toolchain cmake/toolchains/i386-linux-gnu.cmake
# Debian ships GoogleTest for the native architecture only; with the tests on,
# add -DHEURAP_GTEST_FROM_SOURCE=ON to compile it from /usr/src/googletest.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER g++)
endif()
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)

# Debian keeps the 32-bit libraries under the multiarch directory.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config answers for the 32-bit libraries (the tool's GMime).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
