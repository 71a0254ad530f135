# SPDX-License-Identifier: MIT
# The Windows build, cross-compiled on Debian with MinGW-w64 (g++-mingw-w64-x86-64). Its POSIX
# threads flavour, because only that one has std::thread and std::future in GCC 12; linked
# statically (libstdc++, libgcc, winpthread), so a program imports only DLLs every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLVEX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOLVEX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLVEX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLVEX_MINGW_TRIPLET}-windres)

# Libraries and headers from the MinGW-w64 tree only; programs (makensis, wine) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TOLVEX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# Release programs without their symbol tables: a third of the size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)
