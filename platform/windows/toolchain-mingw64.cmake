# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the win32 thread
# model: the game starts no threads of its own, and so needs no thread DLL).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELDRAK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELDRAK_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${VELDRAK_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${VELDRAK_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${VELDRAK_MINGW_TRIPLET}-gcc-ar-win32 CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELDRAK_MINGW_TRIPLET}-gcc-ranlib-win32 CACHE FILEPATH "")

# Headers and libraries from the target's tree (and from the prefix of the
# cross-built library, given as CMAKE_PREFIX_PATH); programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VELDRAK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross-built library's prefix is searched like the target's own tree, and
# pkg-config reads only its allegro.pc, never the host's.
if(VELDRAK_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VELDRAK_WINDOWS_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${VELDRAK_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
