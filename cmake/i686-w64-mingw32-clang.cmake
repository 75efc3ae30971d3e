# Cross toolchain for the 32-bit Windows build with clang-19 and lld-19, against Debian's
# mingw-w64 headers, CRT and GCC runtime (the same libraries the GNU toolchain links).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TOOLCHAIN_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
# Plain archives from binutils: no dependence on whichever llvm-ar the machine happens to have.
set(CMAKE_AR ${TOOLCHAIN_PREFIX}-ar)
set(CMAKE_RANLIB ${TOOLCHAIN_PREFIX}-ranlib)

# lld writes subsystem and OS version 6.0 and marks programs Terminal Server aware; GNU ld writes
# 4.0 and does not. Windows lays out and reports window frames by the subsystem version, so the
# clang program gets GNU ld's header values and looks and measures the same.
string(JOIN " " _sarnivox_lld_flags -fuse-ld=lld-19
       -Wl,--major-os-version,4 -Wl,--minor-os-version,0
       -Wl,--major-subsystem-version,4 -Wl,--minor-subsystem-version,0 -Wl,--disable-tsaware)
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_sarnivox_lld_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_sarnivox_lld_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_sarnivox_lld_flags}")

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
