# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads). The libraries come from
# scripts/windows-deps, whose folder is ZORV_WINDOWS_DEPS (a cache variable or the environment).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT ZORV_WINDOWS_DEPS)
  set(ZORV_WINDOWS_DEPS "$ENV{ZORV_WINDOWS_DEPS}")
endif()
if(NOT ZORV_WINDOWS_DEPS OR NOT EXISTS "${ZORV_WINDOWS_DEPS}/.complete")
  message(FATAL_ERROR "No Windows libraries: run  export ZORV_WINDOWS_DEPS=\"$(scripts/windows-deps)\"")
endif()
set(ZORV_WINDOWS_DEPS "${ZORV_WINDOWS_DEPS}" CACHE PATH "Folder of the Windows libraries (scripts/windows-deps)")
# The compiler checks' own projects read this file again.
set(ENV{ZORV_WINDOWS_DEPS} "${ZORV_WINDOWS_DEPS}")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZORV_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the Windows libraries, with what their static forms need.
set(ENV{PKG_CONFIG_LIBDIR}
    "${ZORV_WINDOWS_DEPS}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig:${CMAKE_CURRENT_LIST_DIR}/windows-pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)
set(OPENSSL_ROOT_DIR ${ZORV_WINDOWS_DEPS})
set(OPENSSL_USE_STATIC_LIBS TRUE)
set(Boost_INCLUDE_DIR ${ZORV_WINDOWS_DEPS}/boost)
set(Boost_NO_BOOST_CMAKE ON)
# Debian's zlib for mingw-w64 comes as a DLL and a static library: the static one.
set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a)
set(ZLIB_INCLUDE_DIR /usr/x86_64-w64-mingw32/include)

# The programs carry the compiler's own libraries, so each runs alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and test discovery run the programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
