# Cross-compiling for Windows with Debian's mingw-w64 (the -posix compilers, for std::thread);
# included by the two toolchain files, which set VEXO_MINGW_PROCESSOR (x86_64 or i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VEXO_MINGW_PROCESSOR})
set(vexo_mingw_triplet ${VEXO_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${vexo_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vexo_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${vexo_mingw_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${vexo_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# VEXO_WINDOWS_DEPS: the prefix where scripts/windows.sh installed the cross-built libraries.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXO_WINDOWS_DEPS)
if(VEXO_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VEXO_WINDOWS_DEPS})
endif()
