# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads). The libraries it finds
# are the ones packaging/windows/build-deps made: their install folders come in
# TAVIMO_WINDOWS_PREFIXES (a CMake list, or the same-named environment variable separated by ':'),
# searched as sysroots beside mingw's own (zlib).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT TAVIMO_WINDOWS_PREFIXES AND DEFINED ENV{TAVIMO_WINDOWS_PREFIXES})
  string(REPLACE ":" ";" TAVIMO_WINDOWS_PREFIXES "$ENV{TAVIMO_WINDOWS_PREFIXES}")
endif()
# try_compile projects run with this file too and need the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVIMO_WINDOWS_PREFIXES TAVIMO_NO_EMULATOR)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TAVIMO_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools (moc, rcc, uic) are the host's, from Debian's qt6-base-dev-tools.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# pkg-config looks only at the Windows libraries, never at the host's.
set(tavimo_pc "")
foreach(prefix ${TAVIMO_WINDOWS_PREFIXES})
  string(APPEND tavimo_pc "${prefix}/lib/pkgconfig:")
endforeach()
set(ENV{PKG_CONFIG_LIBDIR} "${tavimo_pc}/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Under Wine, for the few checks that must run what they build and for CTest.
# The library builds turn this off: their checks are pre-answered, and Wine would make a prefix.
find_program(TAVIMO_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TAVIMO_WINE64 AND NOT TAVIMO_NO_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVIMO_WINE64})
endif()
